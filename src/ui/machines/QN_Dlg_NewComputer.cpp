/*
 * Lets the user complete a machine record prepared by the caller, then has the store library
 * create it. The constructor opens the vendor query through FormCreate, then copies the caller's
 * record, if there is one, into the controls through FormShow. On OK the name and entries are
 * checked and the NewComputer call is loaded. The controls are then written back into the caller's
 * record, and that record is passed to the call; accept follows only once the call returns. Cancel
 * closes without touching the record.
 */
#include "ui/machines/QN_Dlg_NewComputer.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/machines/MachineControls.h"
#include "ui_QN_Dlg_NewComputer.h"

namespace {
constexpr int kHelpContext = 10;
}

TfrmNewComputer::TfrmNewComputer(TComputer* computer, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNewComputer>()), m_computer(computer)
{
    ui->setupUi(this);
    setMinimumWidth(200);
    MachineControls::of(*ui).prepare(true);
    qryVendors = vendorListQuery(this);
    ui->leVendor->setSource(qryVendors); // typing is accepted; OK checks the name typed
    new FormPlacement(this, QStringLiteral("QN_Dlg_NewComputer"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
    // FormShow runs after FormCreate so the vendor query is already open when the record's vendor
    // is put into the box.
    guarded([this] { FormShow(); });
}

TfrmNewComputer::~TfrmNewComputer() = default;

void TfrmNewComputer::FormCreate()
{
    qryVendors->open();
    MachineControls::of(*ui).suggest(this, ComputerLookupsEnabled());
}

void TfrmNewComputer::FormShow()
{
    if (m_computer)
        MachineControls::of(*ui).showRecord(*m_computer);
}

void TfrmNewComputer::btnOKClick()
{
    const MachineControls controls = MachineControls::of(*ui);
    if (controls.nameEmpty()) {
        ShowNotice(QStringLiteral("You must enter a name for the computer"), false);
        ui->ebName->setFocus();
        return;
    }
    if (!controls.entriesSaveable())
        return;
    {
        // The call is loaded before fillRecord, so if loading ends the method early, the caller's
        // record has not yet been overwritten.
        const auto newComputer = loadForDialog<store::NewComputer>(this);
        controls.fillRecord(*m_computer);
        // A call that fails (a busy database, say) leaves the dialog open with what was typed.
        newComputer(m_computer);
    }
    // The block has ended by here, so the loaded call is released before the dialog is accepted.
    accept();
}

void TfrmNewComputer::btnCancelClick()
{
    QDialog::reject();
}

void TfrmNewComputer::reject()
{
    btnCancelClick();
}

void TfrmNewComputer::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmNewComputer::btnNewVendorClick()
{
    addVendorFor(this, ui->leVendor, qryVendors);
}

int ShowNewComputerDialog(QWidget* parent, TComputer* computer)
{
    TfrmNewComputer dialog(computer, parent);
    return dialog.exec();
}
