#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmNewVendor;
}

// "Vendor Details": gathers a new vendor and has the vendor store library create it.
class TfrmNewVendor : public QDialog {
    Q_OBJECT

public:
    explicit TfrmNewVendor(QWidget* parent = nullptr);
    ~TfrmNewVendor() override;

    void btnOKClick();
    void btnCancelClick();
    void btnHelpClick();

protected:
    void reject() override; // Escape and the close box act as Cancel

private:
    std::unique_ptr<Ui::TfrmNewVendor> ui;
};

// Shows the new-vendor dialog modally; returns its result (Accepted after a vendor was created).
int ShowNewVendorDialog(QWidget* parent);
