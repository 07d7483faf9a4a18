/*
 * Builds the Components tab of a machine's details: a grid of the current machine's components
 * beside edit controls bound to the data module's components source, plus a toolbar of commands.
 * Each command reads the current machine or component key from the module's tables (-1 when none),
 * opens a dialog or calls the store, then re-reads the components table so the grid shows the
 * result. The page keeps no data of its own, and updateCommands enables the creating commands only
 * while a machine is current.
 */
#include "ui/machines/Details_Components.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "data/TmodMain.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/machines/QN_dlg_EditPart.h"
#include "ui/machines/QN_dlg_MoveComponent.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/machines/TemplateCommands.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui_Details_Components.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"

#include <QMenu>
#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

TfrmComponents::TfrmComponents(TmodMain* module, QWidget* parent)
    : DetailsPage(module->tblComponents, QStringLiteral("Components"), parent),
      ui(std::make_unique<Ui::TfrmComponents>()), m_module(module)
{
    // The generated widgets must exist before the toolbar is inserted into layPage and before any
    // control is bound.
    ui->setupUi(this);
    setUpToolbar();
    TmodMain* m = m_module;
    // The grid shows the Description field under the heading Component.
    ui->grdComponent->setSource(m->srcComponents, {{QStringLiteral("Description"), QStringLiteral("Component")}});
    bindControls(m->srcComponents,
        {
            {ui->ComponentDescription, "Description"},
            {ui->ComponentMake, "Make"},
            {ui->ComponentModel, "Model"},
            {ui->ComponentSerialNumber, "Serial Number"},
            {ui->ComponentPurchaseDate, "Purchase Date"},
            {ui->ComponentWarrantyDetails, "Warranty Details"},
            {ui->ComponentVendor, "VendorID"},
            {ui->ComponentNotes, "Notes"},
        });
    ui->ComponentVendor->setSource(m->tblVendorList);
    // Notes get room for four lines plus a 12-pixel margin; with a 16-pixel line spacing that is 4
    // × 16 + 12 = 76 pixels.
    ui->ComponentNotes->setMinimumHeight(4 * ui->ComponentNotes->fontMetrics().lineSpacing() + 12);
    // With stretch 0 on the grid and 1 on the details, extra width goes only to the details, and
    // the grid starts at 185 pixels.
    ui->splComponents->setStretchFactor(0, 0);
    ui->splComponents->setStretchFactor(1, 1);
    ui->splComponents->setSizes({185, 400});
    m_placement = new FormPlacement(this, QStringLiteral("Details_Components"), false);
    // The grid's width is the one thing the placement restores, and savePlacement stores it.
    m_placement->keepWidth(ui->grdComponent);
    setHelpContext(this, 17);

    connect(ui->grdComponent, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { grdComponentDblClick(); }); });
    // The page follows the machines table as well as its own components table.
    followDataset(m->tblComputers);
    // FormCreate runs last, once the toolbar actions exist, because updateCommands touches them.
    guarded([this] { FormCreate(); });
}

TfrmComponents::~TfrmComponents() = default;

void TfrmComponents::FormCreate()
{
    // The page owns no datasets: it shows the data module's components of the current machine.
    updateCommands();
}

