#pragma once

#include <QDialog>
#include <memory>

class Table;

namespace Ui {
class TfrmEditVendor;
}

// "Edit Vendor Details": edits one vendor row in place through a table of its own.
class TfrmEditVendor : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditVendor(QWidget* parent = nullptr);
    ~TfrmEditVendor() override;

    void FormCreate();
    // Finds the vendor, shows its fields and puts the row into edit state.
    void loadVendor(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

    Table* tblVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditVendor> ui;
};

// Shows the vendor with this key for editing, modally; returns the dialog's result.
int ShowEditVendorDialog(QWidget* parent, int key);
