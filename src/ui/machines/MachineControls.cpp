/*
 * Sets up, fills and reads back the entry controls that the machine dialogs share and those that
 * the part dialogs share, and provides the vendor list and the new-vendor button that both use. A
 * dialog calls prepare once for the length limits and date boxes, and suggest for the lookup
 * queries. It fills the controls with showRecord from a record object, whose dates are day counts,
 * or with showRow from a dataset row, whose dates are QVariant values. Before saving, it calls
 * entriesSaveable and only then fillRecord or writeRow. The helpers in the anonymous namespace
 * supply the schema's field sizes, the conversion between dates and day counts or blank values,
 * and the checks whose first failure is shown.
 */
#include "ui/machines/MachineControls.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Dataset.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/SqlDialect.h"
#include "records/InventoryObjects.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "widgets/DataControls.h"
#include "widgets/DateBox.h"
#include "widgets/Icons.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <initializer_list>
#include <utility>

namespace {

int fieldSize(const char* table, const char* field)
{
    // The table and field names must be ones the schema knows, because both lookups are
    // dereferenced at once.
    return schema::findTable(QLatin1String(table))->field(QLatin1String(field))->size;
}

void limitTo(QLineEdit* edit, const char* table, const char* field)
{
    limitLength(edit, fieldSize(table, field));
}

void limitTo(LookupEdit* edit, const char* table, const char* field)
{
    edit->setMaxLength(fieldSize(table, field));
}

void prepareVendorButton(QToolButton* button)
{
    button->setIcon(glyphIcon(Glyph::Vendor, true));
    button->setToolTip(QStringLiteral("Add a new vendor to databases"));
}

// The suggestion queries of lookup edits, each over one field of one table. The queries are
// read only when a list is first dropped down or typed into, never when the dialog opens,
// so that opening a dialog does not scan a large table.
struct Suggested {
    LookupEdit* edit;
    const char* query;
    const char* field;
};

void suggestFrom(QObject* owner, bool offered, const char* table, std::initializer_list<Suggested> edits)
{
    for (const auto& [edit, name, field] : edits) {
        // Every query is created and owned by owner, even when not offered, so the named queries
        // exist either way; only offered ones are given to the edits.
        Query* query =
            LookupEdit::distinctValues(owner, QLatin1String(name), QLatin1String(table), QLatin1String(field));
        if (offered)
            edit->setSuggestions(query);
    }
}

// A record's date in a date box: -1.0 (none) empties the box; 0.0, a date never set,
// shows the box's default (today, or empty).
void showDays(DateBox* box, double days)
{
    // Only an exact 0.0 counts as never set, so any other value, including -1.0, goes through
    // dateFromDays.
    if (days == 0.0)
        box->setDate(box->defaultsToToday() ? QDate::currentDate() : QDate());
    else
        box->setDate(dateFromDays(days));
}

// A date box's date for a row: blank when the box is empty.
QVariant rowDate(const DateBox* box)
{
    const QDate date = box->date();
    // An invalid date becomes a null value, so an empty box stores a blank field rather than an
    // invalid date.
    return date.isValid() ? QVariant(date) : QVariant();
}

int rowVendor(Dataset& rows)
{
    const QVariant id = rows.value(QStringLiteral("VendorID"));
    // A null VendorID gives -1, the no-vendor key that setVendorId is handed elsewhere as well.
    return id.isNull() ? -1 : id.toInt();
}

QString dateProblem(const DateBox* box, const QString& caption)
{
    // Example of the notice when parsing fails: Next Service: "next week" is not a date.
    if (box->parsedDate())
        return {};
    return QStringLiteral("%1: \"%2\" is not a date.").arg(caption, box->lineEdit()->text().trimmed());
}

// A name typed into a vendor box that accepts typing must name a listed vendor.
QString vendorProblem(VendorBox* box)
{
    // There is no problem when the box takes no typing or commitTyped turns the typed text into a
    // listed vendor.
    if (!box->acceptsTyping() || box->commitTyped())
        return {};
    return QStringLiteral("Vendor: \"%1\" is not a listed vendor.\n\nChoose a vendor from the list, add a new one "
                          "with the button beside the box, or empty the box to save without a vendor.")
        .arg(box->currentText().trimmed());
}

QString notesProblem(const QPlainTextEdit* memo)
{
    // The limit is schema::kMemoCharacters, and textSizeProblem supplies the message naming Notes.
    return schema::textSizeProblem(QStringLiteral("Notes"), schema::kMemoCharacters, memo->toPlainText());
}

// Shows the first problem found and puts the focus on its control; true when there is none.
bool noProblem(std::initializer_list<std::pair<QString, QWidget*>> checks)
{
    // All problem texts are built before this loop runs, so every check, including the vendor
    // box's commitTyped, runs even when an earlier one fails; only the first non-empty problem is
    // shown.
    for (const auto& [problem, control] : checks)
        if (!problem.isEmpty()) {
            ShowNotice(problem, false);
            control->setFocus();
            return false;
        }
    return true;
}

} // namespace

