/*
 * Lets the user create, edit, copy and delete machine templates (each with its parts and software)
 * and part templates that belong to no machine, over the shared inventory database. The
 * constructor builds six tables, binds four grids to them, routes every command through guarded,
 * and ties each list's row and reset signals to updateCommands, showMachine and showPartTemplate.
 * FormCreate must run next: it opens the tables and starts the refresh timer. Every change runs
 * inside one inventory().write call and is followed by reread, which refreshes all lists, moves to
 * the affected row and records the data version. The timer compares against that version, so it
 * rereads only on changes it has not yet seen.
 */
#include "ui/templater/TfrmTemplater.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/DataSource.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "ui/machines/TemplateCommands.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "ui/templater/QN_dlg_MachineTemplate.h"
#include "ui/templater/QN_dlg_PartTemplate.h"
#include "ui_TfrmTemplater.h"
#include "widgets/Icons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>

namespace {

// Shared by setHelpContext in the constructor and by btnHelpClick, so both open the same help
// topic.
constexpr int kHelpContext = 340;

// "Copy of <description>", cut to what the field holds.
QString copyName(const QString& description, const char* table)
{
    // The limit is the Description field's size in the schema, counted in characters.
    const int size = schema::findTable(QLatin1String(table))->field(QStringLiteral("Description"))->size;
    QString name = QStringLiteral("Copy of ") + description;
    // Counting UCS-4 code points makes a character stored as a surrogate pair count once. Example:
    // size 40 and a 35-character description give 8 + 35 = 43 > 40, so only the first 40 code
    // points are kept.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > size)
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), size).trimmed();
    return name;
}

// The connection for the inventory directory: every write, query and dataVersion check in this
// window goes through it.
Connection& inventory()
{
    return Connection::shared(InventoryDirectory());
}

// The delete goes ahead for any value ShowNotice returns other than 2.
bool confirmDelete(const QString& kind)
{
    return ShowNotice(
               QStringLiteral("This operation cannot be undone. Are you sure you want to delete this %1?").arg(kind),
               true) != 2;
}

} // namespace

