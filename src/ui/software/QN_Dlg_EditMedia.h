#pragma once

#include <QDialog>
#include <memory>

class Table;

namespace Ui {
class TfrmEditMedia;
}

// "Edit Media Details": edits one software medium row in place through a table of its own.
class TfrmEditMedia : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEditMedia(QWidget* parent = nullptr);
    ~TfrmEditMedia() override;

    void FormCreate();
    // Finds the medium, shows its fields and puts the row into edit state.
    void loadMedium(int key);
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    Table* tblMedia;
    Table* tblVendors = nullptr;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmEditMedia> ui;
    int m_shownVendor = -1; // the vendor the box showed when the medium was loaded
};

// Shows the software medium with this key for editing, modally; returns the dialog's result.
int ShowEditMediaDialog(QWidget* parent, int mediumKey);
