#pragma once

#include <QDialog>
#include <memory>

class Query;
class Table;

namespace Ui {
class TfrmEditService;
}

// "Edit Service Log": edits one service log row in place through a table of its own.
class TfrmEditService : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditService(QWidget* parent = nullptr);
    ~TfrmEditService() override;

    void FormCreate();
    // Finds the log, names its machine and item, shows its fields and puts the row into
    // edit state.
    void loadService(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Table* tblService;
    Table* tblVendors;
    Query* qryTechnicians;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditService> ui;
};

// Shows the service log with this key for editing, modally; returns the dialog's result.
int ShowEditServiceDialog(QWidget* parent, int key);
