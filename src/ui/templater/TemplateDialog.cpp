/*
 * Holds what the template dialogs share: the constructor creates tables for the template table and
 * for Vendors, and the subclass's setUp wires its controls, limits their lengths, connects the
 * buttons and opens both tables. newTemplate or loadTemplate must then run before the dialog is
 * shown. OK first checks the entries through saveable; a new template is then inserted as one row
 * inside one db.write call, while an edited one has the controls written into the table row and
 * posted through postAndClose. savedKey reports the key that was saved.
 */
#include "ui/templater/TemplateDialog.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/machines/MachineControls.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Reads a memo's plain text or a combo box's current text; any other control gives an empty
// string.
QString textOf(const QWidget* control)
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

// LookupEdit is tested before QComboBox, so a LookupEdit gets its own setText; any other control
// is left unchanged.
void setTextOf(QWidget* control, const QString& text)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else if (auto* lookup = qobject_cast<LookupEdit*>(control))
        lookup->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
}

} // namespace

TemplateDialog::TemplateDialog(QWidget* parent, const QString& table, const QString& tableObjectName,
    const QString& kind, const QString& placement, int helpContext)
    : QDialog(parent), m_table(table), m_kind(kind), m_helpContext(helpContext)
{
    tblTemplates = new Table(table, this);
    tblTemplates->setObjectName(tableObjectName);
    QString caption = kind;
    // Capitalises the first letter: "machine template" becomes "Machine template".
    caption[0] = caption[0].toUpper();
    tblTemplates->setRecordCaption(caption, QStringLiteral("Description"), kind + QStringLiteral(" list"));
    tblVendors = new Table(QStringLiteral("Vendors.DB"), this);
    tblVendors->setObjectName(QStringLiteral("tblVendors"));
    tblVendors->setIndexName(QStringLiteral("Vendor"));
    new FormPlacement(this, placement);
    setHelpContext(this, helpContext);
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::setUp(const Controls& controls, bool suggestions)
{
    m_controls = controls;
    const schema::TableDef* def = schema::findTable(m_table);
    for (const Entry& entry : m_controls.entries) {
        const QString field = QLatin1String(entry.field);
        // The schema's field size limits what can be typed, both in lookups and in the combo box's
        // line edit.
        const int size = def->field(field)->size;
        if (auto* lookup = qobject_cast<LookupEdit*>(entry.control)) {
            lookup->setMaxLength(size);
            Query* query = LookupEdit::distinctValues(
                this, QStringLiteral("qry") + field.simplified().remove(u' ').remove(u'/'), def->name(), field);
            if (suggestions)
                lookup->setSuggestions(query);
        } else if (auto* combo = qobject_cast<QComboBox*>(entry.control)) {
            // The status combo has two fixed choices; NoInsert keeps typed text out of the list,
            // while its edit text is still length-limited.
            combo->addItems({QStringLiteral("OK"), QStringLiteral("Needs Checking")});
            combo->setInsertPolicy(QComboBox::NoInsert);
            limitLength(combo->lineEdit(), size);
        }
    }
    // The vendor can only be picked from the vendor table, not typed.
    m_controls.vendor->setAcceptsTyping(false);
    m_controls.vendor->setSource(tblVendors);
    m_controls.newVendor->setIcon(glyphIcon(Glyph::Vendor, true));
    m_controls.newVendor->setToolTip(QStringLiteral("Add a new vendor to databases"));
    connect(m_controls.ok, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(m_controls.cancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(m_controls.help, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(m_controls.newVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    // Opening runs under guarded after all the wiring above, so the controls are set up and
    // connected even when a table fails to open.
    guarded([this] {
        for (Table* table : {tblTemplates, tblVendors}) {
            table->setDataDirectory(InventoryDirectory());
            table->open();
        }
    });
}

void TemplateDialog::newTemplate(int computerId)
{
    // No table row is started here; a new template becomes a row only through insertNew on OK.
    m_new = true;
    m_computerId = computerId;
    for (const Entry& entry : m_controls.entries)
        setTextOf(entry.control, {});
    m_controls.vendor->setVendorId(-1);
}

void TemplateDialog::loadTemplate(int key)
{
    m_new = false;
    // Without the vendor list the template's vendor could not be shown, and OK would drop it.
    tblVendors->requireOpen();
    listOnlyOrRaise(*tblTemplates, QStringLiteral("ID"), key, m_kind);
    showRow();
    // The edit begun here is what btnCancelClick cancels when the table is active.
    tblTemplates->edit();
}

void TemplateDialog::showRow()
{
    for (const Entry& entry : m_controls.entries)
        setTextOf(entry.control, tblTemplates->asText(QLatin1String(entry.field)));
    const QVariant vendor = tblTemplates->value(QStringLiteral("VendorID"));
    // A null VendorID shows as -1, no vendor, as in a new template.
    m_controls.vendor->setVendorId(vendor.isNull() ? -1 : vendor.toInt());
}

bool TemplateDialog::saveable()
{
    // Relies on the first entry being Description, so the entry list must not be empty.
    const Entry& description = m_controls.entries.front();
    if (textOf(description.control).trimmed().isEmpty()) {
        ShowNotice(QStringLiteral("You must enter a description for the %1.").arg(m_kind), false);
        description.control->setFocus();
        return false;
    }
    // Each entry's text is checked against its field in the schema; the first problem shows a
    // notice, takes the focus and stops the save.
    for (const Entry& entry : m_controls.entries) {
        const schema::FieldDef* field = schema::findTable(m_table)->field(QLatin1String(entry.field));
        const QString problem = schema::textSizeProblem(*field, textOf(entry.control));
        if (!problem.isEmpty()) {
            ShowNotice(problem, false);
            entry.control->setFocus();
            return false;
        }
    }
    return true;
}

void TemplateDialog::btnOKClick()
{
    if (!saveable())
        return;
    if (m_new) {
        // If insertNew throws, accept() is skipped and the dialog stays open with what was typed.
        insertNew();
        accept();
        return;
    }
    for (const Entry& entry : m_controls.entries)
        tblTemplates->setValue(QLatin1String(entry.field), textOf(entry.control));
    tblTemplates->setValue(QStringLiteral("VendorID"), m_controls.vendor->vendorId());
    // The key is read before posting; the lambda reloads this key, and m_savedKey is set only when
    // postAndClose returns true.
    const int key = tblTemplates->value(QStringLiteral("ID")).toInt();
    if (postAndClose(this, *tblTemplates, {m_kind}, [this, key] { loadTemplate(key); }))
        m_savedKey = key;
}

void TemplateDialog::insertNew()
{
    Connection& db = Connection::shared(InventoryDirectory());
    FieldValues values;
    // A part table is recognised by its name, without regard to case; only parts get ComputerID,
    // which is -1 for a part template of its own.
    const bool part = m_table.startsWith(QLatin1String("DefaultComponents"), Qt::CaseInsensitive);
    if (part)
        values.emplace_back(QStringLiteral("ComputerID"), m_computerId);
    for (const Entry& entry : m_controls.entries)
        values.emplace_back(QLatin1String(entry.field), textOf(entry.control));
    values.emplace_back(QStringLiteral("VendorID"), m_controls.vendor->vendorId());
    qint64 key = -1;
    db.write([&] {
        // A part is never added to a machine template that another user has just deleted.
        if (part && m_computerId > 0 &&
            db.column(QStringLiteral("SELECT \"ID\" FROM \"DefaultComputers\" WHERE \"ID\" = ?"), {m_computerId})
                .isEmpty())
            throw AppError(QStringLiteral("The machine template of this part was deleted by another user, so the "
                                          "part was not saved."));
        const int vendor = m_controls.vendor->vendorId();
        // A vendor of -1 means none and skips the check.
        if (vendor >= 0 &&
            db.column(QStringLiteral("SELECT \"ID\" FROM \"Vendors\" WHERE \"ID\" = ?"), {vendor}).isEmpty())
            throw AppError(QStringLiteral("The vendor chosen for this %1 was deleted by another user, so the %1 was "
                                          "not saved. Choose another vendor, or none.")
                               .arg(m_kind));
        key = db.insert(*schema::findTable(m_table), values);
    });
    m_savedKey = int(key);
}

void TemplateDialog::btnCancelClick()
{
    // Cancels the pending edit only when the table is active; a new template never started one.
    if (tblTemplates->isActive())
        tblTemplates->cancel();
    QDialog::reject();
}

void TemplateDialog::reject()
{
    // Escape and the close box reach this outside the click wrappers, so it adds its own guarded.
    guarded([this] { btnCancelClick(); });
}

void TemplateDialog::btnHelpClick()
{
    ShowHelpContext(m_helpContext);
}

void TemplateDialog::btnNewVendorClick()
{
    addVendorFor(this, m_controls.vendor, tblVendors);
}
