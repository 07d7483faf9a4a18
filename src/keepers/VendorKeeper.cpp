// VendorKeeper: creates and deletes vendors.

#include "keepers/KeeperSupport.h"

using namespace keeper;

KEEPER_ENTRY void QN_Vendors_NewVendor(TVendor* vendor)
{
    run([&] {
        requireRecord(vendor, "vendor");
        Session s;
        s.write([&] {
            s.insert("Vendors.DB",
                {{"Organisation", vendor->Organisation}, {"Postal Address", vendor->PostalAddress.Text()},
                    {"Physical Address", vendor->PhysicalAddress.Text()}, {"Contact", vendor->Contact},
                    {"Phone", vendor->Phone}, {"Fax", vendor->Fax}, {"E-mail", vendor->Email},
                    {"Notes", vendor->Notes.Text()}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Vendors_NewVendor);

// The vendor goes; whatever named it now names no vendor (-1). Service logs keep the key
// of the company that did the work, and show no name for it.
KEEPER_ENTRY void QN_Vendors_DeleteVendor(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            s.exec(QStringLiteral("DELETE FROM \"Vendors\" WHERE \"ID\" = ?"), {key});
            for (const char* table :
                {"Computers", "Components", "SoftwareMedia", "DefaultComputers", "DefaultComponents"})
                s.exec(QStringLiteral("UPDATE \"%1\" SET \"VendorID\" = -1 WHERE \"VendorID\" = ?")
                           .arg(QLatin1String(table)),
                    {key});
            s.removeCustomValues("Vendors", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_Vendors_DeleteVendor);
