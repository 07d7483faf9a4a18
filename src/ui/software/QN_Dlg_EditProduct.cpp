/*
 * Runs the dialog that edits one software product. The constructor makes the products table
 * narrowed to no row. FormCreate sets up the shared product controls and opens the table, and
 * loadProduct narrows it to the key, copies the row into the controls and starts the edit. OK
 * checks the name and notes, writes the texts back and posts, passing a reload of the same key.
 */
#include "ui/software/QN_Dlg_EditProduct.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/software/ProductControls.h"
#include "ui_QN_Dlg_EditProduct.h"

namespace {

constexpr int kHelpContext = 240;

} // namespace

TfrmEditProduct::TfrmEditProduct(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditProduct>())
{
    ui->setupUi(this);
    tblProducts = new Table(QStringLiteral("SoftwareProducts.DB"), this);
    tblProducts->setObjectName(QStringLiteral("tblProducts"));
    // Key -1 lists no rows, so opening the table reads none until loadProduct sets the real key.
    listOnly(*tblProducts, QStringLiteral("ProductID"), -1);
    tblProducts->setRecordCaption(
        QStringLiteral("Software product"), QStringLiteral("ProductName"), QStringLiteral("software list"));
    new FormPlacement(this, QStringLiteral("QN_Dlg_EditProduct"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmEditProduct::~TfrmEditProduct() = default;

void TfrmEditProduct::FormCreate()
{
    tblProducts->setDataDirectory(InventoryDirectory());
    // The controls are set up before the table opens.
    ProductControls::of(*ui).setUp(this);
    tblProducts->open();
}

void TfrmEditProduct::loadProduct(int key)
{
    listOnlyOrRaise(*tblProducts, QStringLiteral("ProductID"), key, QStringLiteral("software product"));
    // The row is shown before the edit starts, from the one row the filter now lists.
    ProductControls::of(*ui).showRow(*tblProducts);
    tblProducts->edit();
}

void TfrmEditProduct::btnOKClick()
{
    const ProductControls controls = ProductControls::of(*ui);
    if (controls.productEmpty()) {
        ShowNotice(QStringLiteral("You must enter a product name for the software product."), false);
        return;
    }
    if (controls.refused())
        return;
    // Each of the five text fields is set from its edit, whether or not it was changed.
    for (const auto& [field, text] : controls.texts())
        tblProducts->setValue(field, text);
    // The key is read before posting so the reload can find the same row again.
    const int key = tblProducts->value(QStringLiteral("ProductID")).toInt();
    postAndClose(this, *tblProducts, {QStringLiteral("software product")}, [this, key] { loadProduct(key); });
}

void TfrmEditProduct::btnCancelClick()
{
    // Cancelling drops the edit state before the dialog closes.
    tblProducts->cancel();
    QDialog::reject();
}

void TfrmEditProduct::reject()
{
    guarded([this] { btnCancelClick(); });
}

void TfrmEditProduct::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

int ShowEditProductDialog(QWidget* parent, int key)
{
    TfrmEditProduct dialog(parent);
    return execLoaded(dialog, [&] { dialog.loadProduct(key); });
}
