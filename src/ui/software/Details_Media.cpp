/*
 * A details page over the module's media table that follows the current software product, showing
 * each medium's serial number, licence count, vendor and notes beside a grid. Its commands add
 * media to the current product, delete the selected medium, and open the media editor on a
 * double-click. Adding and deleting refresh the list afterwards, and each command that acts tells
 * the module that licence figures changed.
 */
#include "ui/software/Details_Media.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "data/TmodMain.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/software/QN_Dlg_EditMedia.h"
#include "ui/software/QN_Dlg_NewMedia.h"
#include "ui_Details_Media.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolBar>

TfrmMedia::TfrmMedia(TmodMain* module, QWidget* parent)
    : DetailsPage(module->tblMedia, QStringLiteral("Media"), parent), ui(std::make_unique<Ui::TfrmMedia>()),
      m_module(module)
{
    ui->setupUi(this);
    ui->layPage->insertWidget(0, toolbar());
    toolbar()->addAction(addCommand("btnNewMedia", QStringLiteral("New"), glyphIcon(Glyph::Software, true),
        [this] { btnNewMediaClick(); }, Needs::Nothing));
    toolbar()->addSeparator();
    toolbar()->addAction(addCommand(
        "btnDeleteMedia", QStringLiteral("Delete Media"), glyphIcon(Glyph::Delete), [this] { btnDeleteMediaClick(); }));
    addNavigator();
    followDataset(module->tblProducts);

    TmodMain* m = m_module;
    ui->grdMedia->setSource(m->srcMedia,
        {{QStringLiteral("Media"), QStringLiteral("Media"), 140}, {QStringLiteral("SerialNo"), QStringLiteral("Serial No.")}});
    // The lower bound is 1, so the spin box never shows zero or fewer licences.
    ui->MediaLisences->setRange(1, std::numeric_limits<int>::max());
    bindControls(m->srcMedia,
        {
            {ui->MediaMedia, "Media"},
            {ui->MediaSN, "SerialNo"},
            {ui->MediaLisences, "Licenses"},
            {ui->MediaVendor, "VendorID"},
            {ui->MediaNotes, "Notes"},
        });
    // Vendor choices come from the module's shared vendor list rather than a table of this page.
    ui->MediaVendor->setSource(m->tblVendorList);
    ui->MediaNotes->setMinimumHeight(3 * ui->MediaNotes->fontMetrics().lineSpacing() + 12);
    // Help topic 11 is set on these three controls alone, not on the whole page.
    for (QWidget* control : {static_cast<QWidget*>(ui->MediaSN), static_cast<QWidget*>(ui->MediaLisences),
             static_cast<QWidget*>(ui->MediaNotes)})
        setHelpContext(control, 11);
    ui->splMediaDetails->setStretchFactor(0, 0);
    ui->splMediaDetails->setStretchFactor(1, 1);
    ui->splMediaDetails->setSizes({120, 240});
    m_placement = new FormPlacement(this, QStringLiteral("Details_Media"), false);
    // The grid's height is kept with the placement, where the installations page keeps its list's
    // width.
    m_placement->keepHeight(ui->grdMedia);
    connect(ui->grdMedia, &DataGrid::rowDoubleClicked, this, [this] { guarded([this] { grdMediaDblClick(); }); });
    updateCommands();
}

TfrmMedia::~TfrmMedia() = default;

void TfrmMedia::savePlacement()
{
    m_placement->save();
}

void TfrmMedia::btnNewMediaClick()
{
    Table* products = m_module->tblProducts;
    // 0 stands for no product. Any product ID of 0 or less also gets the notice below.
    int product = 0;
    if (products->isActive() && !products->isEmpty()) {
        products->checkBrowseMode(); // what was typed into the product is saved first
        product = products->value(QStringLiteral("ProductID")).toInt();
    }
    if (product <= 0) {
        ShowNotice(QStringLiteral("Add the software product first: media belong to a product."), false);
        return;
    }
    ShowNewMediaDialog(window(), product);
    m_list->refresh();
    m_module->licenceFiguresChanged();
}

void TfrmMedia::btnDeleteMediaClick()
{
    // Unlike the installations page, this passes a notice for an empty list and names MediaID, the
    // key that media rows are read by.
    confirmAndDelete(m_list, QStringLiteral("software media"), QStringLiteral("You must select a software media to delete."),
        [] { return store::DeleteMedium(); }, QStringLiteral("MediaID"));
    m_list->refresh();
    m_module->licenceFiguresChanged();
}

void TfrmMedia::grdMediaDblClick()
{
    if (!listHasRows())
        return;
    m_list->checkBrowseMode();
    // The list is not refreshed after editing; only the module is told that licence figures
    // changed.
    ShowEditMediaDialog(window(), m_list->value(QStringLiteral("MediaID")).toInt());
    m_module->licenceFiguresChanged();
}
