/*
 * Edits one service log in place, using a table of its own, and offers vendors and technicians
 * from the tables ServiceControls makes. The constructor opens the tables, and
 * ShowEditServiceDialog then runs loadService through execLoaded, which finds the log, fills the
 * controls and puts the row into edit state. OK checks the entries, writes them back and hands the
 * table to postAndClose. A new vendor created from the dialog makes the vendor list read again.
 */
#include "ui/servicing/QN_dlg_EditService.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/servicing/ServiceControls.h"
#include "ui_QN_dlg_EditService.h"

namespace {

// A stored date, or today's when the field is blank.
QDate dateOrToday(const QVariant& stored)
{
    const QDate date = stored.toDate();
    return date.isValid() ? date : QDate::currentDate();
}

// A null key reads as -1, meaning the log names nothing there.
int keyOf(const QVariant& stored)
{
    return stored.isNull() ? -1 : stored.toInt();
}

} // namespace

TfrmEditService::TfrmEditService(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmEditService>())
{
    ui->setupUi(this);
    tblService = new Table(QStringLiteral("Service.DB"), this);
    tblService->setObjectName(QStringLiteral("tblService"));
    tblService->setRecordCaption(QStringLiteral("Service log"), QStringLiteral("ID"), QStringLiteral("service logs"));
    tblVendors = ServiceControls::makeVendors(this);
    qryTechnicians = ServiceControls::makeTechnicians(this);
    ServiceControls::of(*ui).setUp(this);
    new FormPlacement(this, QStringLiteral("QN_dlg_EditService"));
    setHelpContext(this, 230);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmEditService::~TfrmEditService() = default;

void TfrmEditService::FormCreate()
{
    const ServiceControls controls = ServiceControls::of(*ui);
    controls.offerVendors(tblVendors);
    controls.offerTechnicians(qryTechnicians);
    tblService->setDataDirectory(InventoryDirectory());
    tblService->open();
    tblVendors->open();
}

void TfrmEditService::loadService(int key)
{
    if (!tblService->locate(QStringLiteral("ID"), key))
        throw AppError(QStringLiteral("This service log no longer exists; it may have been deleted by another user."));
    const ServiceControls controls = ServiceControls::of(*ui);
    // Empties the machine and item boxes, so a log that names neither leaves nothing from an
    // earlier load.
    controls.ebComputer->clear();
    controls.ebItem->clear();
    controls.nameItem(keyOf(tblService->value(QStringLiteral("ComputerID"))),
        keyOf(tblService->value(QStringLiteral("ItemID"))), keyOf(tblService->value(QStringLiteral("SoftwareID"))));
    controls.ebServiceDate->setDate(dateOrToday(tblService->value(QStringLiteral("Service Date"))));
    controls.leVendor->setVendorId(keyOf(tblService->value(QStringLiteral("VendorID"))));
    controls.leTechnician->setText(tblService->asText(QStringLiteral("Technician")));
    controls.memDetails->setPlainText(tblService->asText(QStringLiteral("Details")));
    controls.chkDone->setChecked(tblService->value(QStringLiteral("Done")).toBool());
    // A blank repair date shows as today's, so saving the log without changing it stores today's
    // date.
    controls.ebRepairDate->setDate(dateOrToday(tblService->value(QStringLiteral("Repair Date"))));
    tblService->edit();
}

void TfrmEditService::btnOKClick()
{
    const ServiceControls controls = ServiceControls::of(*ui);
    // The repair date is written whether or not the log is completed.
    if (!controls.entriesAccepted(true))
        return;
    const QDate served = controls.ebServiceDate->date();
    const QDate repaired = controls.ebRepairDate->date();
    // An invalid service date is stored as null rather than as a date.
    tblService->setValue(QStringLiteral("Service Date"), served.isValid() ? QVariant(served) : QVariant());
    tblService->setValue(QStringLiteral("VendorID"), controls.leVendor->vendorId());
    tblService->setValue(QStringLiteral("Technician"), controls.leTechnician->text());
    tblService->setValue(QStringLiteral("Details"), controls.memDetails->toPlainText());
    tblService->setValue(QStringLiteral("Done"), controls.chkDone->isChecked());
    // An invalid repair date is stored as today's.
    tblService->setValue(QStringLiteral("Repair Date"), repaired.isValid() ? repaired : QDate::currentDate());
    const int key = tblService->value(QStringLiteral("ID")).toInt();
    postAndClose(this, *tblService, {QStringLiteral("service log"), QStringLiteral("editing"), QStringLiteral("your changes could not be saved"), QStringLiteral("entered")},
        [this, key] { loadService(key); });
}

void TfrmEditService::btnCancelClick()
{
    tblService->cancel();
    QDialog::reject();
}

void TfrmEditService::reject()
{
    guarded([this] { btnCancelClick(); });
}

void TfrmEditService::btnHelpClick()
{
    ShowHelpContext(230);
}

void TfrmEditService::btnNewVendorClick()
{
    ShowNewVendorDialog(this);
    // The vendor list is read again, or opened if it is not open yet, so a vendor just created is
    // offered.
    if (tblVendors->isActive())
        tblVendors->refresh();
    else
        tblVendors->open();
    // The vendor choice is then cleared, the same -1 a log without a vendor loads with.
    ServiceControls::of(*ui).leVendor->setVendorId(-1);
}

int ShowEditServiceDialog(QWidget* parent, int key)
{
    TfrmEditService dialog(parent);
    // If the log can't be loaded, execLoaded decides the result, so ShowEditServiceDialog passes
    // back whatever execLoaded returns.
    return execLoaded(dialog, [&] { dialog.loadService(key); });
}
