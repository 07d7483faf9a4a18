// MachineTemplateKeeper: reads a machine template with its parts and software.

#include "keepers/KeeperSupport.h"

#include "core/AppError.h"

#include <QSqlQuery>

using namespace keeper;

// Ownership of the returned template passes to the caller. On any failure run() keeps the error
// and result stays empty, so the caller gets a null pointer.
KEEPER_ENTRY TComputerTemplate* QN_ComputerTemplates_WithID(qint32 key)
{
    std::unique_ptr<TComputerTemplate> result;
    run([&] {
        Session s;
        auto machine = std::make_unique<TComputerTemplate>();
        QSqlQuery query = s.select(
            QStringLiteral(
                "SELECT \"ID\", \"Description\", \"Location\", \"Desk/User\", \"VendorID\", \"Make\", "
                "\"Model\", \"Warranty Details\", \"Notes\", \"Status\" FROM \"DefaultComputers\" WHERE \"ID\" = ?"),
            {key});
        // No row for the key is an error, so a deleted template returns null, not an empty
        // template.
        if (!query.next())
            throw AppError(QStringLiteral("The machine template no longer exists; it may have been deleted."));
        machine->ID = query.value(0).toInt();
        machine->Description = query.value(1).toString();
        machine->Location = query.value(2).toString();
        machine->User = query.value(3).toString();
        machine->VendorID = keyOrNone(query.value(4));
        machine->Make = query.value(5).toString();
        machine->Model = query.value(6).toString();
        machine->WarrantyDetails = query.value(7).toString();
        machine->Notes.SetText(query.value(8).toString());
        machine->Status = query.value(9).toString();
        // The first query is finished before the part and software queries run on the same
        // connection.
        query.finish();

        // Each part template is handed to the machine template with release(), so the template
        // takes over each part.
        for (auto& part : readPartTemplates(s, "ComputerID", key))
            machine->PartTemplates.Add(part.release());

        QSqlQuery software =
            s.select(QStringLiteral("SELECT \"ID\", \"ComputerID\", \"ProductID\", \"Notes\" FROM "
                                    "\"DefaultInstalledSoftware\" WHERE \"ComputerID\" = ? ORDER BY \"ID\""),
                {key});
        while (software.next()) {
            auto* installation = new TSoftwareInstallation;
            // The installation is added to the list first and then filled in from its row.
            machine->InstallationTemplates.Add(installation);
            installation->ID = software.value(0).toInt();
            installation->ComputerID = software.value(1).toInt();
            installation->ProductID = software.value(2).toInt();
            installation->Notes.SetText(software.value(3).toString());
        }
        // The result is set only after every read has succeeded, so a half-read template is never
        // returned.
        result = std::move(machine);
    });
    return result.release();
}
STORE_ENTRY_TYPE_CHECK(QN_ComputerTemplates_WithID);
