/*
 * Sets up and checks the media entry controls that the new and edit media dialogs share. setUp
 * runs in each dialog's constructor, before FormCreate opens the vendor table it returns. It sizes
 * the edits from the SoftwareMedia.DB fields and makes the suggestion query and vendor table with
 * the form as their parent object. newVendor brings that table up to date after the new-vendor
 * dialog. mediaEmpty and refused are the checks OK runs before anything is written.
 */
#include "ui/software/MediaControls.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/software/LicenceSpin.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

const schema::TableDef& media()
{
    // The result is dereferenced unchecked, so SoftwareMedia.DB must be in the schema.
    return *schema::findTable(QStringLiteral("SoftwareMedia.DB"));
}

} // namespace

Table* MediaControls::setUp(QDialog* form, int maximumLicences) const
{
    ebMedia->setMaxLength(media().field(QStringLiteral("Media"))->size);
    limitLength(ebSerialNumber, media().field(QStringLiteral("SerialNo"))->size);
    // Every dialog starts at 1; the edit dialog widens this range later for a stored count outside
    // it.
    ebLicenses->setRange(1, maximumLicences);
    ebLicenses->setValue(1);
    Query* kinds =
        LookupEdit::distinctValues(form, QStringLiteral("qryMediaTypes"), media().name(), QStringLiteral("Media"));
    // The query is made either way; only with Media Lookups on does the edit suggest from it.
    if (MediaLookupsEnabled())
        ebMedia->setSuggestions(kinds);

    auto* vendors = new Table(QStringLiteral("Vendors.DB"), form);
    vendors->setObjectName(QStringLiteral("tblVendors"));
    vendors->setIndexName(QStringLiteral("Vendor"));
    vendors->setRecordCaption(QStringLiteral("Vendor"), QStringLiteral("Organisation"), QStringLiteral("vendor list"));
    vendor->setAcceptsTyping(false); // only a choice from the list
    vendor->setSource(vendors);
    btnNewVendor->setIcon(glyphIcon(Glyph::Vendor, true));
    return vendors;
}

void MediaControls::newVendor(QDialog* form, Table* vendors) const
{
    ShowNewVendorDialog(form);
    // A table already open is refreshed so the new vendor shows up; one not yet open is opened.
    if (vendors->isActive())
        vendors->refresh(); // the box keeps the vendor it shows
    else
        vendors->open();
}

bool MediaControls::mediaEmpty() const
{
    return ebMedia->text().isEmpty();
}

bool MediaControls::refused() const
{
    // The licence count is checked before the notes, so only one notice appears even when both are
    // wrong.
    if (ebLicenses->outOfRange()) {
        ShowNotice(QStringLiteral("Licenses must be a whole number from %1 to %2.")
                       .arg(ebLicenses->minimum())
                       .arg(ebLicenses->maximum()),
            false);
        ebLicenses->setFocus();
        ebLicenses->selectAll();
        return true;
    }
    // textSizeProblem gives an empty string when the notes fit the field.
    if (const QString problem =
            schema::textSizeProblem(*media().field(QStringLiteral("Notes")), memNotes->toPlainText());
        !problem.isEmpty()) {
        ShowNotice(problem, false);
        memNotes->setFocus();
        return true;
    }
    return false;
}
