#pragma once

#include <QDialog>
#include <memory>

class Query;
class TComputer;

namespace Ui {
class TfrmNewComputer;
}

// "New Machine": shows a machine record prepared by the caller, lets the user complete it
// and has the machine store library create the machine with any parts and software it carries.
class TfrmNewComputer : public QDialog {
    Q_OBJECT

public:
    // The record stays the caller's; on OK it is filled from the controls.
    explicit TfrmNewComputer(TComputer* computer, QWidget* parent = nullptr);
    ~TfrmNewComputer() override;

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
    std::unique_ptr<Ui::TfrmNewComputer> ui;
    TComputer* m_computer;
};

// Shows the new-machine dialog for a record the caller owns, modally; returns its result
// (Accepted after the machine was created).
int ShowNewComputerDialog(QWidget* parent, TComputer* computer);
