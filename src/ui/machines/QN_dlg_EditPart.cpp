/*
 * Edits one existing part row in place. FormCreate opens the parts table in the inventory
 * directory and opens the vendor query. ShowEditPartDialog hands loadPart to execLoaded, and
 * loadPart shows the row and puts it in edit state. OK checks the description and entries, writes
 * the controls into that row and posts it. Cancel, Escape and the close box all cancel the edit
 * before the dialog closes.
 */
#include "ui/machines/QN_dlg_EditPart.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/machines/MachineControls.h"
#include "ui_QN_dlg_EditPart.h"

namespace {
// Shared by setHelpContext and btnHelpClick so that both open one help topic.
constexpr int kHelpContext = 220;
}

TfrmEditPart::TfrmEditPart(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditPart>())
{
    ui->setupUi(this);
    tblParts = new Table(QStringLiteral("Components.DB"), this);
    tblParts->setObjectName(QStringLiteral("tblParts"));
    tblParts->setRecordCaption(QStringLiteral("Part"), QStringLiteral("Description"), QStringLiteral("part list"));
    PartControls::of(*ui).prepare();
    qryVendors = vendorListQuery(this);
    ui->leVendor->setSource(qryVendors);
    new FormPlacement(this, QStringLiteral("QN_dlg_EditPart"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmEditPart::~TfrmEditPart() = default;

void TfrmEditPart::FormCreate()
{
    tblParts->setDataDirectory(InventoryDirectory());
    tblParts->open();
    qryVendors->open();
    PartControls::of(*ui).suggest(this, PartLookupsEnabled());
}

void TfrmEditPart::loadPart(int key)
{
    // Without the vendor list the part's vendor could not be shown, and OK would drop it.
    qryVendors->requireOpen();
    listOnlyOrRaise(*tblParts, QStringLiteral("ID"), key, QStringLiteral("part"));
    PartControls::of(*ui).showRow(*tblParts);
    // Edit state follows showRow, so writeRow in btnOKClick changes the row on screen and
    // btnCancelClick cancels this same edit.
    tblParts->edit();
}

void TfrmEditPart::btnOKClick()
{
    const PartControls controls = PartControls::of(*ui);
    if (controls.descriptionEmpty()) {
        ShowNotice(QStringLiteral("You must enter a description for the component."), false);
        ui->ebDescription->setFocus();
        return;
    }
    if (!controls.entriesSaveable())
        return;
    controls.writeRow(*tblParts);
    // The key is copied before posting, so the lambda handed to postAndClose reloads this part by
    // its key, not by the table's position at the time it runs.
    const int key = tblParts->value(QStringLiteral("ID")).toInt();
    postAndClose(this, *tblParts, {QStringLiteral("part")}, [this, key] { loadPart(key); });
}

void TfrmEditPart::btnCancelClick()
{
    tblParts->cancel();
    QDialog::reject();
}

void TfrmEditPart::reject()
{
    // Goes through guarded like the Cancel button, so the edit is cancelled the same way whichever
    // way the dialog is closed.
    guarded([this] { btnCancelClick(); });
}

void TfrmEditPart::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmEditPart::btnNewVendorClick()
{
    addVendorFor(this, ui->leVendor, qryVendors);
}

int ShowEditPartDialog(QWidget* parent, int key)
{
    TfrmEditPart dialog(parent);
    return execLoaded(dialog, [&] { dialog.loadPart(key); });
}
