/*
 * Lets the user complete a part record prepared by the caller, then has the store library create
 * it. The constructor opens the vendor query in FormCreate and copies the caller's record, if
 * there is one, into the controls in FormShow. OK checks the description and entries, loads the
 * NewPart call, writes the controls into the caller's record and passes it to the call. The dialog
 * is accepted only once that call returns; Cancel leaves the record untouched.
 */
#include "ui/machines/QN_dlg_NewPart.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/machines/MachineControls.h"
#include "ui_QN_dlg_NewPart.h"

namespace {
constexpr int kHelpContext = 40;
}

TfrmNewPart::TfrmNewPart(TPart* part, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNewPart>()), m_part(part)
{
    ui->setupUi(this);
    PartControls::of(*ui).prepare();
    qryVendors = vendorListQuery(this);
    ui->leVendor->setSource(qryVendors);
    new FormPlacement(this, QStringLiteral("QN_dlg_NewPart"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
    // FormShow follows FormCreate so the vendor query is open before the record's vendor is shown.
    guarded([this] { FormShow(); });
}

TfrmNewPart::~TfrmNewPart() = default;

void TfrmNewPart::FormCreate()
{
    qryVendors->open();
    PartControls::of(*ui).suggest(this, PartLookupsEnabled());
}

void TfrmNewPart::FormShow()
{
    if (m_part)
        PartControls::of(*ui).showRecord(*m_part);
}

void TfrmNewPart::btnOKClick()
{
    const PartControls controls = PartControls::of(*ui);
    if (controls.descriptionEmpty()) {
        ShowNotice(QStringLiteral("You must enter a description for the part"), false);
        ui->ebDescription->setFocus();
        return;
    }
    if (!controls.entriesSaveable())
        return;
    {
        // Loading comes before fillRecord, so if loading ends the method, the caller's record is
        // still as it was.
        const auto newPart = loadForDialog<store::NewPart>(this);
        controls.fillRecord(*m_part); // ComputerID stays as the caller set it
        // A call that fails (a busy database, say) leaves the dialog open with what was typed.
        newPart(m_part);
    }
    // Reached only when newPart returns, after the block has released the loaded call.
    accept();
}

void TfrmNewPart::btnCancelClick()
{
    QDialog::reject();
}

void TfrmNewPart::reject()
{
    btnCancelClick();
}

void TfrmNewPart::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmNewPart::btnNewVendorClick()
{
    addVendorFor(this, ui->leVendor, qryVendors);
}

int ShowNewPartDialog(QWidget* parent, TPart* part)
{
    TfrmNewPart dialog(part, parent);
    return dialog.exec();
}
