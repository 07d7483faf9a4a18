// MachineTemplateKeeper: reads a machine template with its parts and software.

#include "keepers/KeeperSupport.h"

#include "app/AppError.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace keeper;

KEEPER_ENTRY TComputerTemplate* QN_ComputerTemplates_WithID(qint32 key)
{
    std::unique_ptr<TComputerTemplate> result;
    run([&] {
        Session s;
        auto machine = std::make_unique<TComputerTemplate>();
        QSqlQuery query = s.connection().prepare(
            QStringLiteral("SELECT \"ID\", \"Description\", \"Location\", \"Desk/User\", \"VendorID\", \"Make\", "
                           "\"Model\", \"Warranty Details\", \"Notes\", \"Status\" FROM \"DefaultComputers\" WHERE \"ID\" = ?"));
        query.addBindValue(key);
        execPrepared(query);
        if (!query.next())
            throw AppError(QStringLiteral("The machine template no longer exists; it may have been deleted."));
        machine->ID = query.value(0).toInt();
        machine->Description = query.value(1).toString();
        machine->Location = query.value(2).toString();
        machine->User = query.value(3).toString();
        machine->VendorID = query.value(4).isNull() ? -1 : query.value(4).toInt();
        machine->Make = query.value(5).toString();
        machine->Model = query.value(6).toString();
        machine->WarrantyDetails = query.value(7).toString();
        machine->Notes.SetText(query.value(8).toString());
        machine->Status = query.value(9).toString();
        query.finish();

        QSqlQuery parts = s.connection().prepare(
            QStringLiteral("SELECT \"ID\", \"ComputerID\", \"Description\", \"VendorID\", \"Make\", \"Model\", "
                           "\"Warranty Details\", \"Notes\" FROM \"DefaultComponents\" WHERE \"ComputerID\" = ? ORDER BY \"ID\""));
        parts.addBindValue(key);
        execPrepared(parts);
        while (parts.next()) {
            auto* part = new TPartTemplate;
            machine->PartTemplates.Add(part);
            part->ID = parts.value(0).toInt();
            part->ComputerID = parts.value(1).toInt();
            part->Description = parts.value(2).toString();
            part->VendorID = parts.value(3).isNull() ? -1 : parts.value(3).toInt();
            part->Make = parts.value(4).toString();
            part->Model = parts.value(5).toString();
            part->WarrantyDetails = parts.value(6).toString();
            part->Notes.SetText(parts.value(7).toString());
        }
        parts.finish();

        QSqlQuery software = s.connection().prepare(
            QStringLiteral("SELECT \"ID\", \"ComputerID\", \"ProductID\", \"Notes\" FROM \"DefaultInstalledSoftware\" "
                           "WHERE \"ComputerID\" = ? ORDER BY \"ID\""));
        software.addBindValue(key);
        execPrepared(software);
        while (software.next()) {
            auto* installation = new TSoftwareInstallation;
            machine->InstallationTemplates.Add(installation);
            installation->ID = software.value(0).toInt();
            installation->ComputerID = software.value(1).toInt();
            installation->ProductID = software.value(2).toInt();
            installation->Notes.SetText(software.value(3).toString());
        }
        software.finish();
        result = std::move(machine);
    });
    return result.release();
}
