#pragma once

#include <QDialog>
#include <memory>

class Table;

namespace Ui {
class TfrmEditComputer;
}

// "Machine Details": edits one machine row in place through a table of its own.
class TfrmEditComputer : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditComputer(QWidget* parent = nullptr);
    ~TfrmEditComputer() override;

    void FormCreate();
    // Finds the machine, shows its fields and puts the row into edit state.
    void loadComputer(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Table* tblComputers;
    Table* tblVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditComputer> ui;
};

// Shows the machine with this key for editing, modally; returns the dialog's result.
int ShowEditComputerDialog(QWidget* parent, int key);
