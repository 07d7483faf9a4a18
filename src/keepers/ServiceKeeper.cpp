// ServiceKeeper: creates and deletes service logs.

#include "keepers/KeeperSupport.h"

using namespace keeper;

// A log may name no machine, part or product; each key it does name must exist.
KEEPER_ENTRY void QN_Service_NewServiceLog(TServiceLog* log)
{
    run([&] {
        requireRecord(log, "service log");
        Session s;
        s.write([&] {
            s.requireExisting(Target::Machine, log->ComputerID, QStringLiteral("the machine this service log is for"),
                NoneIs::Allowed);
            s.requireExisting(
                Target::Part, log->ItemID, QStringLiteral("the part this service log is for"), NoneIs::Allowed);
            s.requireExisting(Target::Product, log->SoftwareID,
                QStringLiteral("the software product this service log is for"), NoneIs::Allowed);
            // A service log cannot be stored without the vendor who does the work.
            s.requireExisting(Target::Vendor, log->VendorID, QStringLiteral("the service vendor of this service log"),
                NoneIs::Refused);
            // Done is stored as the number 1 or 0. The service and repair dates are checked as
            // dates by Session::insert.
            s.insert("Service.DB",
                {{"ComputerID", log->ComputerID}, {"ItemID", log->ItemID}, {"SoftwareID", log->SoftwareID},
                    {"Service Date", log->ServiceDate}, {"Repair Date", log->RepairDate}, {"VendorID", log->VendorID},
                    {"Technician", log->Technician}, {"Details", log->Details.Text()}, {"Done", log->Done ? 1 : 0}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Service_NewServiceLog);

// Deleting a log that does not exist changes nothing and reports no error.
KEEPER_ENTRY void QN_Service_DeleteServiceLog(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            s.exec(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = ?"), {key});
            // The log's custom values are filed under "Servicing", not under the table's name.
            s.removeCustomValues("Servicing", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Service_DeleteServiceLog);