// Machines

void MachineControls::prepare(bool purchaseDefaultsToday) const
{
    // Length limits use the schema's table name Computers.DB, while the suggestion queries below
    // use Computers.
    const char* table = "Computers.DB";
    limitTo(ebName, table, "Name");
    limitTo(ebDescription, table, "Description");
    limitTo(ebSerialNumber, table, "Serial Number");
    limitTo(ebLocation, table, "Location");
    limitTo(ebUser, table, "Desk/User");
    limitTo(ebMake, table, "Make");
    limitTo(ebModel, table, "Model");
    limitTo(ebWarrantyDetails, table, "Warranty Details");
    // The status combo is not a LookupEdit, so its line edit is limited directly.
    limitLength(cboStatus->lineEdit(), fieldSize(table, "Status"));
    deNextService->setClearButton(true, QStringLiteral("Clear Service Schedule"));
    deDatePurchased->setClearButton(true, QStringLiteral("Clear Purchase Date"));
    deDatePurchased->setDefaultToday(purchaseDefaultsToday);
    // NoInsert keeps a typed status out of the combo's list when Enter is pressed.
    cboStatus->setInsertPolicy(QComboBox::NoInsert);
    prepareVendorButton(btnNewVendor);
}

void MachineControls::suggest(QObject* owner, bool offered) const
{
    // There is no suggestion query for Name, Serial Number or Status.
    suggestFrom(owner, offered, "Computers",
        {{ebDescription, "qryDescription", "Description"}, {ebLocation, "qryLocation", "Location"},
            {ebUser, "qryUser", "Desk/User"}, {ebMake, "qryMake", "Make"}, {ebModel, "qryModel", "Model"},
            {ebWarrantyDetails, "qryWarrantyDetails", "Warranty Details"}});
}

bool MachineControls::nameEmpty() const
{
    // A name of only spaces counts as empty.
    return ebName->text().trimmed().isEmpty();
}

bool MachineControls::entriesSaveable() const
{
    // The checks follow the controls from top to bottom, so the focus goes to the highest problem.
    return noProblem({{dateProblem(deNextService, QStringLiteral("Next Service")), deNextService},
        {vendorProblem(leVendor), leVendor},
        {dateProblem(deDatePurchased, QStringLiteral("Date Purchased")), deDatePurchased},
        {notesProblem(memNotes), memNotes}});
}

void MachineControls::showRecord(const TComputer& computer) const
{
    ebName->setText(computer.Name);
    ebDescription->setText(computer.Description);
    ebSerialNumber->setText(computer.SerialNumber);
    ebLocation->setText(computer.Location);
    ebUser->setText(computer.User);
    showDays(deNextService, computer.NextService);
    leVendor->setVendorId(computer.VendorID);
    ebMake->setText(computer.Make);
    ebModel->setText(computer.Model);
    showDays(deDatePurchased, computer.PurchaseDate);
    ebWarrantyDetails->setText(computer.WarrantyDetails);
    cboStatus->setEditText(computer.Status);
    memNotes->setPlainText(computer.Notes.Text());
}

