/*
 * Gathers a new software product from the form, checks it, and passes it to the product store
 * library's NewProduct call; the dialog is accepted only once that call returns. Each button
 * handler runs inside guarded. ShowNewProductDialog builds the dialog on the stack and runs it
 * modally.
 */
#include "ui/software/QN_Dlg_NewProduct.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/software/ProductControls.h"
#include "ui_QN_Dlg_NewProduct.h"

namespace {

constexpr int kHelpContext = 70;

} // namespace

TfrmNewProduct::TfrmNewProduct(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNewProduct>())
{
    ui->setupUi(this);
    new FormPlacement(this, QStringLiteral("QN_Dlg_NewProduct"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    // The shared product controls are set up under guarded as well, after the buttons are already
    // connected.
    guarded([this] { ProductControls::of(*ui).setUp(this); });
}

TfrmNewProduct::~TfrmNewProduct() = default;

void TfrmNewProduct::btnOKClick()
{
    const ProductControls controls = ProductControls::of(*ui);
    // A blank Product shows a notice and returns, so nothing is created and the dialog stays open.
    if (controls.productEmpty()) {
        ShowNotice(QStringLiteral("You must enter a value for Product"), false);
        return;
    }
    // refused() can also stop the save; the dialog then stays open and this method shows no notice
    // of its own.
    if (controls.refused())
        return;
    {
        // The inner block scopes the loaded call and the record; the record stays owned here,
        // newProduct only gets its pointer, and it is freed before accept().
        const auto newProduct = loadForDialog<store::NewProduct>(this);
        auto product = std::make_unique<TSoftwareProduct>();
        product->ProductName = controls.ebProduct->text();
        product->Publisher = controls.ebPublisher->text();
        product->Version = controls.ebVersion->text();
        product->Platform = controls.ebPlatforms->text();
        product->Notes.SetText(controls.memNotes->toPlainText());
        // A call that fails (a busy database, say) leaves the dialog open with what was typed.
        newProduct(product.get());
        // The record goes first, then the library.
    }
    // Reached only when newProduct returned normally.
    accept();
}

void TfrmNewProduct::btnCancelClick()
{
    // Calls the base reject directly, not the override below, so Cancel and Escape do not call
    // each other in a loop.
    QDialog::reject();
}

void TfrmNewProduct::reject()
{
    btnCancelClick();
}

void TfrmNewProduct::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

int ShowNewProductDialog(QWidget* parent)
{
    TfrmNewProduct dialog(parent);
    return dialog.exec();
}
