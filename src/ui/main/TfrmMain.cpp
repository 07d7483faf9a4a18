/*
 * Main inventory window: a side bar of five entries switches hidden-tab pages for machines, spare
 * parts, software, vendors and servicing, whose grids and controls are bound to TmodMain's data
 * sources. definePages describes each page in m_pages. pgMainChange reads the current entry to
 * refresh or reopen its lists, set the New picture, retarget the record navigator and show toolbar
 * actions, after which updateCommands and tidyToolbar set enabling and separators. Most handlers
 * run their work through guarded. Embedded detail pages are made on the first visit to their tab,
 * and closeEvent settles open edits before saving placements and emitting closed.
 */
#include "ui/main/TfrmMain.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/TfrmAbout.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "ui/machines/Details_Components.h"
#include "ui/main/TfrmUpgradeNotice.h"
#include "ui/software/Details_Installs.h"
#include "ui/software/Details_Media.h"
#include "ui_TfrmMain.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TfrmMain::TfrmMain(TmodMain* module, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmMain>()), m_module(module)
{
    ui->setupUi(this);
    // The draw returns 0, 1 or 2 with equal chance. closeEvent shows the upgrade notice only on 0,
    // so on about one close in three.
    closeDraw = [] { return int(QRandomGenerator::global()->bounded(3)); };

    // m_pages must exist before FormCreate, at the end of the constructor, calls pgMainChange,
    // which indexes it through currentPage. setUpBars makes the side-bar items and the New
    // pictures that pgMainChange and setNewPicture index.
    definePages();
    setUpBars();
    bindPages();

    // A first start opens at a comfortable size where the screen allows; later starts where
    // the window was left.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(QSize(1000, 700).boundedTo(screen->availableGeometry().size() * 0.9).expandedTo(minimumSize()));
    // For the size set above, an available area of 1280x720 scales to 1152x648, so the window
    // opens at 1000x648 unless minimumSize is larger. Each list grid is then registered with the
    // placement through keepWidth.
    m_placement = new FormPlacement(this, QStringLiteral("Main"));
    for (QWidget* grid : std::initializer_list<QWidget*>{ui->grdComputer, ui->grdDueforService, ui->grdLog, ui->grdPart,
             ui->grdProduct, ui->grdVendor, ui->grdToBeChecked})
        m_placement->keepWidth(grid);

    setHelpContext(ui->pgMain, 20);
    setHelpContext(ui->tabComputers, 17);
    setHelpContext(ui->tabParts, 12);
    setHelpContext(ui->tabSoftwareRepository, 11);
    setHelpContext(ui->tabVendors, 13);
    setHelpContext(ui->tabServicing, 14);

    // When code switches the page itself, it blocks this signal and calls pgMainChange directly,
    // so the page set-up never runs twice.
    connect(ui->pgMain, &QTabWidget::currentChanged, this, [this] { guarded([this] { pgMainChange(); }); });
    connect(ui->pgComputerDetails, &QTabWidget::currentChanged, this,
        [this] { guarded([this] { pgComputerDetailsChange(); }); });
    connect(ui->pgSoftwareDetails, &QTabWidget::currentChanged, this,
        [this] { guarded([this] { pgSoftwareDetailsChange(); }); });
    // The side bar follows the mouse and the keyboard alike.
    connect(ui->dxSideBar1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // currentItemChanged passes a null item when the selection is cleared, and there is no
        // page to open for that.
        if (item)
            guarded([this, item] { dxSideBar1ItemClick(item); });
    });
    // The filter passes the Servicing page's resize events to tabServicingResize through
    // eventFilter.
    ui->tabServicing->installEventFilter(this);

    // Runs last, once every page, bar and binding is in place.
    guarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() = default;

