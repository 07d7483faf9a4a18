#pragma once

#include <QDialog>
#include <memory>

class Query;
class TPart;

namespace Ui {
class TfrmNewPart;
}

// "Component Details": shows a part record prepared by the caller, lets the user complete it
// and has the part store library create the part: a component of the machine the record's
// ComputerID names, or a spare part when that is -1.
class TfrmNewPart : public QDialog {
    Q_OBJECT

public:
    // The record stays the caller's; on OK it is filled from the controls.
    explicit TfrmNewPart(TPart* part, QWidget* parent = nullptr);
    ~TfrmNewPart() override;

    void FormCreate();
    // Copies the record into the controls.
    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Query* qryVendors;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmNewPart> ui;
    TPart* m_part;
};

// Shows the new-part dialog for a record the caller owns, modally; returns its result
// (Accepted after the part was created).
int ShowNewPartDialog(QWidget* parent, TPart* part);
