// MediaKeeper: creates and deletes software media.

#include "keepers/KeeperSupport.h"

using namespace keeper;

// A medium must name an existing product; its vendor may be none.
KEEPER_ENTRY void QN_SoftwareMedia_NewMedium(TSoftwareMedium* medium)
{
    run([&] {
        requireRecord(medium, "software medium");
        Session s;
        s.write([&] {
            s.requireExisting(Target::Product, medium->ProductID, QStringLiteral("the software product of this medium"),
                NoneIs::Refused);
            s.requireExisting(
                Target::Vendor, medium->VendorID, QStringLiteral("the vendor of this medium"), NoneIs::Allowed);
            // Licenses and the rest go through Session::insert, which refuses the medium for a
            // value that does not fit its field.
            s.insert("SoftwareMedia.DB",
                {{"ProductID", medium->ProductID}, {"VendorID", medium->VendorID}, {"Media", medium->Media},
                    {"SerialNo", medium->SerialNo}, {"Licenses", medium->Licenses}, {"Notes", medium->Notes.Text()}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareMedia_NewMedium);

KEEPER_ENTRY void QN_SoftwareMedia_DeleteMedium(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            // Media rows are keyed by MediaID, not ID. A missing key deletes nothing and raises no
            // error.
            s.exec(QStringLiteral("DELETE FROM \"SoftwareMedia\" WHERE \"MediaID\" = ?"), {key});
            // The medium's custom values are removed in the same transaction, under the "Media"
            // category.
            s.removeCustomValues("Media", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareMedia_DeleteMedium);