// Builds the side bar, the toolbar icons and the New menu, and connects every toolbar action to
// its handler.
void TfrmMain::setUpBars()
{
    // The side bar: one group of large icons, each opening the page of its tag.
    const std::pair<const char*, Glyph> items[] = {{"Machines", Glyph::Machine}, {"Spare Parts", Glyph::Part},
        {"Software", Glyph::Software}, {"Vendors", Glyph::Vendor}, {"Servicing", Glyph::Servicing}};
    QListWidget* side = ui->dxSideBar1;
    side->setViewMode(QListView::IconMode);
    side->setFlow(QListView::TopToBottom);
    side->setMovement(QListView::Static);
    side->setWrapping(false);
    side->setIconSize(QSize(32, 32));
    side->setGridSize(QSize(88, 62));
    side->setSpacing(2);
    side->setFrameShape(QFrame::NoFrame);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tag equals both the item's row and the pgMain page index. dxSideBar1ItemClick reads it
    // back to choose the page.
    for (int tag = 0; tag < int(std::size(items)); ++tag) {
        auto* item = new QListWidgetItem(glyphIcon(items[tag].second), QLatin1String(items[tag].first), side);
        item->setToolTip(item->text());
        item->setData(Qt::UserRole, tag);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    QFont groupFont = ui->labSideBarGroup->font();
    groupFont.setBold(true);
    ui->labSideBarGroup->setFont(groupFont);
    // With its tabs hidden, pgMain can be changed only through the side bar. FormShow tests this
    // hidden bar to skip pgMain.
    ui->pgMain->tabBar()->hide();

    // The pictures the "New" button takes, by page: machine, part, software, template, vendor, service log.
    m_newPictures = {glyphIcon(Glyph::Machine, true), glyphIcon(Glyph::Part, true), glyphIcon(Glyph::Software, true),
        glyphIcon(Glyph::Template), glyphIcon(Glyph::Vendor, true), glyphIcon(Glyph::ServiceLog, true)};
    // Positions 0 to 5 are the newPicture values named in m_pages. No page uses position 3, the
    // template picture; only Choose Template shows it.
    ui->btnNewComputer->setIcon(m_newPictures[0]);
    ui->btnNewPart->setIcon(m_newPictures[1]);
    ui->btnNewProduct->setIcon(m_newPictures[2]);
    ui->dxBarButtonChooseTemplate->setIcon(m_newPictures[3]);
    ui->btnNewVendor->setIcon(m_newPictures[4]);
    const std::pair<QAction*, Glyph> icons[] = {
        {ui->dxBarButtonPrint, Glyph::Print},
        {ui->dxBarButtonPreview, Glyph::Preview},
        {ui->dxBarButtonFind, Glyph::Find},
        {ui->dxBarButtonService, Glyph::Service},
        {ui->btnMovePart, Glyph::Install},
        {ui->btnServiceComplete, Glyph::Complete},
        {ui->dxBarButtonDelete, Glyph::Delete},
        {ui->dxBarDBNavFirst, Glyph::First},
        {ui->dxBarDBNavPrior, Glyph::Prior},
        {ui->dxBarDBNavNext, Glyph::Next},
        {ui->dxBarDBNavLast, Glyph::Last},
        {ui->dxBarDBNavPost, Glyph::Post},
        {ui->dxBarDBNavCancel, Glyph::Cancel},
        {ui->dxBarBDBNavRefresh, Glyph::Refresh},
    };
    for (const auto& [action, glyph] : icons)
        action->setIcon(glyphIcon(glyph));
    ui->btnEmailVendor->setIcon(glyphIcon(Glyph::Email));

    // "New": the button creates the page's kind of record; its arrow offers every kind.
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("mnuNewButton"));
    newMenu->addAction(ui->dxBarButtonChooseTemplate);
    newMenu->addSeparator();
    newMenu->addActions({ui->btnNewComputer, ui->btnNewPart, ui->btnNewProduct, ui->btnNewVendor});
    ui->dxBarButtonNew->setMenu(newMenu);
    // MenuButtonPopup makes a click on the button run dxBarButtonNew while its arrow opens the
    // menu. updateCommands switches this per page.
    if (auto* button = qobject_cast<QToolButton*>(ui->Standard->widgetForAction(ui->dxBarButtonNew)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ui->Standard->setIconSize(QSize(22, 22));
    ui->Standard->setContextMenuPolicy(Qt::PreventContextMenu);
    setContextMenuPolicy(Qt::NoContextMenu); // the bar layout is fixed

    const std::pair<QAction*, void (TfrmMain::*)()> commands[] = {
        {ui->dxBarButtonNew, &TfrmMain::dxBarButtonNewClick},
        {ui->dxBarButtonDelete, &TfrmMain::dxBarButtonDeleteClick},
        {ui->dxBarButtonService, &TfrmMain::dxBarButtonServiceClick},
        {ui->dxBarButtonFind, &TfrmMain::dxBarButtonFindClick},
        {ui->btnNewComputer, &TfrmMain::btnNewComputerClick},
        {ui->btnNewPart, &TfrmMain::btnNewPartClick},
        {ui->btnNewProduct, &TfrmMain::btnNewProductClick},
        {ui->btnNewVendor, &TfrmMain::btnNewVendorClick},
        {ui->btnMovePart, &TfrmMain::btnMovePartClick},
        {ui->btnServiceComplete, &TfrmMain::btnServiceCompleteClick},
        {ui->dxBarButtonPrint, &TfrmMain::dxBarButtonPrintClick},
        {ui->dxBarButtonPreview, &TfrmMain::dxBarButtonPreviewClick},
        {ui->actReportLoom, &TfrmMain::Reportry1Click},
        {ui->RepairDatabases1, &TfrmMain::RepairDatabases1Click},
    };
    // handler is copied into the lambda by an init-capture, because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });
    connect(ui->btnEmailVendor, &QToolButton::clicked, this, [this] { guarded([this] { EmailVendor(); }); });
    const std::pair<DataGrid*, void (TfrmMain::*)()> doubleClicks[] = {
        {ui->grdComputer, &TfrmMain::EditComputer},
        {ui->grdPart, &TfrmMain::EditPart},
        {ui->grdProduct, &TfrmMain::EditProduct},
        {ui->grdVendor, &TfrmMain::EditVendor},
        {ui->grdLog, &TfrmMain::EditService},
    };
    // A double click on a row of a grid runs the matching Edit command on that grid's current
    // record.
    for (const auto& [grid, handler] : doubleClicks)
        connect(grid, &DataGrid::rowDoubleClicked, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });

    connect(ui->actExit, &QAction::triggered, this, [this] { guarded([this] { ExitQuarrin(); }); });
    setUpTemplateCommands();
    connect(ui->actAbout, &QAction::triggered, this, [this] { guarded([this] { ShowAbout(); }); });
    connect(ui->actExport, &QAction::triggered, this, [this] { guarded([this] { ExportToExcel(); }); });
    connect(
        ui->dxBarButtonTalvork, &QAction::triggered, this, [this] { guarded([this] { dxBarButtonTalvorkClick(); }); });
    connect(ui->Contents1, &QAction::triggered, this, [this] { guarded([this] { Contents1Click(); }); });
    connect(
        ui->dxBarBDBNavRefresh, &QAction::triggered, this, [this] { guarded([this] { dxBarBDBNavRefreshClick(); }); });
    // These moves act on whatever dataset the navigator follows. setNavigatorSource retargets them
    // when the page changes, and they do nothing while there is no source.
    const std::pair<QAction*, void (Dataset::*)()> moves[] = {
        {ui->dxBarDBNavFirst, &Dataset::first},
        {ui->dxBarDBNavPrior, &Dataset::prior},
        {ui->dxBarDBNavNext, &Dataset::next},
        {ui->dxBarDBNavLast, &Dataset::last},
        {ui->dxBarDBNavPost, &Dataset::post},
        {ui->dxBarDBNavCancel, &Dataset::cancel},
    };
    for (const auto& [action, method] : moves)
        connect(action, &QAction::triggered, this, [this, method = method] {
            guarded([&] {
                if (Dataset* d = m_navigatorSource ? m_navigatorSource->dataset() : nullptr)
                    (d->*method)();
            });
        });
}

// Binds every page's grid and detail controls to the module's data sources, and sets the list
// widths and splitter shares.
void TfrmMain::bindPages()
{
    TmodMain* m = m_module;
    // Read-only service fields are coloured: the reference in maroon, every other read-only field
    // in navy.
    const QColor maroon(0x80, 0x00, 0x00);
    const QColor navy(0x00, 0x00, 0x80);

    // Each column entry names a field, then its heading, then optionally a width.
    ui->grdComputer->setSource(m->srcComputers, {{QStringLiteral("Name"), QStringLiteral("Machine")}});
    bindControls(m->srcComputers,
        {
            {ui->ComputerName, "Name"},
            {ui->ComputerDescription, "Description"},
            {ui->ComputerSerialNumber, "Serial Number"},
            {ui->ComputerLocation, "Location"},
            {ui->ComputerUser, "Desk/User"},
            {ui->ComputerVendor, "VendorID"},
            {ui->ComputerMake, "Make"},
            {ui->ComputerModel, "Model"},
            {ui->ComputerPurchaseDate, "Purchase Date"},
            {ui->ComputerWarrantyDetails, "Warranty Details"},
            {ui->ComputerNextService, "Next Service"},
            {ui->ComputerStatus, "Status"},
            {ui->ComputerNotes, "Notes"},
        });

    ui->grdPart->setSource(m->srcParts, {{QStringLiteral("Description"), QStringLiteral("Part")}});
    bindControls(m->srcParts,
        {
            {ui->PartDescription, "Description"},
            {ui->PartMake, "Make"},
            {ui->PartModel, "Model"},
            {ui->PartSerialNumber, "Serial Number"},
            {ui->PartPurchaseDate, "Purchase Date"},
            {ui->PartWarrantyDetails, "Warranty Details"},
            {ui->PartVendor, "VendorID"},
            {ui->PartNotes, "Notes"},
        });

    // Beside each product, its licences: owned (on its media), installations, and to spare.
    const auto shortOf = [](const QString& text) { return text.toInt() < 0; };
    // For example, a Spare text of "-3" is shown as short, with the hint "Installed 3 more time(s)
    // than licensed".
    const auto shortHint = [](const QString& text) {
        return QStringLiteral("Installed %1 more time(s) than licensed").arg(-text.toInt());
    };
    // The figures get room for seven digits and their headings; the platform for "Windows".
    const int figures = qMax(ui->grdProduct->fontMetrics().horizontalAdvance(QStringLiteral("0000000")),
                            ui->grdProduct->fontMetrics().horizontalAdvance(QStringLiteral("Installed")))
        + 14;
    const int platform = ui->grdProduct->fontMetrics().horizontalAdvance(QStringLiteral("Windows")) + 14;
    // The three figure columns share one width: the wider of seven zeros and "Installed", plus 14
    // pixels. Platform is at least 55 pixels wide.
    ui->grdProduct->setSource(m->srcProducts,
        {{QStringLiteral("ProductName"), QStringLiteral("Product"), 122},
            {QStringLiteral("Version"), QStringLiteral("Version"), 70},
            {QStringLiteral("Platform"), QStringLiteral("Platform"), qMax(55, platform)},
            {QStringLiteral("LicencesOwned"), QStringLiteral("Licences"), figures, true},
            {QStringLiteral("Installations"), QStringLiteral("Installed"), figures, true},
            {QStringLiteral("LicencesSpare"), QStringLiteral("Spare"), figures, true, shortOf, shortHint}});
    // The list can be narrowed to the products short of licences.
    auto* shortOnly = new QCheckBox(QStringLiteral("Only products short of licences"));
    shortOnly->setObjectName(QStringLiteral("chkShortOfLicences"));
    shortOnly->setToolTip(QStringLiteral("List only the products installed on more machines than their media "
                                         "have licences for"));
    // Adding grdProduct to this layout takes it out of the splitter, so the wrapper inserted at
    // index 0 stands where the list was. The splitter settings below then size the wrapper.
    auto* productList = new QWidget;
    auto* productLayout = new QVBoxLayout(productList);
    productLayout->setContentsMargins(0, 0, 0, 0);
    productLayout->setSpacing(2);
    ui->splSoftware->insertWidget(0, productList);
    productLayout->addWidget(shortOnly);
    productLayout->addWidget(ui->grdProduct);
    // The module narrows the product list itself; the grid only shows what its source then holds.
    connect(shortOnly, &QCheckBox::toggled, this,
        [this](bool only) { guarded([this, only] { m_module->setShortOfLicencesOnly(only); }); });
    bindControls(m->srcProducts,
        {
            {ui->SoftwareName, "ProductName"},
            {ui->SoftwarePublisher, "Publisher"},
            {ui->SoftwareVersion, "Version"},
            {ui->SoftwarePlatforms, "Platform"},
            {ui->SoftwareNotes, "Notes"},
        });

    ui->grdVendor->setSource(m->srcVendors, {{QStringLiteral("Organisation"), QStringLiteral("Vendor")}});
    bindControls(m->srcVendors,
        {
            {ui->VendorOrganisation, "Organisation"},
            {ui->VendorContact, "Contact"},
            {ui->VendorPhone, "Phone"},
            {ui->VendorFax, "Fax"},
            {ui->VendorEmail, "E-mail"},
            {ui->VendorPostalAddress, "Postal Address"},
            {ui->VendorPhysicalAddress, "Physical Address"},
            {ui->VendorNotes, "Notes"},
        });

    ui->grdLog->setSource(m->srcService,
        {{QStringLiteral("ComputerName"), QStringLiteral("Computer"), 120},
            {QStringLiteral("ItemDescription"), QStringLiteral("Item")}});
    // The service log shows vendor fields from its own query columns, such as VendorOrganisation
    // and VendorPhone, rather than through a vendor box.
    const std::pair<QWidget*, const char*> service[] = {
        {ui->ServiceReference, "ID"},
        {ui->ServiceTechnician, "Technician"},
        {ui->ServiceVendor, "VendorOrganisation"},
        {ui->ServiceContact, "VendorContact"},
        {ui->ServicePhone, "VendorPhone"},
        {ui->ServiceFax, "VendorFax"},
        {ui->ServiceEmail, "VendorEmail"},
        {ui->ServiceDate, "Service Date"},
        {ui->ServiceDetails, "Details"},
    };
    for (const auto& [control, field] : service) {
        // A double click on any detail of the log opens it for editing.
        QWidget* target = control == ui->ServiceDetails ? ui->ServiceDetails->viewport() : control;
        // A QPlainTextEdit receives its mouse events on its viewport, so the filter goes there.
        // m_serviceTexts holds every watched widget for the double-click test in eventFilter.
        target->installEventFilter(this);
        m_serviceTexts.push_back(target);
        bindControl(m->srcService, control, QLatin1String(field));
        // ServiceDetails is the only service control left uncoloured.
        if (control != ui->ServiceDetails)
            setReadOnlyColour(control, control == ui->ServiceReference ? maroon : navy);
    }
    // The due and to-be-checked lists show only a machine name, so they have no header.
    ui->grdDueforService->setSource(m->srcServiceDue, {{QStringLiteral("Name"), QStringLiteral("Name")}});
    ui->grdDueforService->setHeaderHidden(true);
    ui->grdToBeChecked->setSource(m->srcServiceCheck, {{QStringLiteral("Name"), QStringLiteral("Name")}});
    ui->grdToBeChecked->setHeaderHidden(true);

    for (VendorBox* box : {ui->ComputerVendor, ui->PartVendor})
        box->setSource(m->tblVendorList);

    // Notes stay a few lines high however small the window: the details scroll instead.
    for (QPlainTextEdit* memo :
        {ui->ComputerNotes, ui->PartNotes, ui->SoftwareNotes, ui->VendorNotes, ui->ServiceDetails})
        memo->setMinimumHeight(4 * memo->fontMetrics().lineSpacing() + 12);

    // Lists keep their width when the window grows; the details take the rest.
    const std::pair<QSplitter*, int> splitters[] = {
        {ui->splComputers, 185}, {ui->splParts, 185}, {ui->splSoftware, 480}, {ui->splVendors, 185}, {ui->splLog, 240}};
    // Stretch factor 0 keeps the list pane at its size when the window grows, while factor 1 gives
    // all the growth to the details pane.
    for (const auto& [splitter, width] : splitters) {
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({width, 640});
    }
    // The software list is wide with its figures; in a small window the details keep room to be read.
    ui->pgSoftwareDetails->setMinimumWidth(240);
    // The open service logs and the two lists below share a growing window alike.
    ui->splServicing->setStretchFactor(0, 1);
    ui->splServicing->setStretchFactor(1, 1);
    ui->splServicing->setSizes({257, 200});
}

// pgMainChange sets the bars, navigator and commands for whichever page is current at start.
void TfrmMain::FormCreate()
{
    // The window owns no datasets of its own: its lists are the data module's.
    pgMainChange();
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown keeps FormShow to the first show only; later shows, such as after a restore, skip
    // it.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

// Visits the tabs of each tab widget so their pages are created, returns each widget to its first
// tab, and reports when the inventory lives on a network share.
void TfrmMain::FormShow()
{
    // Visit every visible tab once (creating the embedded pages), ending where each started.
    for (QTabWidget* tabs : {ui->pgMain, ui->pgComputerDetails, ui->pgSoftwareDetails}) {
        if (!tabs->tabBar()->isVisible() && tabs == ui->pgMain)
            continue; // its tabs are hidden
        const int count = tabs->count();
        // count steps of +1 modulo count bring the index back to where it began. With three tabs,
        // starting at 0, the visits are 1, 2, 0.
        for (int step = 0; step < count; ++step)
            tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
    }
    for (QTabWidget* tabs : {ui->pgMain, ui->pgComputerDetails, ui->pgSoftwareDetails}) {
        // The signals are blocked so that the return to tab 0 does not run the page-change
        // handlers a second time.
        const QSignalBlocker blocker(tabs);
        tabs->setCurrentIndex(0);
    }
    // This does signal the side bar, but dxSideBar1ItemClick returns at once because the tag
    // already equals the current page.
    ui->dxSideBar1->setCurrentRow(ui->pgMain->currentIndex());
    if (isOnNetworkFileSystem(InventoryDirectory()))
        statusBar()->showMessage(QStringLiteral("The inventory is on a network share: changes are saved in the "
                                                "slower, share-safe way. Keep the share on a reliable network."));
}

void TfrmMain::dxSideBar1ItemClick(QListWidgetItem* item)
{
    const int tag = item->data(Qt::UserRole).toInt();
    // A click on the page already shown does nothing, so its lists are not re-read.
    if (tag == ui->pgMain->currentIndex())
        return;
    // Blocking pgMain stops its currentChanged from running pgMainChange. It is then called once,
    // explicitly.
    const QSignalBlocker blocker(ui->pgMain);
    ui->pgMain->setCurrentIndex(tag);
    pgMainChange();
}

// index must lie from 0 to 5, the positions filled into m_newPictures in setUpBars.
void TfrmMain::setNewPicture(int index)
{
    m_newPicture = index;
    ui->dxBarButtonNew->setIcon(m_newPictures[std::size_t(index)]);
}

namespace {

// Lists are re-read only where they could be opened: a list that could not be read stays
// empty, and its commands are unavailable, rather than failing again at every page change.
void refreshIfOpen(Dataset* dataset)
{
    if (dataset->isActive())
        dataset->refresh();
}

// Closing and opening runs the list's query again from scratch, unlike refresh.
void reopenIfOpen(Dataset* dataset)
{
    if (dataset->isActive()) {
        dataset->close();
        dataset->open();
    }
}

} // namespace

void TfrmMain::definePages()
{
    // The five pages, by their place in the side bar. Adding a page is adding an entry here.
    TmodMain* m = m_module;
    using Shown = PageSpec::Shown;
    // Each entry gives: the navigator source; the New picture index; the lists shown on the page;
    // the lists refreshed and the lists reopened when the page is entered; the shown-action flags;
    // and the New, Delete, service and Find commands. Missing commands are null.
    m_pages = {
        {m->srcComputers, 0, {m->tblComputers, m->tblComponents, m->tblInstallations}, {m->tblComputers}, {},
            Shown::ChooseTemplate | Shown::Service | Shown::NewButton | Shown::Print, &TfrmMain::btnNewComputerClick,
            &TfrmMain::btnDeleteComputerClick, &TfrmMain::ServiceComputer},
        // Parts installed or created elsewhere leave or join the list: it is read afresh.
        {m->srcParts, 1, {m->qryParts}, {}, {m->qryParts},
            Shown::ChooseTemplate | Shown::Service | Shown::NewButton | Shown::Print | Shown::MovePart,
            &TfrmMain::btnNewPartClick, &TfrmMain::btnDeletePartClick, &TfrmMain::ServiceSparePart},
        {m->srcProducts, 2, {m->tblProducts, m->tblMedia}, {m->tblProducts}, {},
            Shown::Service | Shown::NewButton | Shown::Print, &TfrmMain::btnNewProductClick,
            &TfrmMain::btnDeleteProductClick, &TfrmMain::ServiceSoftwareProduct},
        {m->srcVendors, 4, {m->tblVendors, m->tblVendorList}, {m->tblVendors}, {}, Shown::NewButton | Shown::Print,
            &TfrmMain::btnNewVendorClick, &TfrmMain::btnDeletevendorClick},
        // "Choose Template..." stays as the previous page left it; "Find" opens the service history.
        {m->srcService, 5, {m->tblInService}, {m->tblInService}, {m->qryServiceCheck, m->qryServiceDue},
            Shown::ServiceComplete | Shown::KeepChooseTemplate, nullptr, &TfrmMain::btnDeleteServicingClick, nullptr,
            &TfrmMain::startServiceProgram},
    };
}

const TfrmMain::PageSpec& TfrmMain::currentPage() const
{
    // The index is clamped into m_pages. A pgMain with no current tab gives -1, which maps to page
    // 0.
    return m_pages[std::size_t(std::clamp(ui->pgMain->currentIndex(), 0, int(m_pages.size()) - 1))];
}

void TfrmMain::pgMainChange()
{
    {
        // Blocking the side bar stops the row change from calling dxSideBar1ItemClick back.
        const QSignalBlocker blocker(ui->dxSideBar1);
        ui->dxSideBar1->setCurrentRow(ui->pgMain->currentIndex());
    }
    const PageSpec& page = currentPage();
    // The refreshed lists keep their rows and re-read them; the reopened ones are queried afresh.
    // Neither touches a list that is closed.
    for (Dataset* d : page.refreshed)
        refreshIfOpen(d);
    for (Dataset* d : page.reopened)
        reopenIfOpen(d);
    setNewPicture(page.newPicture);
    setNavigatorSource(page.navigator);
    using Shown = PageSpec::Shown;
    // With KeepChooseTemplate, as on Servicing, Choose Template keeps the visibility the previous
    // page gave it.
    if (!(page.shown & Shown::KeepChooseTemplate))
        ui->dxBarButtonChooseTemplate->setVisible(page.shown & Shown::ChooseTemplate);
    ui->dxBarButtonService->setVisible(page.shown & Shown::Service);
    ui->dxBarButtonNew->setVisible(page.shown & Shown::NewButton);
    ui->dxBarButtonPrint->setVisible(page.shown & Shown::Print);
    ui->dxBarButtonPreview->setVisible(page.shown & Shown::Print);
    ui->btnMovePart->setVisible(page.shown & Shown::MovePart);
    ui->btnServiceComplete->setVisible(page.shown & Shown::ServiceComplete);
    // Enabling follows visibility, so that tidyToolbar sees the final set of visible actions.
    updateCommands();
    tidyToolbar();
}

void TfrmMain::updateCommands()
{
    // "New" and "Delete" act where their page's command exists and its list could be read;
    // where the page has no new-record command of its own, "New" opens its menu of kinds.
    const PageSpec& page = currentPage();
    // Delete and the service and move commands need the page's list to be open. A list that failed
    // to open disables them.
    const bool listOpen = page.navigator->dataset() && page.navigator->dataset()->isActive();
    const bool vendorList = m_module->tblVendors->isActive();
    ui->btnNewVendor->setEnabled(vendorList);
    ui->dxBarButtonNew->setEnabled(vendorList);
    // A page with no newCommand gets InstantPopup, so a click on New opens the menu of kinds
    // instead of running an action.
    if (auto* button = qobject_cast<QToolButton*>(ui->Standard->widgetForAction(ui->dxBarButtonNew)))
        button->setPopupMode(page.newCommand ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    ui->dxBarButtonDelete->setEnabled(page.deleteCommand && listOpen);
    ui->dxBarButtonService->setEnabled(listOpen);
    ui->btnMovePart->setEnabled(listOpen);
    ui->btnServiceComplete->setEnabled(listOpen);
    // "Find" opens the find window, and on the Servicing page the service history.
    ui->dxBarButtonFind->setEnabled(page.findCommand != nullptr || !m_frmSearch.isNull());
    ui->dxBarButtonFind->setStatusTip(page.findCommand ? QStringLiteral("Open the service history of every service log")
                                                       : QStringLiteral("Find a record by the value of one of its fields"));
}

void TfrmMain::tidyToolbar()
{
    // A separator shows only between two groups that each have a visible button.
    const QList<QAction*> actions = ui->Standard->actions();
    bool seenVisible = false;
    QAction* pending = nullptr;
    // For example, visible A, separator 1, hidden B, separator 2, visible C: separator 1 becomes
    // pending, separator 2 replaces it, and C shows only separator 2. Leading and trailing
    // separators stay hidden.
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            action->setVisible(false);
            if (seenVisible)
                pending = action;
            continue;
        }
        if (!action->isVisible())
            continue;
        if (pending)
            pending->setVisible(true);
        pending = nullptr;
        seenVisible = true;
    }
}

void TfrmMain::pgComputerDetailsChange()
{
    // "Hardware Components" (1) and "Installed Software" (2) host embedded pages, each
    // made the first time its tab is shown; "Details" needs nothing.
    if (ui->pgComputerDetails->currentIndex() == 1 && !m_frmComponents) {
        // The tab is the embedded page's parent, and the host layout on that tab places it.
        m_frmComponents = new TfrmComponents(m_module, ui->tabComponents);
        ui->layComponentsHost->addWidget(m_frmComponents);
        m_frmComponents->show();
    }
    if (ui->pgComputerDetails->currentIndex() == 2 && !m_frmInstalls) {
        m_frmInstalls = new TfrmInstalls(m_module, ui->tabSoftwareDetails);
        ui->laySoftwareHost->addWidget(m_frmInstalls);
        m_frmInstalls->show();
    }
}

void TfrmMain::pgSoftwareDetailsChange()
{
    // "Media" (1) hosts an embedded page, made the first time its tab is shown.
    if (ui->pgSoftwareDetails->currentIndex() == 1 && !m_frmMedia) {
        m_frmMedia = new TfrmMedia(m_module, ui->tabMediaDetails);
        ui->layMediaHost->addWidget(m_frmMedia);
        m_frmMedia->show();
    }
}

void TfrmMain::setNavigatorSource(DataSource* source)
{
    // Staying on the same source keeps its connections as they are.
    if (m_navigatorSource == source)
        return;
    // Removes every connection from the old dataset to this window, not only the three made below.
    if (m_navigatorSource && m_navigatorSource->dataset())
        disconnect(m_navigatorSource->dataset(), nullptr, this, nullptr);
    m_navigatorSource = source;
    if (Dataset* d = source ? source->dataset() : nullptr) {
        connect(d, &Dataset::currentChanged, this, &TfrmMain::updateNavigator);
        connect(d, &Dataset::stateChanged, this, &TfrmMain::updateNavigator);
        connect(d, &Dataset::rowsReset, this, &TfrmMain::updateNavigator);
    }
    // Sets the navigator buttons at once for the new source, without waiting for its first signal.
    updateNavigator();
}

void TfrmMain::updateNavigator()
{
    Dataset* d = m_navigatorSource ? m_navigatorSource->dataset() : nullptr;
    bool active = d && d->isActive();
    int count = 0;
    try {
        // Counting rows may throw on a list that cannot be read. The navigator then treats the
        // list as closed.
        count = active ? d->rowCount() : 0;
    } catch (const std::exception&) {
        active = false; // a list that cannot be read offers no moves
    }
    const int row = active ? d->currentRow() : -1;
    const bool editing = active && d->isEditing();
    ui->dxBarDBNavFirst->setEnabled(active && row > 0);
    ui->dxBarDBNavPrior->setEnabled(active && row > 0);
    // Next and Last need a row after the current one. With 5 rows and the current row 4, 4 < 4
    // fails, so both are disabled; with no current row (-1) they are disabled too.
    ui->dxBarDBNavNext->setEnabled(active && row >= 0 && row < count - 1);
    ui->dxBarDBNavLast->setEnabled(active && row >= 0 && row < count - 1);
    ui->dxBarDBNavPost->setEnabled(editing);
    ui->dxBarDBNavCancel->setEnabled(editing);
    ui->dxBarBDBNavRefresh->setEnabled(active);
}

void TfrmMain::dxBarBDBNavRefreshClick()
{
    Dataset* d = m_navigatorSource ? m_navigatorSource->dataset() : nullptr;
    if (!d)
        return;
    // The navigator's list is re-read in the way its page prescribes.
    reread(d);
}

void TfrmMain::reread(Dataset* list)
{
    // A list that some page reopens is reopened here too; any other list is refreshed. Unlike
    // refreshIfOpen, this does not check that the list is open.
    for (const PageSpec& page : m_pages)
        if (std::find(page.reopened.begin(), page.reopened.end(), list) != page.reopened.end()) {
            list->close();
            list->open();
            return;
        }
    list->refresh();
}

// Runs a command that may add a record to list, re-reads the list, and moves to the new record
// when the table's largest key grew.
void TfrmMain::addAndShow(Dataset* list, const std::function<void()>& command)
{
    // The newest key of the table: a record added gets a larger one.
    const auto newestKey = [list]() -> qint64 {
        const schema::TableDef* table = list->table();
        if (!table)
            return 0;
        // The maximum key is read straight from the table through the shared connection. An empty
        // table's NULL converts to 0.
        const QVariantList keys = Connection::shared(InventoryDirectory())
                                      .column(QStringLiteral("SELECT max(%1) FROM %2")
                                                  .arg(schema::quoted(QLatin1String(table->keyField().name)),
                                                      schema::quoted(table->name())));
        return keys.isEmpty() ? 0 : keys.front().toLongLong();
    };
    const qint64 before = newestKey();
    try {
        command();
    } catch (...) {
        reread(list);
        throw;
    }
    reread(list);
    // With a largest key of 41 before and 42 after, the list moves to key 42. When nothing was
    // added, the keys are equal and the current row stays.
    if (const qint64 added = newestKey(); added > before && list->isActive())
        list->locate(QLatin1String(list->table()->keyField().name), added);
}

void TfrmMain::tabServicingResize()
{
    // Half the page for "Due for servicing", halves rounded to the even neighbour.
    const int half = int(std::nearbyint(ui->tabServicing->contentsRect().width() / 2.0));
    ui->GroupDueForService->setFixedWidth(half);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->tabServicing && event->type() == QEvent::Resize)
        guarded([this] { tabServicingResize(); });
    // A double click on any watched service detail opens the current log. Returning true keeps the
    // click from reaching the control.
    if (event->type() == QEvent::MouseButtonDblClick
        && std::find(m_serviceTexts.begin(), m_serviceTexts.end(), watched) != m_serviceTexts.end()) {
        guarded([this] { EditService(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Before the window closes, every module dataset still editing is saved, or, on failure, discarded
// or kept with the close refused. Then the placements are saved and closed is emitted.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    // An edit still open in the detail controls is saved rather than lost. One that cannot
    // be saved is shown on its page, and the user chooses to discard it or go back to it.
    for (Dataset* d : m_module->datasets()) {
        if (!d->isEditing())
            continue;
        try {
            // checkBrowseMode leaves edit mode, saving the edit. A failure to save throws, and
            // this loop catches it.
            d->checkBrowseMode();
        } catch (const std::exception&) {
            if (m_ending) { // nobody is there to answer: what cannot be saved is dropped
                d->cancel();
                continue;
            }
            const QString problem = exceptionMessage(std::current_exception());
            const QString record = d->currentRecordName();
            // showPageOf also switches the window to that page, so the user sees the failing
            // record while being asked.
            const QString page = showPageOf(d);
            const QString question =
                QStringLiteral("The changes to %1 on the %2 page cannot be saved:\n\n%3\n\nClick OK to discard "
                               "these changes and close, or Cancel to go back to them.")
                    .arg(record, page, problem);
            // A result of 2 is the Cancel answer: the close is refused and the edit stays open.
            // The datasets not yet checked stay untouched.
            if (ShowNotice(question, true) == 2) {
                event->ignore();
                return;
            }
            d->cancel();
        }
    }
    // The upgrade notice is shown neither on a termination close nor on the draw's nonzero
    // results.
    if (!m_ending && closeDraw() == 0) {
        TfrmUpgradeNotice notice(this);
        notice.exec();
    }
    // The main window's placement, then each embedded page that was made, saves its layout. Pages
    // never visited have none to save.
    m_placement->save();
    if (m_frmComponents)
        m_frmComponents->savePlacement();
    if (m_frmInstalls)
        m_frmInstalls->savePlacement();
    if (m_frmMedia)
        m_frmMedia->savePlacement();
    event->accept();
    Q_EMIT closed();
}

QString TfrmMain::showPageOf(Dataset* dataset)
{
    // The page is the last one whose lists contain the dataset. A dataset on no page's list falls
    // back to page 0.
    int page = 0;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (std::find(m_pages[i].lists.begin(), m_pages[i].lists.end(), dataset) != m_pages[i].lists.end())
            page = int(i);
    if (ui->pgMain->currentIndex() != page) {
        const QSignalBlocker blocker(ui->pgMain);
        ui->pgMain->setCurrentIndex(page);
        guarded([this] { pgMainChange(); });
    }
    // The side-bar item at the page's index carries the page's name, as the items are made in page
    // order.
    return ui->dxSideBar1->item(page)->text();
}

void TfrmMain::ShowAbout()
{
    ::ShowAbout(this);
}

void TfrmMain::Contents1Click()
{
    ShowHelpContext(130);
}

// m_ending makes closeEvent drop edits that cannot be saved and skip the upgrade notice, since
// nobody is there to answer.
void TfrmMain::closeForTermination()
{
    m_ending = true;
    close();
}

void TfrmMain::ExitQuarrin()
{
    // An ordinary close, which runs every check in closeEvent and may be refused by the user.
    close();
}
