/*
 * Gathers a new vendor's details and has the vendor store call create the vendor. OK requires an
 * organisation, copies every control into a TVendor and passes it to the store call. The dialog is
 * accepted only once that call returns, so ShowNewVendorDialog reports Accepted only after a
 * vendor was created.
 */
#include "ui/servicing/QN_Dlg_NewVendor.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/servicing/VendorControls.h"
#include "ui_QN_Dlg_NewVendor.h"

TfrmNewVendor::TfrmNewVendor(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNewVendor>())
{
    ui->setupUi(this);
    VendorControls::of(*ui).limitLengths();
    new FormPlacement(this, QStringLiteral("QN_Dlg_NewVendor"));
    setHelpContext(this, 80);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
}

TfrmNewVendor::~TfrmNewVendor() = default;

void TfrmNewVendor::btnOKClick()
{
    const VendorControls controls = VendorControls::of(*ui);
    if (controls.organisationEmpty()) {
        ShowNotice(QStringLiteral("You must enter an Organisation"), false);
        return;
    }
    {
        // Gets the store call for this dialog; it and the vendor are released when the block ends,
        // before accept.
        const auto newVendor = loadForDialog<store::NewVendor>(this);
        auto vendor = std::make_unique<TVendor>();
        vendor->Organisation = controls.ebOrganisation->text();
        vendor->Contact = controls.ebContact->text();
        vendor->Phone = controls.ebPhone->text();
        vendor->Fax = controls.ebFax->text();
        vendor->Email = controls.ebEmail->text();
        // The multi-line boxes are copied as plain text into the vendor's text fields.
        vendor->PostalAddress.SetText(controls.memPostalAddress->toPlainText());
        vendor->PhysicalAddress.SetText(controls.memPhysicalAddress->toPlainText());
        vendor->Notes.SetText(controls.memNotes->toPlainText());
        // A call that fails (a busy database, say) leaves the dialog open with what was typed.
        newVendor(vendor.get());
        // The record goes first, then the library.
    }
    accept();
}

void TfrmNewVendor::btnCancelClick()
{
    QDialog::reject();
}

// Escape and the close box take the same path as Cancel.
void TfrmNewVendor::reject()
{
    btnCancelClick();
}

void TfrmNewVendor::btnHelpClick()
{
    ShowHelpContext(80);
}

int ShowNewVendorDialog(QWidget* parent)
{
    TfrmNewVendor dialog(parent);
    return dialog.exec();
}