TfrmTemplater::TfrmTemplater(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmTemplater>())
{
    ui->setupUi(this);

    tblVendors = new Table(QStringLiteral("Vendors.DB"), this);
    tblVendors->setObjectName(QStringLiteral("tblVendors"));
    tblProducts = new Table(QStringLiteral("SoftwareProducts.DB"), this);
    tblProducts->setObjectName(QStringLiteral("tblProducts"));
    // The machine template table and its two detail tables (parts and software) come from
    // machineTemplateTables. The software list is given tblProducts.
    const MachineTemplateTables tables = machineTemplateTables(this, tblProducts);
    tblDefComputers = tables.templates;
    tblDefComponents = tables.parts;
    tblDefInstalledSoftware = tables.software;
    // This reads the same DefaultComponents data as tblDefComponents. The filter below keeps only
    // rows whose ComputerID is negative, i.e. part templates attached to no machine.
    tblDefSpare = new Table(QStringLiteral("DefaultComponents.db"), this);
    tblDefSpare->setObjectName(QStringLiteral("tblDefSpare"));
    tblDefSpare->setIndexName(QStringLiteral("ComponentDescription"));
    tblDefSpare->setRecordCaption(
        QStringLiteral("Part template"), QStringLiteral("Description"), QStringLiteral("part template list"));
    tblDefSpare->setFilter(QStringLiteral("\"ComputerID\" < 0"));

    using F = FieldSpec;
    // Both views of DefaultComponents get the same fields, so each resolves Vendor through
    // tblVendors by VendorID.
    for (Table* parts : {tblDefComponents, tblDefSpare})
        parts->setFields({F::data("ID"), F::data("ComputerID"), F::data("Description", true), F::data("VendorID"),
            F::data("Make"), F::data("Model"), F::data("Warranty Details"), F::data("Notes"),
            F::lookup("Vendor", "VendorID", tblVendors, "ID", "Organisation")});
    tblDefComputers->setFields({F::data("ID"), F::data("Description", true), F::data("Location"), F::data("Desk/User"),
        F::data("VendorID"), F::data("Make"), F::data("Model"), F::data("Warranty Details"), F::data("Notes"),
        F::data("Status"), F::lookup("Vendor", "VendorID", tblVendors, "ID", "Organisation")});

    // A column given without a width (here and in the grids below) takes the default width.
    ui->grdMachineTemplates->setSource(
        new DataSource(tblDefComputers, this), {{QStringLiteral("Description"), QStringLiteral("Machine template")}});
    ui->grdTemplateParts->setSource(new DataSource(tblDefComponents, this),
        {{QStringLiteral("Description"), QStringLiteral("Part"), 150},
            {QStringLiteral("Make"), QStringLiteral("Make"), 90},
            {QStringLiteral("Model"), QStringLiteral("Model"), 90},
            {QStringLiteral("Vendor"), QStringLiteral("Vendor")}});
    ui->grdTemplateSoftware->setSource(new DataSource(tblDefInstalledSoftware, this),
        {{QStringLiteral("ProductName"), QStringLiteral("Product"), 160},
            {QStringLiteral("Version"), QStringLiteral("Version"), 60},
            {QStringLiteral("Publisher"), QStringLiteral("Publisher"), 90},
            {QStringLiteral("Platform"), QStringLiteral("Platform")}});
    ui->grdPartTemplates->setSource(
        new DataSource(tblDefSpare, this), {{QStringLiteral("Description"), QStringLiteral("Part template")}});
    // Stretch factor 0 keeps the list pane at its width when the window grows; the detail pane
    // takes the extra space.
    ui->splMachines->setStretchFactor(0, 0);
    ui->splMachines->setStretchFactor(1, 1);
    ui->splMachines->setSizes({220, 600});
    ui->splMachineDetails->setSizes({230, 250});
    ui->splParts->setStretchFactor(0, 0);
    ui->splParts->setStretchFactor(1, 1);
    ui->splParts->setSizes({220, 600});
    // Keeps room for three lines of notes even when a template has none.
    for (QLabel* notes : {ui->MachineNotes, ui->PartNotes})
        notes->setMinimumHeight(3 * notes->fontMetrics().lineSpacing());

    // Commands and their pictures.
    const std::pair<QAction*, Glyph> icons[] = {
        {ui->actNewMachineTemplate, Glyph::Machine},
        {ui->actNewPartTemplate, Glyph::Part},
        {ui->actEdit, Glyph::Template},
        {ui->actCopy, Glyph::New},
        {ui->actDelete, Glyph::Delete},
        {ui->actRefresh, Glyph::Refresh},
        {ui->actAddPart, Glyph::Part},
        {ui->actEditPart, Glyph::Template},
        {ui->actRemovePart, Glyph::Delete},
        {ui->actAddSoftware, Glyph::Software},
        {ui->actRemoveSoftware, Glyph::Delete},
    };
    // The second argument to glyphIcon is true only for the four new/add actions.
    for (const auto& [action, glyph] : icons)
        action->setIcon(glyphIcon(glyph,
            action == ui->actNewMachineTemplate || action == ui->actNewPartTemplate || action == ui->actAddPart ||
                action == ui->actAddSoftware));
    ui->tbTemplates->setIconSize(QSize(22, 22));
    ui->tbParts->addActions({ui->actAddPart, ui->actEditPart, ui->actRemovePart});
    ui->tbSoftware->addActions({ui->actAddSoftware, ui->actRemoveSoftware});
    for (QToolBar* bar : {ui->tbParts, ui->tbSoftware}) {
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // Member-function pointers, so the loop below can connect each action to its handler the same
    // way.
    const std::pair<QAction*, void (TfrmTemplater::*)()> commands[] = {
        {ui->actNewMachineTemplate, &TfrmTemplater::btnNewMachineTemplateClick},
        {ui->actNewPartTemplate, &TfrmTemplater::btnNewPartTemplateClick},
        {ui->actEdit, &TfrmTemplater::btnEditClick},
        {ui->actCopy, &TfrmTemplater::btnCopyClick},
        {ui->actDelete, &TfrmTemplater::btnDeleteClick},
        {ui->actRefresh, &TfrmTemplater::btnRefreshClick},
        {ui->actAddPart, &TfrmTemplater::btnAddPartClick},
        {ui->actEditPart, &TfrmTemplater::btnEditPartClick},
        {ui->actRemovePart, &TfrmTemplater::btnRemovePartClick},
        {ui->actAddSoftware, &TfrmTemplater::btnAddSoftwareClick},
        {ui->actRemoveSoftware, &TfrmTemplater::btnRemoveSoftwareClick},
        {ui->actHelp, &TfrmTemplater::btnHelpClick},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });
    connect(ui->actClose, &QAction::triggered, this, &QWidget::close);
    // Double-clicking either list goes to btnEditClick, which picks the template from whichever
    // page is shown.
    connect(
        ui->grdMachineTemplates, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { btnEditClick(); }); });
    connect(ui->grdPartTemplates, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { btnEditClick(); }); });
    connect(
        ui->grdTemplateParts, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { btnEditPartClick(); }); });
    // Changing the tab changes which list Edit, Copy and Delete act on, so their enabled state is
    // worked out again.
    connect(ui->pgTemplates, &QTabWidget::currentChanged, this, [this] { guarded([this] { updateCommands(); }); });
    // Any move or reset in the four lists can change which commands have a row to act on.
    for (Dataset* rows :
        std::initializer_list<Dataset*>{tblDefComputers, tblDefComponents, tblDefInstalledSoftware, tblDefSpare}) {
        connect(rows, &Dataset::currentChanged, this, [this] { guarded([this] { updateCommands(); }); });
        connect(rows, &Dataset::rowsReset, this, [this] { guarded([this] { updateCommands(); }); });
    }
    // Vendor changes reshow the detail panes too, because Vendor is a lookup through tblVendors.
    for (Dataset* rows : std::initializer_list<Dataset*>{tblDefComputers, tblVendors}) {
        connect(rows, &Dataset::currentChanged, this, [this] { guarded([this] { showMachine(); }); });
        connect(rows, &Dataset::rowsReset, this, [this] { guarded([this] { showMachine(); }); });
    }
    for (Dataset* rows : std::initializer_list<Dataset*>{tblDefSpare, tblVendors}) {
        connect(rows, &Dataset::currentChanged, this, [this] { guarded([this] { showPartTemplate(); }); });
        connect(rows, &Dataset::rowsReset, this, [this] { guarded([this] { showPartTemplate(); }); });
    }

    // Other users' changes appear by themselves, as in the main program's lists.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    int seconds = 1; // a setting that cannot be read is reported, and the default used
    guarded([&seconds] { seconds = GetRefreshRate(); });
    // The interval is the setting plus three seconds, clamped to between one second and one day,
    // in milliseconds. Rate 5 gives 8000 ms; the default 1 gives 4000 ms; -10 gives -7, clamped to
    // 1000 ms. Widening to qint64 first keeps a huge setting from overflowing the addition.
    m_refreshTimer->setInterval(int(std::clamp<qint64>(qint64(seconds) + 3, 1, 86400) * 1000));
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { guarded([this] { refreshTimerTimer(); }); });

    setMinimumSize(560, 420);
    // Shrinks the window to at most 90% of the available screen, but never below its minimum size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9).expandedTo(minimumSize()));
    auto* placement = new FormPlacement(this, QStringLiteral("TfrmTemplater"));
    placement->keepWidth(ui->grdMachineTemplates);
    placement->keepWidth(ui->grdPartTemplates);
    setHelpContext(this, kHelpContext);
    // The tables are still closed here, so keyOf returns -1 everywhere and every row command
    // starts disabled.
    updateCommands();
}

