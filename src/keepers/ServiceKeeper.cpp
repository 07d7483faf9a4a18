// ServiceKeeper: creates and deletes service logs.

#include "keepers/KeeperSupport.h"

using namespace keeper;

KEEPER_ENTRY void QN_Service_NewServiceLog(TServiceLog* log)
{
    run([&] {
        requireRecord(log, "service log");
        Session s;
        s.write([&] {
            s.insert("Service.DB",
                {{"ComputerID", log->ComputerID}, {"ItemID", log->ItemID}, {"SoftwareID", log->SoftwareID},
                    {"Service Date", date(log->ServiceDate)}, {"Repair Date", date(log->RepairDate)},
                    {"VendorID", log->VendorID}, {"Technician", text(log->Technician)},
                    {"Details", lines(log->Details)}, {"Done", log->Done ? 1 : 0}});
        });
    });
}

KEEPER_ENTRY void QN_Service_DeleteServiceLog(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            s.exec(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = ?"), {key});
            s.removeCustomValues("Servicing", {key});
        });
    });
}
