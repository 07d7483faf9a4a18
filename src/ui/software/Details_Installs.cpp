/*
 * A details page over the module's installations table that follows the current machine, listing
 * its installed products in a grid with the selected product's details and notes alongside. Its
 * toolbar commands add installations for products picked in a selection dialog, open a new service
 * log for the selected installation, and delete it. Double-clicking a row opens the installation
 * editor. After adding or deleting, the list is refreshed and the module is told that licence
 * figures changed.
 */
#include "ui/software/Details_Installs.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "data/TmodMain.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui/software/QN_Dlg_EditInstallation.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "ui_Details_Installs.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

TfrmInstalls::TfrmInstalls(TmodMain* module, QWidget* parent)
    : DetailsPage(module->tblInstallations, QStringLiteral("Installations"), parent),
      ui(std::make_unique<Ui::TfrmInstalls>()), m_module(module)
{
    ui->setupUi(this);
    ui->layPage->insertWidget(0, toolbar());
    toolbar()->addAction(addCommand("btnNewInstallation", QStringLiteral("New software installation"),
        glyphIcon(Glyph::Software, true), [this] { btnNewInstallationClick(); }, Needs::Nothing));
    toolbar()->addSeparator();
    toolbar()->addAction(addCommand("btnServiceInstallation", QStringLiteral("Service installation"),
        glyphIcon(Glyph::Service), [this] { btnServiceInstallationClick(); }));
    toolbar()->addSeparator();
    toolbar()->addAction(addCommand("btnRemoveSoftware", QStringLiteral("Remove software"), glyphIcon(Glyph::Delete),
        [this] { btnRemoveSoftwareClick(); }));
    addNavigator();
    // The page follows the machines table, so its list holds the installations of the current
    // machine.
    followDataset(module->tblComputers);

    TmodMain* m = m_module;
    ui->grdInstallations->setSource(m->srcInstallations,
        {{QStringLiteral("ProductName"), QStringLiteral("Product Name"), 150},
            {QStringLiteral("Version"), QStringLiteral("Version"), 70}});
    bindControls(m->srcInstallations,
        {
            {ui->InstalledSoftwareProductName, "ProductName"},
            {ui->InstalledSoftwarePublisher, "Publisher"},
            {ui->InstalledSoftwareVersion, "Version"},
            {ui->InstalledSoftwarePlatforms, "Platform"},
            {ui->InstalledSoftwareNotes, "Notes"},
        });
    const QColor navy(0x00, 0x00, 0x80);
    for (QLabel* text : {ui->InstalledSoftwareProductName, ui->InstalledSoftwarePublisher, ui->InstalledSoftwareVersion,
             ui->InstalledSoftwarePlatforms}) {
        setReadOnlyColour(text, navy);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The notes box is three lines high plus 12 pixels. A 16-pixel line spacing, for example,
    // gives 60.
    ui->InstalledSoftwareNotes->setMinimumHeight(3 * ui->InstalledSoftwareNotes->fontMetrics().lineSpacing() + 12);
    setHelpContext(this, 17);
    ui->splInstallDetails->setStretchFactor(0, 0);
    ui->splInstallDetails->setStretchFactor(1, 1);
    // Stretch factors 0 and 1 give all extra space to the details side. 230 and 330 are only the
    // starting sizes.
    ui->splInstallDetails->setSizes({230, 330});
    m_placement = new FormPlacement(this, QStringLiteral("Details_Installs"), false);
    m_placement->keepWidth(ui->grdInstallations);
    connect(ui->grdInstallations, &DataGrid::rowDoubleClicked, this,
        [this] { guarded([this] { grdInstallationsDblClick(); }); });
    updateCommands();
}

TfrmInstalls::~TfrmInstalls() = default;

void TfrmInstalls::savePlacement()
{
    m_placement->save();
}

void TfrmInstalls::btnNewInstallationClick()
{
    Table* machines = m_module->tblComputers;
    // With no machine there is nothing to install on, but the list is still refreshed below.
    if (machines->isActive() && !machines->isEmpty()) {
        machines->checkBrowseMode(); // what was typed into the machine is saved first
        TSoftwareInstallation installation;
        installation.ComputerID = machines->value(QStringLiteral("ID")).toInt();
        const ProductSelection chosen = SelectProducts(window());
        if (chosen.items && chosen.items->Count() > 0) {
            // One library for every product chosen, in the order of the selected list.
            const auto newInstallation = store::NewInstallation();
            for (int i = 0; i < chosen.items->Count(); ++i) {
                // The same record is reused and only ProductID changes, so three chosen products
                // mean three calls with the same machine ID.
                installation.ProductID = chosen.items->Items(i)->ID;
                newInstallation(&installation);
            }
        }
    }
    // The refresh happens even when nothing was added or the selection was cancelled.
    m_list->refresh();
    m_module->licenceFiguresChanged();
}

void TfrmInstalls::btnRemoveSoftwareClick()
{
    if (!listHasRows())
        return; // nothing to remove: nothing is asked
    confirmAndDelete(m_list, QStringLiteral("software installation"), {}, [] { return store::DeleteInstallation(); });
    m_list->refresh();
    m_module->licenceFiguresChanged();
}

void TfrmInstalls::btnServiceInstallationClick()
{
    if (listHasRows()) {
        // The installation is saved before its IDs are read, so edits to its notes are not lost.
        m_list->checkBrowseMode();
        // The item is -1 because an installation concerns a machine and a software product only;
        // the product name fills the item box.
        NewServiceLog(m_list->value(QStringLiteral("ComputerID")).toInt(), -1,
            m_list->value(QStringLiteral("ProductID")).toInt());
    }
    // The in-service list is refreshed after the dialog, whatever its result and even when no row
    // was selected.
    if (m_module->tblInService->isActive())
        m_module->tblInService->refresh();
}

void TfrmInstalls::grdInstallationsDblClick()
{
    if (!listHasRows())
        return;
    m_list->checkBrowseMode();
    ShowEditInstallationDialog(window(), m_list->value(QStringLiteral("ID")).toInt());
}
