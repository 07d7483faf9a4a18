// MachineKeeper: creates a machine with its parts and installations, and deletes machines.

#include "keepers/KeeperSupport.h"

#include "core/AppError.h"

using namespace keeper;

KEEPER_ENTRY void QN_Computers_NewComputer(TComputer* machine)
{
    run([&] {
        requireRecord(machine, "machine");
        Session s;
        s.write([&] {
            // A machine may have no vendor, so a negative VendorID is stored without a lookup.
            s.requireExisting(
                Target::Vendor, machine->VendorID, QStringLiteral("the vendor of this machine"), NoneIs::Allowed);
            // The new machine's key becomes the ComputerID of each part and installation inserted
            // below.
            const qint64 id = s.insert("Computers.DB",
                {{"Name", machine->Name}, {"Description", machine->Description},
                    {"Serial Number", machine->SerialNumber}, {"Location", machine->Location},
                    {"Desk/User", machine->User}, {"VendorID", machine->VendorID}, {"Make", machine->Make},
                    {"Model", machine->Model}, {"Purchase Date", machine->PurchaseDate},
                    {"Warranty Details", machine->WarrantyDetails}, {"Next Service", machine->NextService},
                    {"Notes", machine->Notes.Text()}, {"Status", machine->Status}});
            for (int i = 0; i < machine->Parts.Count(); ++i) {
                // Items is called through TPartTemplates, so entries are read as part templates;
                // full parts are found by the cast below.
                const TPartTemplate* part = machine->Parts.TPartTemplates::Items(i);
                // A null entry aborts the write, so the machine row already inserted is undone
                // too. For example, a null second entry gives "Part 2 of the new machine is
                // missing".
                if (!part)
                    throw AppError(
                        QStringLiteral("Part %1 of the new machine is missing, so nothing was saved.").arg(i + 1));
                s.requireExisting(Target::Vendor, part->VendorID,
                    QStringLiteral("the vendor of part %1 of the new machine").arg(i + 1), NoneIs::Allowed);
                // A plain template has no serial number or purchase date, so those columns get
                // null values unless the entry is a full TPart.
                const auto* full = dynamic_cast<const TPart*>(part);
                s.insert("Components.DB",
                    {{"ComputerID", id}, {"Description", part->Description},
                        {"Serial Number", full ? QVariant(full->SerialNumber) : QVariant()},
                        {"VendorID", part->VendorID}, {"Make", part->Make}, {"Model", part->Model},
                        {"Purchase Date", full ? QVariant(full->PurchaseDate) : QVariant()},
                        {"Warranty Details", part->WarrantyDetails}, {"Notes", part->Notes.Text()}});
            }
            for (int i = 0; i < machine->Installations.Count(); ++i) {
                const TSoftwareInstallation* installation = machine->Installations.Items(i);
                if (!installation)
                    throw AppError(
                        QStringLiteral("Software installation %1 of the new machine is missing, so nothing was saved.")
                            .arg(i + 1));
                // Each installation must name an existing product; a negative ProductID is
                // refused.
                s.requireExisting(Target::Product, installation->ProductID,
                    QStringLiteral("the software product of installation %1 of the new machine").arg(i + 1),
                    NoneIs::Refused);
                s.insert("InstalledSoftware.DB",
                    {{"ComputerID", id}, {"ProductID", installation->ProductID},
                        {"Notes", installation->Notes.Text()}});
            }
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Computers_NewComputer);

// The machine goes; its components go back on the shelf as spare parts and its
// installations go with it. Service logs keep their references.
KEEPER_ENTRY void QN_Computers_DeleteComputer(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            // The installation keys are read before their rows are deleted below, because
            // afterwards they can no longer be found for removing their custom values.
            const QVariantList installations =
                s.column(QStringLiteral("SELECT \"ID\" FROM \"InstalledSoftware\" WHERE \"ComputerID\" = ?"), {key});
            s.exec(QStringLiteral("DELETE FROM \"Computers\" WHERE \"ID\" = ?"), {key});
            // -1 marks a component as on the shelf, so the machine's parts are kept as spare
            // parts, not deleted.
            s.exec(QStringLiteral("UPDATE \"Components\" SET \"ComputerID\" = -1 WHERE \"ComputerID\" = ?"), {key});
            s.exec(QStringLiteral("DELETE FROM \"InstalledSoftware\" WHERE \"ComputerID\" = ?"), {key});
            s.removeCustomValues("Installations", installations);
            // The machine's own custom values are removed last, after those of its installations,
            // in the same transaction.
            s.removeCustomValues("Computers", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Computers_DeleteComputer);