TfrmTemplater::~TfrmTemplater() = default;

// Points each table at the inventory directory and opens it; an open that fails raises out of
// here, before the timer starts.
void TfrmTemplater::FormCreate()
{
    const QString directory = InventoryDirectory();
    for (Table* table :
        {tblVendors, tblProducts, tblDefComputers, tblDefComponents, tblDefInstalledSoftware, tblDefSpare}) {
        table->setDataDirectory(directory);
        table->open();
    }
    // The version is taken after the lists are read, so the first timer tick does not reread them
    // at once.
    m_seenVersion = inventory().dataVersion();
    m_refreshTimer->start();
    showMachine();
    showPartTemplate();
    updateCommands();
}

bool TfrmTemplater::machinesShown() const
{
    return ui->pgTemplates->currentWidget() == ui->tabMachineTemplates;
}

// Returns -1 for a closed or empty list; callers treat any negative key as "no current row".
int TfrmTemplater::keyOf(Dataset* rows)
{
    if (!rows->isActive() || rows->isEmpty())
        return -1;
    return rows->value(QStringLiteral("ID")).toInt();
}

// Fills the machine detail labels from the current machine template row.
void TfrmTemplater::showMachine()
{
    Dataset* rows = tblDefComputers;
    ui->MachineDescription->setText(currentText(rows, "Description"));
    ui->MachineLocation->setText(currentText(rows, "Location"));
    ui->MachineUser->setText(currentText(rows, "Desk/User"));
    ui->MachineVendor->setText(currentText(rows, "Vendor"));
    ui->MachineMake->setText(currentText(rows, "Make"));
    ui->MachineModel->setText(currentText(rows, "Model"));
    ui->MachineWarrantyDetails->setText(currentText(rows, "Warranty Details"));
    ui->MachineStatus->setText(currentText(rows, "Status"));
    ui->MachineNotes->setText(currentText(rows, "Notes"));
}

