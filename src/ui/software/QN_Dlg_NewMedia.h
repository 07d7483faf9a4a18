#pragma once

#include <QDialog>
#include <memory>

class Table;

namespace Ui {
class TfrmNewMedia;
}

// "Media Details": gathers a new medium of a software product and has the media store
// library create it.
class TfrmNewMedia : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNewMedia(QWidget* parent = nullptr);
    ~TfrmNewMedia() override;

    void FormCreate();
    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnNewVendorClick();

    // The product the medium belongs to; -1 until set.
    int productKey = -1;
    Table* tblVendors = nullptr;

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmNewMedia> ui;
};

// Shows the new-medium dialog for a product modally; returns its result (Accepted after a
// medium was created).
int ShowNewMediaDialog(QWidget* parent, int productKey);
