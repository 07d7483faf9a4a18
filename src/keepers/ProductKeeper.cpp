// ProductKeeper: creates and deletes software products.

#include "keepers/KeeperSupport.h"

using namespace keeper;

// A product refers to no other record, so nothing is checked before the insert except the field
// values themselves.
KEEPER_ENTRY void QN_SoftwareProducts_NewProduct(TSoftwareProduct* product)
{
    run([&] {
        requireRecord(product, "software product");
        Session s;
        s.write([&] {
            s.insert("SoftwareProducts.DB",
                {{"Publisher", product->Publisher}, {"ProductName", product->ProductName},
                    {"Version", product->Version}, {"Platform", product->Platform}, {"Notes", product->Notes.Text()}});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareProducts_NewProduct);

// The product goes with its media, its installations and its place in machine templates.
// Service logs keep their references.
KEEPER_ENTRY void QN_SoftwareProducts_DeleteProduct(qint32 key)
{
    run([&] {
        Session s;
        s.write([&] {
            // The keys of the media and installations are read before their rows are deleted, so
            // their custom values can still be found and removed afterwards.
            const QVariantList media =
                s.column(QStringLiteral("SELECT \"MediaID\" FROM \"SoftwareMedia\" WHERE \"ProductID\" = ?"), {key});
            const QVariantList installations =
                s.column(QStringLiteral("SELECT \"ID\" FROM \"InstalledSoftware\" WHERE \"ProductID\" = ?"), {key});
            s.exec(QStringLiteral("DELETE FROM \"SoftwareProducts\" WHERE \"ProductID\" = ?"), {key});
            s.exec(QStringLiteral("DELETE FROM \"SoftwareMedia\" WHERE \"ProductID\" = ?"), {key});
            s.exec(QStringLiteral("DELETE FROM \"InstalledSoftware\" WHERE \"ProductID\" = ?"), {key});
            // The product is also taken out of every machine template's software list; those
            // template rows have no custom values to remove.
            s.exec(QStringLiteral("DELETE FROM \"DefaultInstalledSoftware\" WHERE \"ProductID\" = ?"), {key});
            s.removeCustomValues("Media", media);
            s.removeCustomValues("Installations", installations);
            // Custom values of the media, the installations and the product itself all go in the
            // same transaction as the deletes.
            s.removeCustomValues("Products", {key});
        });
    });
}
STORE_ENTRY_TYPE_CHECK(QN_SoftwareProducts_DeleteProduct);