// Fills the part template detail labels from the current row of the unattached part templates.
void TfrmTemplater::showPartTemplate()
{
    Dataset* rows = tblDefSpare;
    ui->PartDescription->setText(currentText(rows, "Description"));
    ui->PartVendor->setText(currentText(rows, "Vendor"));
    ui->PartMake->setText(currentText(rows, "Make"));
    ui->PartModel->setText(currentText(rows, "Model"));
    ui->PartWarrantyDetails->setText(currentText(rows, "Warranty Details"));
    ui->PartNotes->setText(currentText(rows, "Notes"));
}

// Edit, Copy and Delete follow the page shown. The part and software commands need a current
// machine template whichever page is shown.
void TfrmTemplater::updateCommands()
{
    const bool machine = keyOf(tblDefComputers) >= 0;
    const bool current = machinesShown() ? machine : keyOf(tblDefSpare) >= 0;
    for (QAction* action : {ui->actEdit, ui->actCopy, ui->actDelete})
        action->setEnabled(current);
    ui->actAddPart->setEnabled(machine);
    ui->actAddSoftware->setEnabled(machine);
    // Editing or removing a part also needs a current machine template, matching the checks in
    // btnEditPartClick and btnRemovePartClick.
    const bool part = machine && keyOf(tblDefComponents) >= 0;
    ui->actEditPart->setEnabled(part);
    ui->actRemovePart->setEnabled(part);
    ui->actRemoveSoftware->setEnabled(machine && keyOf(tblDefInstalledSoftware) >= 0);
}

// Master tables are refreshed before their details (see the comment below).
void TfrmTemplater::reread(Table* rows, int key)
{
    for (Table* table : {tblVendors, tblProducts, tblDefComputers, tblDefSpare})
        if (table->isActive())
            table->refresh();
    // The master's refresh re-reads its details only when its current row changes.
    for (Table* table : {tblDefComponents, tblDefInstalledSoftware})
        if (table->isActive())
            table->refresh();
    // A negative key leaves each list on the row its refresh left current.
    if (rows && key >= 0)
        rows->locate(QStringLiteral("ID"), key);
    // Recorded after this window's own write, so the timer does not reread for a change already
    // shown.
    m_seenVersion = inventory().dataVersion();
    showMachine();
    showPartTemplate();
    updateCommands();
}

void TfrmTemplater::refreshTimerTimer()
{
    // Not while a dialog is open over the window: its lists stay as the user saw them.
    if (QApplication::activeModalWidget())
        return;
    // A changed version means someone changed the inventory since the last read; reread keeps the
    // current rows.
    if (inventory().dataVersion() != m_seenVersion)
        reread();
}

void TfrmTemplater::btnRefreshClick()
{
    reread();
}