void MachineControls::fillRecord(TComputer& computer) const
{
    computer.Name = ebName->text();
    computer.Description = ebDescription->text();
    computer.SerialNumber = ebSerialNumber->text();
    computer.Location = ebLocation->text();
    computer.User = ebUser->text();
    computer.NextService = daysFromDate(deNextService->date());
    computer.VendorID = leVendor->vendorId();
    computer.Make = ebMake->text();
    computer.Model = ebModel->text();
    computer.PurchaseDate = daysFromDate(deDatePurchased->date());
    // Null items in Parts are skipped; every other part gets the date just read, even an empty
    // one.
    for (int i = 0; i < computer.Parts.Count(); ++i)
        if (TPart* part = computer.Parts.Items(i))
            part->PurchaseDate = computer.PurchaseDate;
    computer.WarrantyDetails = ebWarrantyDetails->text();
    computer.Status = cboStatus->currentText();
    computer.Notes.SetText(memNotes->toPlainText());
}

void MachineControls::showRow(Dataset& computers) const
{
    ebName->setText(computers.asText(QStringLiteral("Name")));
    ebDescription->setText(computers.asText(QStringLiteral("Description")));
    ebSerialNumber->setText(computers.asText(QStringLiteral("Serial Number")));
    ebLocation->setText(computers.asText(QStringLiteral("Location")));
    ebUser->setText(computers.asText(QStringLiteral("Desk/User")));
    // Unlike showRecord, the row's date goes straight to the box, so a null field shows an empty
    // box with no today default.
    deNextService->setDate(computers.value(QStringLiteral("Next Service")).toDate());
    // A row with no vendor gives -1, which setVendorId receives as no vendor.
    leVendor->setVendorId(rowVendor(computers));
    ebMake->setText(computers.asText(QStringLiteral("Make")));
    ebModel->setText(computers.asText(QStringLiteral("Model")));
    deDatePurchased->setDate(computers.value(QStringLiteral("Purchase Date")).toDate());
    ebWarrantyDetails->setText(computers.asText(QStringLiteral("Warranty Details")));
    cboStatus->setEditText(computers.asText(QStringLiteral("Status")));
    memNotes->setPlainText(computers.asText(QStringLiteral("Notes")));
}

void MachineControls::writeRow(Dataset& computers) const
{
    computers.setValue(QStringLiteral("Name"), ebName->text());
    computers.setValue(QStringLiteral("Description"), ebDescription->text());
    computers.setValue(QStringLiteral("Serial Number"), ebSerialNumber->text());
    computers.setValue(QStringLiteral("Location"), ebLocation->text());
    computers.setValue(QStringLiteral("Desk/User"), ebUser->text());
    // An empty date box writes a null value rather than a date.
    computers.setValue(QStringLiteral("Next Service"), rowDate(deNextService));
    computers.setValue(QStringLiteral("VendorID"), leVendor->vendorId());
    computers.setValue(QStringLiteral("Make"), ebMake->text());
    computers.setValue(QStringLiteral("Model"), ebModel->text());
    computers.setValue(QStringLiteral("Purchase Date"), rowDate(deDatePurchased));
    computers.setValue(QStringLiteral("Warranty Details"), ebWarrantyDetails->text());
    computers.setValue(QStringLiteral("Status"), cboStatus->currentText());
    computers.setValue(QStringLiteral("Notes"), memNotes->toPlainText());
}

// Parts

void PartControls::prepare() const
{
    // Length limits use the schema's table name Components.DB, while the suggestion queries use
    // Components.
    const char* table = "Components.DB";
    limitTo(ebDescription, table, "Description");
    limitTo(ebMake, table, "Make");
    limitTo(ebModel, table, "Model");
    limitTo(ebSerialNumber, table, "Serial Number");
    limitTo(ebWarrantyDetails, table, "Warranty Details");
    ebPurchaseDate->setClearButton(true, QStringLiteral("Clear Purchase Date"));
    ebPurchaseDate->setDefaultToday(true);
    // Because the part's vendor box takes no typing, PartControls::entriesSaveable has no vendor
    // check.
    leVendor->setAcceptsTyping(false);
    prepareVendorButton(btnNewVendor);
}

void PartControls::suggest(QObject* owner, bool offered) const
{
    suggestFrom(owner, offered, "Components",
        {{ebDescription, "qryDescription", "Description"}, {ebMake, "qryMake", "Make"}, {ebModel, "qryModel", "Model"},
            {ebWarrantyDetails, "qryWarrantyDetails", "Warranty Details"}});
}

