#pragma once

#include <QDialog>
#include <memory>

class Table;

namespace Ui {
class TfrmEditProduct;
}

// "Edit Product Details": edits one software product row in place through a table of its own.
class TfrmEditProduct : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditProduct(QWidget* parent = nullptr);
    ~TfrmEditProduct() override;

    void FormCreate();
    // Finds the product, shows its fields and puts the row into edit state.
    void loadProduct(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

    Table* tblProducts;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditProduct> ui;
};

// Shows the software product with this key for editing, modally; returns the dialog's result.
int ShowEditProductDialog(QWidget* parent, int key);