void TfrmTemplater::btnNewMachineTemplateClick()
{
    // The tab is switched first, so the new template lands in the visible list and the commands
    // are judged against it.
    ui->pgTemplates->setCurrentWidget(ui->tabMachineTemplates);
    // The key the dialog returns becomes current after the reread; a negative key keeps the
    // current row.
    const int key = ShowMachineTemplateDialog(this, -1);
    reread(tblDefComputers, key);
}

void TfrmTemplater::btnNewPartTemplateClick()
{
    ui->pgTemplates->setCurrentWidget(ui->tabPartTemplates);
    // Passes -1 in the place where btnAddPartClick passes the machine key.
    const int key = ShowPartTemplateDialog(this, -1, -1);
    reread(tblDefSpare, key);
}

// The dialog's result is not used here: after the reread, the edited row is found again by its own
// key.
void TfrmTemplater::btnEditClick()
{
    if (machinesShown()) {
        if (const int key = keyOf(tblDefComputers); key >= 0) {
            ShowMachineTemplateDialog(this, key);
            reread(tblDefComputers, key);
        }
    } else if (const int key = keyOf(tblDefSpare); key >= 0) {
        ShowPartTemplateDialog(this, key);
        reread(tblDefSpare, key);
    }
}

void TfrmTemplater::btnCopyClick()
{
    if (machinesShown()) {
        // Copy acts on the shown page's current row; with no row, nothing happens.
        if (const int key = keyOf(tblDefComputers); key >= 0)
            copyMachineTemplate(key);
    } else if (const int key = keyOf(tblDefSpare); key >= 0) {
        copyPartTemplate(key);
    }
}

// All reads and inserts of the copy happen in one write call. The new template's ID goes into
// copy, which reread then makes current.
void TfrmTemplater::copyMachineTemplate(int key)
{
    Connection& db = inventory();
    qint64 copy = -1;
    db.write([&] {
        QSqlQuery source = db.run(QStringLiteral("SELECT \"Description\", \"Location\", \"Desk/User\", \"VendorID\", "
                                                 "\"Make\", \"Model\", \"Warranty Details\", \"Notes\", \"Status\" "
                                                 "FROM \"DefaultComputers\" WHERE \"ID\" = ?"),
            {key});
        // The row may have been deleted by another user after the list was read; the error stops
        // the copy before anything is inserted.
        if (!source.next())
            throw AppError(
                QStringLiteral("This machine template no longer exists; it may have been deleted by another user."));
        const FieldValues machine = {
            {QStringLiteral("Description"), copyName(source.value(0).toString(), "DefaultComputers.DB")},
            {QStringLiteral("Location"), source.value(1)}, {QStringLiteral("Desk/User"), source.value(2)},
            {QStringLiteral("VendorID"), source.value(3)}, {QStringLiteral("Make"), source.value(4)},
            {QStringLiteral("Model"), source.value(5)}, {QStringLiteral("Warranty Details"), source.value(6)},
            {QStringLiteral("Notes"), source.value(7)}, {QStringLiteral("Status"), source.value(8)}};
        // finish releases the SELECT's result before the insert runs on the same connection.
        source.finish();
        // The new template's ID becomes the ComputerID of each copied part and software row.
        copy = db.insert(*schema::findTable(QStringLiteral("DefaultComputers.DB")), machine);

        // Parts are gathered first and inserted only after the query is finished, so no insert
        // into DefaultComponents runs while rows of that table are still being read. ORDER BY ID
        // keeps the copies in the source's order.
        std::vector<FieldValues> parts;
        QSqlQuery partRows = db.run(QStringLiteral("SELECT \"Description\", \"VendorID\", \"Make\", \"Model\", "
                                                   "\"Warranty Details\", \"Notes\" FROM \"DefaultComponents\" "
                                                   "WHERE \"ComputerID\" = ? ORDER BY \"ID\""),
            {key});
        while (partRows.next())
            parts.push_back({{QStringLiteral("ComputerID"), copy}, {QStringLiteral("Description"), partRows.value(0)},
                {QStringLiteral("VendorID"), partRows.value(1)}, {QStringLiteral("Make"), partRows.value(2)},
                {QStringLiteral("Model"), partRows.value(3)}, {QStringLiteral("Warranty Details"), partRows.value(4)},
                {QStringLiteral("Notes"), partRows.value(5)}});
        partRows.finish();
        for (const FieldValues& part : parts)
            db.insert(*schema::findTable(QStringLiteral("DefaultComponents.db")), part);

        // Only ProductID and Notes are carried over for each software row; it is gathered and
        // inserted the same way as the parts.
        std::vector<FieldValues> software;
        QSqlQuery softwareRows = db.run(QStringLiteral("SELECT \"ProductID\", \"Notes\" FROM "
                                                       "\"DefaultInstalledSoftware\" WHERE \"ComputerID\" = ? ORDER "
                                                       "BY \"ID\""),
            {key});
        while (softwareRows.next())
            software.push_back(
                {{QStringLiteral("ComputerID"), copy}, {QStringLiteral("ProductID"), softwareRows.value(0)},
                    {QStringLiteral("Notes"), softwareRows.value(1)}});
        softwareRows.finish();
        for (const FieldValues& product : software)
            db.insert(*schema::findTable(QStringLiteral("DefaultInstalledSoftware.db")), product);
    });
    // The inserted ID is narrowed to int, the type keyOf and locate use for keys.
    reread(tblDefComputers, int(copy));
}

