// PartKeeper: creates, deletes, installs and uninstalls parts.

#include "keepers/KeeperSupport.h"

#include "core/AppError.h"

using namespace keeper;

namespace {

// The same role text is used when creating a part and when installing one, so both give the same
// message for a missing machine.
QString machineOfPart()
{
    return QStringLiteral("the machine this part is to be installed in");
}

// Puts a part in a machine, or on the shelf for -1.
void placePart(Session& s, qint32 part, qint32 machine)
{
    // Zero rows changed means no part has that key, so the transaction is refused instead of
    // silently doing nothing.
    if (s.exec(QStringLiteral("UPDATE \"Components\" SET \"ComputerID\" = ? WHERE \"ID\" = ?"), {machine, part}) == 0)
        throw AppError(
            QStringLiteral("The part no longer exists; it may have been deleted by another user. Nothing was saved."));
}

} // namespace

KEEPER_ENTRY void QN_Parts_NewPart(TPart* part)
{
    run([&] {
        requireRecord(part, "part");
        Session s;
        s.write([&] {
            // A ComputerID of -1 is allowed, so a new part can start on the shelf as a spare.
            s.requireExisting(Target::Machine, part->ComputerID, machineOfPart(), NoneIs::Allowed);
            s.requireExisting(
                Target::Vendor, part->VendorID, QStringLiteral("the vendor of this part"), NoneIs::Allowed);
            s.insert("Components.DB",
                {{"ComputerID", part->ComputerID}, {"Description", part->Description},
                    {"Serial Number", part->SerialNumber}, {"VendorID", part->VendorID}, {"Make", part->Make},
                    {"Model", part->Model}, {"Purchase Date", part->PurchaseDate},
                    {"Warranty Details", part->WarrantyDetails}, {"Notes", part->Notes.Text()}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Parts_NewPart);

KEEPER_ENTRY void QN_Parts_DeletePart(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            // Deleting a missing part changes no rows and is not reported as an error.
            s.exec(QStringLiteral("DELETE FROM \"Components\" WHERE \"ID\" = ?"), {key});
            s.removeCustomValues("Parts", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Parts_DeletePart);

KEEPER_ENTRY void QN_Parts_InstallPart(qint32 machine, qint32 part)
{
    run([&] {
        Session s;
        s.write([&] {
            // Here the machine is refused when none; putting a part on the shelf goes through
            // QN_Parts_UninstallPart instead.
            s.requireExisting(Target::Machine, machine, machineOfPart(), NoneIs::Refused);
            placePart(s, part, machine);
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Parts_InstallPart);

KEEPER_ENTRY void QN_Parts_UninstallPart(qint32 part)
{
    run([&] {
        Session s;
        // Only the part is checked; with -1 as the machine, no machine lookup is needed.
        s.write([&] { placePart(s, part, -1); });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Parts_UninstallPart);
