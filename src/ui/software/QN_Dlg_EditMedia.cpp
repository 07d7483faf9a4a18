/*
 * Runs the dialog that edits one software medium. Its controls are not bound to the row:
 * loadMedium copies the fields in, and btnOKClick writes them back before posting. The constructor
 * builds the media table, narrowed to no row, along with the shared media controls and their
 * vendor table, and FormCreate opens both tables. loadMedium must run before OK, since it sets the
 * licence range and records the vendor the box first showed, which OK compares against.
 */
#include "ui/software/QN_Dlg_EditMedia.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/software/LicenceSpin.h"
#include "ui/software/MediaControls.h"
#include "ui_QN_Dlg_EditMedia.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <algorithm>

namespace {

constexpr int kHelpContext = 210;
// F1 uses this context, while the Help button opens kHelpContext.
constexpr int kF1Context = 37;
// The usual top of the licence range; loadMedium raises it for a larger stored count.
constexpr int kMaximumLicences = 1000000;

// Maps this form's widgets onto MediaControls, with leVendor as the vendor box; it is rebuilt each
// time it is needed.
MediaControls controlsOf(Ui::TfrmEditMedia& ui)
{
    return {ui.ebMedia, ui.ebSerialNumber, ui.ebLicenses, ui.leVendor, ui.btnNewVendor, ui.memNotes};
}

} // namespace

TfrmEditMedia::TfrmEditMedia(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditMedia>())
{
    ui->setupUi(this);
    tblMedia = new Table(QStringLiteral("SoftwareMedia.DB"), this);
    tblMedia->setObjectName(QStringLiteral("tblMedia"));
    listOnly(*tblMedia, QStringLiteral("MediaID"), -1);
    tblMedia->setRecordCaption(QStringLiteral("Medium"), QStringLiteral("Media"), QStringLiteral("list of media"));
    // setUp sizes the edits and returns the vendor table, which FormCreate opens.
    tblVendors = controlsOf(*ui).setUp(this, kMaximumLicences);
    new FormPlacement(this, QStringLiteral("QN_Dlg_EditMedia"));
    setHelpContext(this, kF1Context);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmEditMedia::~TfrmEditMedia() = default;

void TfrmEditMedia::FormCreate()
{
    tblMedia->setDataDirectory(InventoryDirectory());
    tblVendors->setDataDirectory(InventoryDirectory());
    tblMedia->open();
    tblVendors->open();
}

void TfrmEditMedia::loadMedium(int key)
{
    listOnlyOrRaise(*tblMedia, QStringLiteral("MediaID"), key, QStringLiteral("software medium"));
    ui->ebMedia->setText(tblMedia->asText(QStringLiteral("Media")));
    ui->ebSerialNumber->setText(tblMedia->asText(QStringLiteral("SerialNo")));
    ui->ebSerialNumber->setCursorPosition(0);
    // A count stored outside the usual range (entered elsewhere) is shown as it is, and
    // kept unless the user changes it.
    const QVariant licences = tblMedia->value(QStringLiteral("Licenses"));
    // For example, a null count shows as 1 with range 1 to 1000000. A stored 0 gives 0 to 1000000,
    // and a stored 2000000 gives 1 to 2000000.
    const int stored = licences.isNull() ? 1 : licences.toInt();
    ui->ebLicenses->setRange(std::min(1, stored), std::max(kMaximumLicences, stored));
    ui->ebLicenses->setValue(stored);
    const QVariant vendor = tblMedia->value(QStringLiteral("VendorID"));
    ui->leVendor->setVendorId(vendor.isNull() ? -1 : vendor.toInt());
    // The vendor is read back from the box, so the comparison in OK uses the same value the box
    // will report.
    m_shownVendor = ui->leVendor->vendorId();
    ui->memNotes->setPlainText(tblMedia->asText(QStringLiteral("Notes")));
    tblMedia->edit();
}

void TfrmEditMedia::btnOKClick()
{
    const MediaControls controls = controlsOf(*ui);
    // Both checks run before any setValue, so a refusal leaves the row's values untouched.
    if (controls.mediaEmpty()) {
        ShowNotice(QStringLiteral("You must enter a media type for this media."), false);
        return;
    }
    if (controls.refused())
        return;
    tblMedia->setValue(QStringLiteral("Media"), controls.ebMedia->text());
    tblMedia->setValue(QStringLiteral("SerialNo"), controls.ebSerialNumber->text());
    // refused has already turned away an out-of-range count, so typedValue takes the box's text as
    // a count within range.
    tblMedia->setValue(QStringLiteral("Licenses"), controls.ebLicenses->typedValue());
    // An untouched box keeps the stored vendor as it is (none stays none); a changed one
    // stores the vendor chosen, or -1 for none.
    if (const int chosen = controls.vendor->vendorId(); chosen != m_shownVendor)
        tblMedia->setValue(QStringLiteral("VendorID"), chosen);
    tblMedia->setValue(QStringLiteral("Notes"), controls.memNotes->toPlainText());
    // The key is read before posting so the reload can find the same row again.
    const int key = tblMedia->value(QStringLiteral("MediaID")).toInt();
    postAndClose(this, *tblMedia, {QStringLiteral("software medium")}, [this, key] { loadMedium(key); });
}

void TfrmEditMedia::btnCancelClick()
{
    // Cancelling drops the edit state taken in loadMedium before the dialog closes.
    tblMedia->cancel();
    QDialog::reject();
}

void TfrmEditMedia::reject()
{
    guarded([this] { btnCancelClick(); });
}

void TfrmEditMedia::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmEditMedia::btnNewVendorClick()
{
    controlsOf(*ui).newVendor(this, tblVendors);
}

int ShowEditMediaDialog(QWidget* parent, int mediumKey)
{
    TfrmEditMedia dialog(parent);
    // The medium is loaded as part of showing the dialog, with the key the caller gave.
    return execLoaded(dialog, [&] { dialog.loadMedium(mediumKey); });
}
