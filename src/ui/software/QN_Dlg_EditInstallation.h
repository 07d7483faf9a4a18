#pragma once

#include <QDialog>
#include <memory>

class DataSource;
class Table;

namespace Ui {
class TfrmEditInstallation;
}

// "Edit Software Installation Details": shows the product installed and edits the notes of
// one installation in place through tables of its own.
class TfrmEditInstallation : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditInstallation(QWidget* parent = nullptr);
    ~TfrmEditInstallation() override;

    void FormCreate();
    // Finds the installation and puts its row into edit state.
    void loadInstallation(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

    Table* tblInstallations;
    Table* tblProducts; // the source of the product's name, publisher, version and platform
    DataSource* srcInstallations;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditInstallation> ui;
};

// Shows the installation with this key for editing, modally; returns the dialog's result.
int ShowEditInstallationDialog(QWidget* parent, int key);
