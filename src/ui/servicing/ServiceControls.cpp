/*
 * Gives the new and edit service-log dialogs one set of behaviours over the same ten controls,
 * which ServiceControls::of gathers from each dialog's generated UI. The new-service dialog, for
 * one, builds its vendor table and technician query with makeVendors and makeTechnicians and hands
 * them over with offerVendors and offerTechnicians. It wires the controls with setUp, fills the
 * name boxes with nameItem, and asks entriesAccepted before it stores anything. Machine, part and
 * product names come from short keyed queries on the inventory directory.
 */
#include "ui/servicing/ServiceControls.h"

#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "widgets/DateBox.h"
#include "widgets/Icons.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <optional>
#include <utility>

namespace {

// The one value that a statement on one key reads; nullopt when no row has that key.
std::optional<QString> valueOfKey(const QString& sql, int key)
{
    // Each call opens and closes its own query, so nothing stays open between lookups.
    Query query(sql);
    query.setDataDirectory(InventoryDirectory());
    query.setParam(QStringLiteral("Key"), key);
    query.open();
    std::optional<QString> value;
    // Only the first row's first field is read. With several matching rows the rest are ignored.
    if (!query.isEmpty())
        value = query.valueAt(0, query.fields().front().name).toString();
    query.close();
    return value;
}

} // namespace

void ServiceControls::setUp(QDialog* dialog) const
{
    // The machine and item are named from the record's keys and cannot be changed here.
    for (QLineEdit* name : {ebComputer, ebItem}) {
        name->setReadOnly(true);
        // ClickFocus keeps Tab from stopping on the name boxes, while a click can still select
        // their text.
        name->setFocusPolicy(Qt::ClickFocus);
        QPalette grey = name->palette();
        // The base colour is the dialog's window colour, so the read-only boxes take on the look
        // of the form behind them.
        grey.setColor(QPalette::Base, dialog->palette().color(QPalette::Window));
        name->setPalette(grey);
    }
    ebServiceDate->setDefaultToday(true);
    ebRepairDate->setDefaultToday(true);
    leVendor->setAcceptsTyping(false);
    btnNewVendor->setIcon(glyphIcon(Glyph::Vendor, true));
    btnNewVendor->setToolTip(QStringLiteral("Add a new vendor to databases"));
    const schema::TableDef* service = schema::findTable(QStringLiteral("Service.DB"));
    // The limit comes from the Technician field of Service.DB in the schema, so typing stops at
    // that field's size.
    leTechnician->setMaxLength(schema::maxCharacters(*service->field(QStringLiteral("Technician"))));
    // This applies once for the current tick state; the toggled connection below keeps the box in
    // step after that.
    showRepairDate(chkDone->isChecked());
    QObject::connect(
        chkDone, &QCheckBox::toggled, dialog, [controls = *this](bool ticked) { controls.showRepairDate(ticked); });
}

Table* ServiceControls::makeVendors(QObject* owner)
{
    auto* vendors = new Table(QStringLiteral("Vendors.DB"), owner);
    vendors->setObjectName(QStringLiteral("tblVendors"));
    vendors->setIndexName(QStringLiteral("Vendor"));
    vendors->setRecordCaption(QStringLiteral("Vendor"), QStringLiteral("Organisation"), QStringLiteral("vendor list"));
    vendors->setDataDirectory(InventoryDirectory());
    return vendors;
}

Query* ServiceControls::makeTechnicians(QObject* owner)
{
    return LookupEdit::distinctValues(
        owner, QStringLiteral("qryTechnicians"), QStringLiteral("Service"), QStringLiteral("Technician"));
}

void ServiceControls::offerVendors(Table* vendors) const
{
    leVendor->setSource(vendors);
}

void ServiceControls::offerTechnicians(Query* technicians) const
{
    // Read the first time the list drops down or the user types, not now.
    leTechnician->setSuggestions(ServiceLookupsEnabled() ? technicians : nullptr);
}

void ServiceControls::nameItem(int computerId, int itemId, int softwareId) const
{
    // A software installation, for example, calls this with itemId -1 and a product ID, so only
    // the machine and product lookups run.
    if (computerId >= 0)
        if (const auto name =
                valueOfKey(QStringLiteral("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = :Key"), computerId))
            ebComputer->setText(*name);
    if (itemId >= 0)
        if (const auto description =
                valueOfKey(QStringLiteral("SELECT \"Description\" FROM \"Components\" WHERE \"ID\" = :Key"), itemId))
            ebItem->setText(*description);
    // This runs after the part lookup, so when both itemId and softwareId are 0 or more, the
    // product name overwrites the part description in ebItem.
    if (softwareId >= 0)
        if (const auto product = valueOfKey(
                QStringLiteral("SELECT \"ProductName\" FROM \"SoftwareProducts\" WHERE \"ProductID\" = :Key"),
                softwareId))
            ebItem->setText(*product);
    // Both boxes return to the start, so a long name shows its beginning rather than its end.
    ebComputer->setCursorPosition(0);
    ebItem->setCursorPosition(0);
}

void ServiceControls::showRepairDate(bool shown) const
{
    labRepairDate->setVisible(shown);
    ebRepairDate->setVisible(shown);
}

QString ServiceControls::vendorRequiredText()
{
    return QStringLiteral("You must enter a Service Vendor. If you have not defined any vendors then you can do so by "
                          "clicking the \"New Vendor\" button next to the service vendor drop down box.");
}

bool ServiceControls::entriesAccepted(bool repairDateStored) const
{
    // A vendorId below 0 means no vendor is chosen. The box accepts no typing, so the user can
    // only pick one from its list.
    if (leVendor->vendorId() < 0) {
        ShowNotice(vendorRequiredText(), false);
        leVendor->setFocus();
        return false;
    }
    // Dates are checked in screen order, service date first. The first bad date ends the check, so
    // at most one notice is shown.
    std::pair<DateBox*, const char*> dates[] = {{ebServiceDate, "Service Date"}, {ebRepairDate, "Repair Date"}};
    for (const auto& [box, caption] : dates) {
        // A box is skipped when it parses, or when it is the repair date and will not be stored.
        // With Completed clear, for example, 'abc' in the hidden repair box passes.
        if ((box == ebRepairDate && !repairDateStored) || box->parsedDate())
            continue;
        QString text = QStringLiteral("'%1' is not a valid date for %2. Please correct it, or empty the box.")
                           .arg(box->lineEdit()->text().trimmed(), QLatin1String(caption));
        // For a hidden box the notice says how to make it appear, and focus is left where it is.
        if (box->isHidden())
            text += QStringLiteral(" The box is shown while Completed is ticked.");
        ShowNotice(text, false);
        if (!box->isHidden())
            box->setFocus();
        return false;
    }
    // Details are checked last, against the memo size limit.
    if (const QString problem =
            schema::textSizeProblem(QStringLiteral("Details"), schema::kMemoCharacters, memDetails->toPlainText());
        !problem.isEmpty()) {
        ShowNotice(problem, false);
        memDetails->setFocus();
        return false;
    }
    return true;
}
