/*
 * Maps the eight vendor controls to their Vendors.DB field names, so the vendor dialogs can size,
 * read and fill them as one list. The two name arrays run parallel to the edit and memo arrays
 * that each method builds, in the same order as the struct's fields.
 */
#include "ui/servicing/VendorControls.h"

#include "data/Schema.h"
#include "widgets/DataControls.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Index i here matches edits[i] in each method below. Adding a field means adding it in both
// places and changing the loop bounds.
const char* const kEditFields[] = {"Organisation", "Contact", "Phone", "Fax", "E-mail"};
const char* const kMemoFields[] = {"Postal Address", "Physical Address", "Notes"};

} // namespace

void VendorControls::limitLengths() const
{
    const schema::TableDef* vendors = schema::findTable(QStringLiteral("Vendors.DB"));
    QLineEdit* edits[] = {ebOrganisation, ebContact, ebPhone, ebFax, ebEmail};
    // Only the five one-line edits get a limit; the memos are not limited here.
    for (int i = 0; i < 5; ++i)
        limitLength(edits[i], vendors->field(QLatin1String(kEditFields[i]))->size);
}

std::vector<std::pair<QString, QString>> VendorControls::texts() const
{
    const QLineEdit* edits[] = {ebOrganisation, ebContact, ebPhone, ebFax, ebEmail};
    const QPlainTextEdit* memos[] = {memPostalAddress, memPhysicalAddress, memNotes};
    std::vector<std::pair<QString, QString>> result;
    for (int i = 0; i < 5; ++i)
        result.emplace_back(QLatin1String(kEditFields[i]), edits[i]->text());
    for (int i = 0; i < 3; ++i)
        result.emplace_back(QLatin1String(kMemoFields[i]), memos[i]->toPlainText());
    return result;
}

void VendorControls::setTexts(const std::vector<std::pair<QString, QString>>& texts) const
{
    QLineEdit* edits[] = {ebOrganisation, ebContact, ebPhone, ebFax, ebEmail};
    QPlainTextEdit* memos[] = {memPostalAddress, memPhysicalAddress, memNotes};
    // Pairs are matched by field name. A name in neither list is ignored, and a later duplicate
    // overwrites an earlier one.
    for (const auto& [field, text] : texts) {
        for (int i = 0; i < 5; ++i)
            if (field == QLatin1String(kEditFields[i]))
                edits[i]->setText(text);
        for (int i = 0; i < 3; ++i)
            if (field == QLatin1String(kMemoFields[i]))
                memos[i]->setPlainText(text);
    }
}

bool VendorControls::organisationEmpty() const
{
    // A text of spaces alone counts as empty.
    return ebOrganisation->text().trimmed().isEmpty();
}