void TfrmComponents::setUpToolbar()
{
    // The toolbar goes above everything else in the page's layout.
    ui->layPage->insertWidget(0, toolbar());
    // "New": the button makes a new component; its arrow also offers a template.
    auto* chooseTemplate = addCommand("btnChooseTemplate", QStringLiteral("Choose Template..."),
        glyphIcon(Glyph::Template), [this] { btnChooseTemplateClick(); }, Needs::Nothing);
    // Choose Template and New Component are created as commands but appear only in the New
    // button's drop-down menu.
    m_chooseTemplate = chooseTemplate;
    m_newComponent = addCommand("btnNewComponent", QStringLiteral("New Component"), glyphIcon(Glyph::Part, true),
        [this] { btnNewComponentClick(); }, Needs::Nothing);
    // The toolbar's New button runs the same handler as New Component.
    QAction* newButton = m_newButton = addCommand("btnNew", QStringLiteral("New"), glyphIcon(Glyph::Part, true),
        [this] { btnNewComponentClick(); }, Needs::Nothing);
    newButton->setToolTip(QStringLiteral("New Component"));
    auto* menu = new QMenu(this);
    menu->addAction(chooseTemplate);
    menu->addAction(m_newComponent);
    newButton->setMenu(menu);
    toolbar()->addAction(newButton);
    // MenuButtonPopup makes a click on the button run New directly, while its arrow opens the
    // menu.
    if (auto* button = qobject_cast<QToolButton*>(toolbar()->widgetForAction(newButton)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    toolbar()->addSeparator();
    toolbar()->addActions({
        addCommand("btnMoveComponent", QStringLiteral("Move Component"), glyphIcon(Glyph::Move),
            [this] { btnMoveComponentClick(); }),
        addCommand("btnUninstallComponent", QStringLiteral("Uninstall Component"), glyphIcon(Glyph::Uninstall),
            [this] { btnUninstallComponentClick(); }),
        addCommand("btnServiceComponent", QStringLiteral("Service Component"), glyphIcon(Glyph::Service),
            [this] { btnServiceComponentClick(); }),
    });
    toolbar()->addSeparator();
    toolbar()->addAction(addCommand("btnDeleteComponent", QStringLiteral("Delete Component"),
        glyphIcon(Glyph::Delete), [this] { btnDeleteComponentClick(); }));
    addNavigator();
}

void TfrmComponents::updateCommands()
{
    // The base class sets up the other commands first, and these three are then set from the
    // current machine.
    DetailsPage::updateCommands();
    bool machine = false;
    try {
        // A failure while reading the machine leaves machine false, so the creating commands stay
        // disabled.
        machine = currentMachine() >= 0;
    } catch (const std::exception&) {
        // no machine can be read: nothing to add a component to
    }
    for (QAction* a : {m_newComponent, m_newButton, m_chooseTemplate})
        a->setEnabled(machine);
}

int TfrmComponents::currentMachine() const
{
    Table* machines = m_module->tblComputers;
    // An inactive or empty machines table has no current row to read.
    if (!machines->isActive() || machines->isEmpty())
        return -1;
    return machines->value(QStringLiteral("ID")).toInt();
}

int TfrmComponents::currentComponent()
{
    Table* components = m_module->tblComponents;
    if (!components->isActive() || components->isEmpty())
        return -1;
    // Posting any pending edit first means the key read here, and the dialog or store call that
    // follows, work on the saved row.
    components->checkBrowseMode();
    return components->value(QStringLiteral("ID")).toInt();
}

void TfrmComponents::refreshComponents()
{
    if (m_module->tblComponents->isActive())
        m_module->tblComponents->refresh();
}

void TfrmComponents::btnNewComponentClick()
{
    const int machine = currentMachine();
    if (machine < 0)
        return;
    // The new part carries the current machine's key and today's date as its purchase date, and
    // lives only while the dialog is open.
    auto part = std::make_unique<TPart>();
    part->ComputerID = machine;
    part->PurchaseDate = daysFromDate(QDate::currentDate());
    ShowNewPartDialog(window(), part.get());
    // The part is freed before the refresh, which then picks up whatever the dialog saved.
    part.reset();
    refreshComponents();
}

void TfrmComponents::btnChooseTemplateClick()
{
    const int machine = currentMachine();
    if (machine < 0)
        return;
    // The template command returns early like New when no machine is current, since it needs a
    // machine's key.
    NewPartFromTemplate(window(), machine);
    refreshComponents();
}

void TfrmComponents::btnDeleteComponentClick()
{
    // The store call is passed as a factory and reaches confirmAndDelete unbuilt; the refresh
    // follows whether or not the user confirmed.
    confirmAndDelete(m_module->tblComponents, QStringLiteral("component"), {}, [] { return store::DeletePart(); });
    refreshComponents();
}

void TfrmComponents::btnMoveComponentClick()
{
    const int component = currentComponent();
    if (component >= 0)
        ShowMoveComponentDialog(window(), component, currentMachine());
    // The list is refreshed even when no component was current.
    refreshComponents();
}

void TfrmComponents::btnUninstallComponentClick()
{
    const int component = currentComponent();
    if (component < 0) {
        ShowNotice(QStringLiteral("You must select a component to uninstall"), false);
        return;
    }
    // When the machine is read here, it is the one the grid showed, and the moved check compares
    // the component against it.
    const int machine = currentMachine();
    // Taking the part out of a machine another user has since moved it to would undo their move.
    const auto movedMeanwhile = [&] {
        const QString moved = componentMovedSinceShown(component, machine);
        if (!moved.isEmpty()) {
            refreshComponents(); // the list behind the message shows where it is
            ShowNotice(moved + QStringLiteral(" It was left where it is."), false);
        }
        return !moved.isEmpty();
    };
    // The check runs once before the service dialog opens and again after it closes, because that
    // modal dialog can stay open while the part is moved.
    if (movedMeanwhile())
        return;
    {
        // The log record lives only inside this block, so it is freed before the part is
        // uninstalled.
        auto log = std::make_unique<TServiceLog>();
        log->ItemID = component;
        // -1 marks the log as not tied to any software.
        log->SoftwareID = -1;
        log->ComputerID = machine;
        log->Details.SetText(
            QStringLiteral("Removed component from ") + m_module->tblComputers->asText(QStringLiteral("Name")));
        ShowNewServiceDialog(window(), log.get());
    }
    // The part goes back to the shelf whether or not the log was saved.
    if (movedMeanwhile())
        return;
    store::UninstallPart()(component);
    refreshComponents();
}

void TfrmComponents::btnServiceComponentClick()
{
    const int component = currentComponent();
    if (component >= 0) {
        // The machine comes from the component's own ComputerID field, not from the machines
        // table's current row.
        const int machine = m_module->tblComponents->value(QStringLiteral("ComputerID")).toInt();
        NewServiceLog(machine, component, -1);
    }
    // Only the in-service table is refreshed, since a service log leaves the components list
    // unchanged.
    if (m_module->tblInService->isActive())
        m_module->tblInService->refresh();
}

void TfrmComponents::grdComponentDblClick()
{
    const int component = currentComponent();
    if (component >= 0)
        ShowEditPartDialog(window(), component);
}

void TfrmComponents::savePlacement()
{
    m_placement->save();
}