bool PartControls::descriptionEmpty() const
{
    return ebDescription->text().trimmed().isEmpty();
}

bool PartControls::entriesSaveable() const
{
    // Only the purchase date and the notes are checked; a part's description is checked separately
    // through descriptionEmpty.
    return noProblem({{dateProblem(ebPurchaseDate, QStringLiteral("Purchase Date")), ebPurchaseDate},
        {notesProblem(memNotes), memNotes}});
}

void PartControls::showRecord(const TPart& part) const
{
    ebDescription->setText(part.Description);
    ebMake->setText(part.Make);
    ebModel->setText(part.Model);
    ebSerialNumber->setText(part.SerialNumber);
    showDays(ebPurchaseDate, part.PurchaseDate);
    ebWarrantyDetails->setText(part.WarrantyDetails);
    leVendor->setVendorId(part.VendorID);
    memNotes->setPlainText(part.Notes.Text());
}

void PartControls::fillRecord(TPart& part) const
{
    part.Description = ebDescription->text();
    part.Make = ebMake->text();
    part.Model = ebModel->text();
    part.SerialNumber = ebSerialNumber->text();
    // The date is converted to a day count, which the record keeps as it does its other dates.
    part.PurchaseDate = daysFromDate(ebPurchaseDate->date());
    part.WarrantyDetails = ebWarrantyDetails->text();
    part.VendorID = leVendor->vendorId();
    part.Notes.SetText(memNotes->toPlainText());
}

void PartControls::showRow(Dataset& parts) const
{
    ebDescription->setText(parts.asText(QStringLiteral("Description")));
    ebMake->setText(parts.asText(QStringLiteral("Make")));
    ebModel->setText(parts.asText(QStringLiteral("Model")));
    ebSerialNumber->setText(parts.asText(QStringLiteral("Serial Number")));
    const QDate purchased = parts.value(QStringLiteral("Purchase Date")).toDate();
    ebPurchaseDate->setDate(purchased.isValid() ? purchased : QDate::currentDate());
    ebWarrantyDetails->setText(parts.asText(QStringLiteral("Warranty Details")));
    leVendor->setVendorId(rowVendor(parts));
    memNotes->setPlainText(parts.asText(QStringLiteral("Notes")));
}

void PartControls::writeRow(Dataset& parts) const
{
    parts.setValue(QStringLiteral("Description"), ebDescription->text());
    parts.setValue(QStringLiteral("Make"), ebMake->text());
    parts.setValue(QStringLiteral("Model"), ebModel->text());
    parts.setValue(QStringLiteral("Serial Number"), ebSerialNumber->text());
    parts.setValue(QStringLiteral("Purchase Date"), rowDate(ebPurchaseDate));
    parts.setValue(QStringLiteral("Warranty Details"), ebWarrantyDetails->text());
    parts.setValue(QStringLiteral("VendorID"), leVendor->vendorId());
    parts.setValue(QStringLiteral("Notes"), memNotes->toPlainText());
}

// Vendors

Query* vendorListQuery(QObject* owner)
{
    // caseInsensitive wraps the column in the SQL dialect's case-folding, so Acme and acme sort
    // together; ID breaks ties between equal names so the order is stable.
    auto* query = new Query(QStringLiteral("SELECT \"ID\", \"Organisation\" FROM \"Vendors\" ORDER BY %1, \"ID\"")
                                .arg(sqlDialect().caseInsensitive(QStringLiteral("\"Organisation\""))),
        owner);
    // The object name qryVendors lets the query be found among its owner's children.
    query->setObjectName(QStringLiteral("qryVendors"));
    // The query reads from the opened inventory's directory.
    query->setDataDirectory(InventoryDirectory());
    return query;
}

void addVendorFor(QWidget* dialog, VendorBox* box, Dataset* vendors)
{
    // The current choice is kept before the dialog so that it can be restored after Cancel.
    const int chosen = box->vendorId();
    const int result = ShowNewVendorDialog(dialog);
    // The list is re-read even after Cancel, before the box's key is set again.
    vendors->refresh();
    box->setVendorId(result == QDialog::Accepted ? -1 : chosen);
}
