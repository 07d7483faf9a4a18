/*
 * Runs the dialog that adds a software medium to the product whose key the caller puts in
 * productKey before exec. Only the vendor table is opened here. The new medium is not written
 * through a table: it is built as a TSoftwareMedium and handed to the store call loaded for this
 * dialog. OK checks the controls first and accepts only once that call has returned.
 */
#include "ui/software/QN_Dlg_NewMedia.h"

#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/software/LicenceSpin.h"
#include "ui/software/MediaControls.h"
#include "ui_QN_Dlg_NewMedia.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <climits>

namespace {

constexpr int kHelpContext = 30;
// F1 uses this context, while the Help button opens kHelpContext.
constexpr int kF1Context = 37;

MediaControls controlsOf(Ui::TfrmNewMedia& ui)
{
    // Maps this form's widgets onto MediaControls, with cboVendor as the vendor box.
    return {ui.ebMedia, ui.ebSerialNumber, ui.ebLicenses, ui.cboVendor, ui.btnNewVendor, ui.memNotes};
}

} // namespace

TfrmNewMedia::TfrmNewMedia(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmNewMedia>())
{
    ui->setupUi(this);
    // The licence count is a 32-bit field: the box holds no more than it can.
    tblVendors = controlsOf(*ui).setUp(this, INT_MAX);
    setHelpContext(this, kF1Context);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmNewMedia::~TfrmNewMedia() = default;

void TfrmNewMedia::FormCreate()
{
    tblVendors->setDataDirectory(InventoryDirectory());
    tblVendors->open();
}

void TfrmNewMedia::btnOKClick()
{
    const MediaControls controls = controlsOf(*ui);
    if (controls.mediaEmpty()) {
        // The check comes before the store call is loaded, so an empty media type costs no call.
        ShowNotice(QStringLiteral("You must enter a value for Media"), false);
        return;
    }
    if (controls.refused())
        return;
    {
        // The inner block ends the lives of the call and the medium before accept runs.
        const auto newMedium = loadForDialog<store::NewMedium>(this);
        // The medium stays owned here; the call is given only a pointer, and the medium is
        // destroyed when the block ends.
        auto medium = std::make_unique<TSoftwareMedium>();
        medium->Media = controls.ebMedia->text();
        medium->SerialNo = controls.ebSerialNumber->text();
        medium->Licenses = controls.ebLicenses->typedValue();
        medium->VendorID = controls.vendor->vendorId(); // -1 when the box is empty
        // productKey must be set before OK, as ShowNewMediaDialog does before exec.
        medium->ProductID = productKey;
        medium->Notes.SetText(controls.memNotes->toPlainText());
        // A call that fails leaves the dialog open with what was typed.
        newMedium(medium.get());
    }
    accept();
}

void TfrmNewMedia::btnCancelClick()
{
    QDialog::reject();
}

void TfrmNewMedia::reject()
{
    // There is no row to cancel here, so Escape and the close box go straight to Cancel.
    btnCancelClick();
}

void TfrmNewMedia::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmNewMedia::btnNewVendorClick()
{
    controlsOf(*ui).newVendor(this, tblVendors);
}

int ShowNewMediaDialog(QWidget* parent, int productKey)
{
    TfrmNewMedia dialog(parent);
    // Set before exec, so the key is in place by the time OK can be clicked.
    dialog.productKey = productKey;
    return dialog.exec();
}
