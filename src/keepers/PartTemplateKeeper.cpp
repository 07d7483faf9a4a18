// PartTemplateKeeper: reads a part template.

#include "keepers/KeeperSupport.h"

#include "app/AppError.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace keeper;

KEEPER_ENTRY TPartTemplate* QN_PartTemplates_WithID(qint32 key)
{
    std::unique_ptr<TPartTemplate> result;
    run([&] {
        Session s;
        QSqlQuery query = s.connection().prepare(
            QStringLiteral("SELECT \"ID\", \"ComputerID\", \"Description\", \"VendorID\", \"Make\", \"Model\", "
                           "\"Warranty Details\", \"Notes\" FROM \"DefaultComponents\" WHERE \"ID\" = ?"));
        query.addBindValue(key);
        execPrepared(query);
        if (!query.next())
            throw AppError(QStringLiteral("The part template no longer exists; it may have been deleted."));
        auto part = std::make_unique<TPartTemplate>();
        part->ID = query.value(0).toInt();
        part->ComputerID = query.value(1).isNull() ? -1 : query.value(1).toInt();
        part->Description = query.value(2).toString();
        part->VendorID = query.value(3).isNull() ? -1 : query.value(3).toInt();
        part->Make = query.value(4).toString();
        part->Model = query.value(5).toString();
        part->WarrantyDetails = query.value(6).toString();
        part->Notes.SetText(query.value(7).toString());
        query.finish();
        result = std::move(part);
    });
    return result.release();
}
