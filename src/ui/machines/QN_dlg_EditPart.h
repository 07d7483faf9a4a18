#pragma once

#include <QDialog>
#include <memory>

class Query;
class Table;

namespace Ui {
class TfrmEditPart;
}

// "Edit Component Details": edits one part row (a component or a spare part) in place
// through a table of its own; where the part is fitted does not change here.
class TfrmEditPart : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditPart(QWidget* parent = nullptr);
    ~TfrmEditPart() override;

    void FormCreate();
    // Finds the part, shows its fields and puts the row into edit state.
    void loadPart(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Table* tblParts;
    Query* qryVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditPart> ui;
};

// Shows the part with this key for editing, modally; returns the dialog's result.
int ShowEditPartDialog(QWidget* parent, int key);