// ComputerID is copied unchanged. A copy of an unattached part template therefore keeps a negative
// ComputerID and shows in the part template list.
void TfrmTemplater::copyPartTemplate(int key)
{
    Connection& db = inventory();
    qint64 copy = -1;
    db.write([&] {
        QSqlQuery source = db.run(QStringLiteral("SELECT \"ComputerID\", \"Description\", \"VendorID\", \"Make\", "
                                                 "\"Model\", \"Warranty Details\", \"Notes\" FROM "
                                                 "\"DefaultComponents\" WHERE \"ID\" = ?"),
            {key});
        if (!source.next())
            throw AppError(
                QStringLiteral("This part template no longer exists; it may have been deleted by another user."));
        const FieldValues part = {{QStringLiteral("ComputerID"), source.value(0)},
            {QStringLiteral("Description"), copyName(source.value(1).toString(), "DefaultComponents.db")},
            {QStringLiteral("VendorID"), source.value(2)}, {QStringLiteral("Make"), source.value(3)},
            {QStringLiteral("Model"), source.value(4)}, {QStringLiteral("Warranty Details"), source.value(5)},
            {QStringLiteral("Notes"), source.value(6)}};
        source.finish();
        copy = db.insert(*schema::findTable(QStringLiteral("DefaultComponents.db")), part);
    });
    // Makes the copy the current part template.
    reread(tblDefSpare, int(copy));
}

// Delete acts on the page shown; with no current row, nothing is asked and nothing is deleted.
void TfrmTemplater::btnDeleteClick()
{
    Connection& db = inventory();
    if (machinesShown()) {
        const int key = keyOf(tblDefComputers);
        // The question is asked only when there is a row to delete.
        if (key < 0 || !confirmDelete(QStringLiteral("machine template")))
            return;
        // The template goes with its parts and its software.
        db.write([&] {
            // Software and parts are deleted before their template, all in one write call.
            db.run(QStringLiteral("DELETE FROM \"DefaultInstalledSoftware\" WHERE \"ComputerID\" = ?"), {key});
            db.run(QStringLiteral("DELETE FROM \"DefaultComponents\" WHERE \"ComputerID\" = ?"), {key});
            db.run(QStringLiteral("DELETE FROM \"DefaultComputers\" WHERE \"ID\" = ?"), {key});
        });
    } else {
        const int key = keyOf(tblDefSpare);
        if (key < 0 || !confirmDelete(QStringLiteral("part template")))
            return;
        // Deletes only the part template row itself, by its ID.
        db.write([&] { db.run(QStringLiteral("DELETE FROM \"DefaultComponents\" WHERE \"ID\" = ?"), {key}); });
    }
    // No key is given: the refreshed lists keep whatever row is still current.
    reread();
}

void TfrmTemplater::btnAddPartClick()
{
    const int machine = keyOf(tblDefComputers);
    if (machine < 0)
        return;
    // Shows the parts tab, so the new part is visible after the reread.
    ui->pgMachineContents->setCurrentWidget(ui->tabTemplateParts);
    // The current machine template's key is passed, so the dialog works on a part of that machine.
    const int key = ShowPartTemplateDialog(this, -1, machine);
    reread(tblDefComponents, key);
}

