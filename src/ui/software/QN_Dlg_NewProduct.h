#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmNewProduct;
}

// "Product Details": gathers a new software product and has the product store library create it.
class TfrmNewProduct : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNewProduct(QWidget* parent = nullptr);
    ~TfrmNewProduct() override;

    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmNewProduct> ui;
};

// Shows the new-product dialog modally; returns its result (Accepted after a product was created).
int ShowNewProductDialog(QWidget* parent);
