/*
 * Sets up, fills, reads and checks the product entry controls that the new and edit product
 * dialogs share. Each edit is sized from the SoftwareProducts.DB field it stands for. setUp makes
 * the two suggestion queries for the form. showRow copies a row's text into the edits, and texts
 * hands the edits back paired with field names, so a dialog can write each one with setValue.
 * productEmpty and refused are the checks run before anything is written.
 */
#include "ui/software/ProductControls.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Dataset.h"
#include "data/Schema.h"
#include "widgets/DataControls.h"
#include "widgets/LookupEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const schema::TableDef& products()
{
    return *schema::findTable(QStringLiteral("SoftwareProducts.DB"));
}

int sizeOf(const char* field)
{
    // The field must exist in the table definition, since its result is dereferenced unchecked.
    return products().field(QLatin1String(field))->size;
}

} // namespace

void ProductControls::setUp(QObject* form) const
{
    limitLength(ebProduct, sizeOf("ProductName"));
    ebPublisher->setMaxLength(sizeOf("Publisher"));
    limitLength(ebVersion, sizeOf("Version"));
    ebPlatforms->setMaxLength(sizeOf("Platform"));
    const QString table = products().name();
    // Both queries are made whatever the switch says, so the form has them under these names in
    // either case.
    Query* publishers =
        LookupEdit::distinctValues(form, QStringLiteral("qryPublisher"), table, QStringLiteral("Publisher"));
    Query* platforms =
        LookupEdit::distinctValues(form, QStringLiteral("qryPlatforms"), table, QStringLiteral("Platform"));
    // With the switch off the queries stay closed and the edits take plain text.
    if (ProductLookupsEnabled()) {
        ebPublisher->setSuggestions(publishers);
        ebPlatforms->setSuggestions(platforms);
    }
}

std::vector<std::pair<QString, QString>> ProductControls::texts() const
{
    return {{QStringLiteral("ProductName"), ebProduct->text()}, {QStringLiteral("Publisher"), ebPublisher->text()},
        {QStringLiteral("Version"), ebVersion->text()}, {QStringLiteral("Platform"), ebPlatforms->text()},
        {QStringLiteral("Notes"), memNotes->toPlainText()}};
}

void ProductControls::showRow(Dataset& row) const
{
    ebProduct->setText(row.asText(QStringLiteral("ProductName")));
    // The cursor goes back to the start so a long name shows from its beginning.
    ebProduct->setCursorPosition(0);
    ebPublisher->setText(row.asText(QStringLiteral("Publisher")));
    ebVersion->setText(row.asText(QStringLiteral("Version")));
    ebVersion->setCursorPosition(0);
    ebPlatforms->setText(row.asText(QStringLiteral("Platform")));
    memNotes->setPlainText(row.asText(QStringLiteral("Notes")));
}

bool ProductControls::productEmpty() const
{
    return ebProduct->text().isEmpty(); // a name of blanks is judged when it is saved
}

bool ProductControls::refused() const
{
    // Only the notes are checked for size here; setUp already holds the other edits to their
    // sizes.
    const QString problem =
        schema::textSizeProblem(*products().field(QStringLiteral("Notes")), memNotes->toPlainText());
    if (problem.isEmpty())
        return false;
    // The notice comes before focus moves, so the user sees the reason and then lands in the notes
    // box.
    ShowNotice(problem, false);
    memNotes->setFocus();
    return true;
}