void TfrmTemplater::btnEditPartClick()
{
    const int key = keyOf(tblDefComponents);
    // Both keys are needed: the part to edit and the machine template it is passed with.
    const int machine = keyOf(tblDefComputers);
    if (key < 0 || machine < 0)
        return;
    ShowPartTemplateDialog(this, key, machine);
    reread(tblDefComponents, key);
}

void TfrmTemplater::btnRemovePartClick()
{
    const int key = keyOf(tblDefComponents);
    // Confirmation is asked only when a part and its machine template are both current.
    if (key < 0 || keyOf(tblDefComputers) < 0 || !confirmDelete(QStringLiteral("part from the machine template")))
        return;
    Connection& db = inventory();
    // Deletes the part row by its ID.
    db.write([&] { db.run(QStringLiteral("DELETE FROM \"DefaultComponents\" WHERE \"ID\" = ?"), {key}); });
    reread();
}

void TfrmTemplater::btnAddSoftwareClick()
{
    const int machine = keyOf(tblDefComputers);
    if (machine < 0)
        return;
    // Shows the software tab, so the added products are visible after the reread.
    ui->pgMachineContents->setCurrentWidget(ui->tabTemplateSoftware);
    const ProductSelection chosen = SelectProducts(this);
    // A cancelled choice, no list or an empty list adds nothing and opens no write.
    if (chosen.cancelled || !chosen.items || chosen.items->Count() == 0)
        return;
    Connection& db = inventory();
    db.write([&] {
        // Checked inside the write, since another user may have deleted the template while the
        // chooser was open.
        if (db.column(QStringLiteral("SELECT \"ID\" FROM \"DefaultComputers\" WHERE \"ID\" = ?"), {machine}).isEmpty())
            throw AppError(QStringLiteral("This machine template was deleted by another user, so no software was "
                                          "added to it."));
        // The products already in the template. added also grows with each insert, so a product
        // already present, or chosen twice in one selection, is inserted once.
        const QVariantList present =
            db.column(QStringLiteral("SELECT \"ProductID\" FROM \"DefaultInstalledSoftware\" WHERE \"ComputerID\" = ?"),
                {machine});
        QList<int> added;
        for (const QVariant& product : present)
            added << product.toInt();
        for (int i = 0; i < chosen.items->Count(); ++i) {
            const TInventoryItem* item = chosen.items->Items(i);
            // Null entries are skipped as well as duplicates.
            if (!item || added.contains(item->ID)) // a product is in a template once
                continue;
            // Each product is looked up again before it is referenced. One that another user has
            // deleted raises an error that names it.
            if (db.column(QStringLiteral("SELECT \"ProductID\" FROM \"SoftwareProducts\" WHERE \"ProductID\" = ?"),
                      {item->ID})
                    .isEmpty())
                throw AppError(QStringLiteral("The software product \"%1\" was deleted by another user, so no "
                                              "software was added.")
                                   .arg(item->Description));
            // Only ComputerID and ProductID are set; Notes is left unset.
            db.insert(*schema::findTable(QStringLiteral("DefaultInstalledSoftware.db")),
                {{QStringLiteral("ComputerID"), machine}, {QStringLiteral("ProductID"), item->ID}});
            added << item->ID;
        }
    });
    reread();
}

void TfrmTemplater::btnRemoveSoftwareClick()
{
    const int key = keyOf(tblDefInstalledSoftware);
    // Confirmation is asked only when a software row and its machine template are both current.
    if (key < 0 || keyOf(tblDefComputers) < 0 || !confirmDelete(QStringLiteral("product from the machine template")))
        return;
    Connection& db = inventory();
    // Removes only the link row from DefaultInstalledSoftware by its ID; the product itself stays.
    db.write([&] { db.run(QStringLiteral("DELETE FROM \"DefaultInstalledSoftware\" WHERE \"ID\" = ?"), {key}); });
    reread();
}

void TfrmTemplater::btnHelpClick()
{
    // Opens the same help topic registered for the window in the constructor.
    ShowHelpContext(kHelpContext);
}
