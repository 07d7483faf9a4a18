// InstallKeeper: records and removes installations of software on machines.

#include "keepers/KeeperSupport.h"

using namespace keeper;

KEEPER_ENTRY void QN_SoftwareInstallations_NewInstallation(TSoftwareInstallation* installation)
{
    // A null record is refused before any connection is opened.
    run([&] {
        requireRecord(installation, "software installation");
        Session s;
        // Both checks and the insert share one transaction, so a machine or product deleted by
        // another user cannot slip in between the check and the write.
        s.write([&] {
            // An installation names both its machine and its product.
            s.requireExisting(Target::Machine, installation->ComputerID,
                QStringLiteral("the machine this software is to be installed on"), NoneIs::Refused);
            // Unlike the machine, the product cannot be left as none here either; a negative key
            // is refused.
            s.requireExisting(Target::Product, installation->ProductID,
                QStringLiteral("the software product to be installed"), NoneIs::Refused);
            s.insert("InstalledSoftware.DB",
                {{"ComputerID", installation->ComputerID}, {"ProductID", installation->ProductID},
                    {"Notes", installation->Notes.Text()}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareInstallations_NewInstallation);

// No check is made that the key exists; a missing installation deletes no rows and reports no
// error.
KEEPER_ENTRY void QN_SoftwareInstallations_DeleteInstallation(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            s.exec(QStringLiteral("DELETE FROM \"InstalledSoftware\" WHERE \"ID\" = ?"), {key});
            // Its custom field values are filed under the "Installations" category and go in the
            // same transaction.
            s.removeCustomValues("Installations", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareInstallations_DeleteInstallation);
