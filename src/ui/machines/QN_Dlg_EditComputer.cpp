/*
 * Edits one existing machine row in place. The constructor creates a machine table and a vendor
 * table that feeds the vendor box, and FormCreate sets both to the inventory directory and opens
 * them. ShowEditComputerDialog builds the dialog and hands loadComputer to execLoaded. OK writes
 * the controls into the row that loadComputer put in edit state, then posts it. Cancel, Escape and
 * the close box all cancel that edit before closing.
 */
#include "ui/machines/QN_Dlg_EditComputer.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/machines/MachineControls.h"
#include "ui_QN_Dlg_EditComputer.h"

namespace {
// The same number goes to setHelpContext here and to ShowHelpContext in btnHelpClick, so both lead
// to one help topic.
constexpr int kHelpContext = 200;
}

TfrmEditComputer::TfrmEditComputer(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditComputer>())
{
    ui->setupUi(this);
    setMinimumWidth(200);
    tblComputers = new Table(QStringLiteral("Computers.DB"), this);
    tblComputers->setObjectName(QStringLiteral("tblComputers"));
    tblComputers->setRecordCaption(QStringLiteral("Machine"), QStringLiteral("Name"), QStringLiteral("machine list"));
    tblVendors = new Table(QStringLiteral("Vendors.DB"), this);
    tblVendors->setObjectName(QStringLiteral("tblVendors"));
    tblVendors->setIndexName(QStringLiteral("Vendor"));
    MachineControls::of(*ui).prepare(false);
    // Typing is off, so the vendor is picked from the tblVendors list; btnNewVendorClick passes
    // that same table to addVendorFor along with the box.
    ui->leVendor->setAcceptsTyping(false);
    ui->leVendor->setSource(tblVendors);
    new FormPlacement(this, QStringLiteral("QN_Dlg_EditComputer"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmEditComputer::~TfrmEditComputer() = default;

void TfrmEditComputer::FormCreate()
{
    for (Table* table : {tblComputers, tblVendors}) {
        table->setDataDirectory(InventoryDirectory());
        table->open();
    }
    MachineControls::of(*ui).suggest(this, ComputerLookupsEnabled());
}

void TfrmEditComputer::loadComputer(int key)
{
    // Without the vendor list the machine's vendor could not be shown, and OK would drop it.
    tblVendors->requireOpen();
    listOnlyOrRaise(*tblComputers, QStringLiteral("ID"), key, QStringLiteral("machine"));
    MachineControls::of(*ui).showRow(*tblComputers);
    // Edit state comes after the fields are shown, so writeRow in btnOKClick changes this row and
    // btnCancelClick cancels this same edit.
    tblComputers->edit();
}

void TfrmEditComputer::btnOKClick()
{
    const MachineControls controls = MachineControls::of(*ui);
    if (controls.nameEmpty()) {
        ShowNotice(QStringLiteral("You must enter a name for the computer."), false);
        ui->ebName->setFocus();
        return;
    }
    if (!controls.entriesSaveable())
        return;
    controls.writeRow(*tblComputers);
    // The key is copied before posting, so the lambda given to postAndClose reloads this machine
    // by its key rather than by whatever row the table is on when the lambda runs.
    const int key = tblComputers->value(QStringLiteral("ID")).toInt();
    postAndClose(this, *tblComputers, {QStringLiteral("machine")}, [this, key] { loadComputer(key); });
}

void TfrmEditComputer::btnCancelClick()
{
    tblComputers->cancel();
    QDialog::reject();
}

void TfrmEditComputer::reject()
{
    // Runs the cancel inside guarded, as the Cancel button's connection does, so both ways out
    // behave alike.
    guarded([this] { btnCancelClick(); });
}

void TfrmEditComputer::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmEditComputer::btnNewVendorClick()
{
    addVendorFor(this, ui->leVendor, tblVendors);
}

int ShowEditComputerDialog(QWidget* parent, int key)
{
    TfrmEditComputer dialog(parent);
    return execLoaded(dialog, [&] { dialog.loadComputer(key); });
}
