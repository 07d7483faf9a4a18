/*
 * Lets the user complete a service log record that its caller has already given the keys of a
 * machine, item or software product, then hands that record to the store library to create it.
 * ShowNewServiceDialog builds the dialog, whose constructor sets up the shared ServiceControls and
 * opens the vendor table. It then fills the boxes through loadServiceLog, runs the dialog modally
 * and finally detaches the record, which NewServiceLog keeps as a local. On OK the entries are
 * checked, copied into the record and stored. The dialog closes as Accepted only after the store
 * call returns.
 */
#include "ui/servicing/QN_dlg_NewService.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "data/Query.h"
#include "data/Table.h"
#include "records/StoreCalls.h"
#include "ui/RecordCommands.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/servicing/ServiceControls.h"
#include "ui_QN_dlg_NewService.h"

#include <QApplication>

TfrmNewService::TfrmNewService(TServiceLog* log, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNewService>()), m_log(log)
{
    ui->setupUi(this);
    tblVendors = ServiceControls::makeVendors(this);
    qryTechnicians = ServiceControls::makeTechnicians(this);
    ServiceControls::of(*ui).setUp(this);
    new FormPlacement(this, QStringLiteral("QN_dlg_NewService"));
    setHelpContext(this, 60);
    // Each handler runs through guarded. A handler that throws stops before its later steps, such
    // as the accept at the end of btnOKClick.
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    connect(ui->btnNewVendor, &QToolButton::clicked, this, [this] { guarded([this] { btnNewVendorClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmNewService::~TfrmNewService() = default;

void TfrmNewService::FormCreate()
{
    const ServiceControls controls = ServiceControls::of(*ui);
    controls.offerVendors(tblVendors);
    controls.offerTechnicians(qryTechnicians);
    // The box has been given the table above, and it lists vendors only once the table is open, so
    // the table is opened last.
    tblVendors->open();
}

void TfrmNewService::loadServiceLog()
{
    const ServiceControls controls = ServiceControls::of(*ui);
    // Both dates start at today whatever the record holds. A record from NewServiceLog has kNoDate
    // in both, so its dates are never shown.
    controls.ebServiceDate->setDate(QDate::currentDate());
    controls.ebRepairDate->setDate(QDate::currentDate());
    controls.chkDone->setChecked(false);
    // With no record the boxes keep only these defaults and the name boxes stay empty.
    if (!m_log)
        return;
    controls.memDetails->setPlainText(m_log->Details.Text());
    controls.nameItem(m_log->ComputerID, m_log->ItemID, m_log->SoftwareID);
}

void TfrmNewService::btnOKClick()
{
    const ServiceControls controls = ServiceControls::of(*ui);
    if (!m_log)
        throw AppError(QStringLiteral("There is no service log to save."));
    // The repair date is checked only when Completed is ticked, because only then is it written
    // into the record below.
    if (!controls.entriesAccepted(controls.chkDone->isChecked()))
        return;
    {
        // The store call is obtained before any field is copied. If obtaining it throws, the
        // caller's record is left untouched.
        const auto newServiceLog = loadForDialog<store::NewServiceLog>(this);
        // The three keys stay as the caller set them.
        m_log->ServiceDate = daysFromDate(controls.ebServiceDate->date());
        m_log->VendorID = controls.leVendor->vendorId();
        m_log->Technician = controls.leTechnician->text();
        m_log->Done = controls.chkDone->isChecked();
        // An open log keeps RepairDate as kNoDate, so any date left in the hidden repair box is
        // dropped.
        m_log->RepairDate = m_log->Done ? daysFromDate(controls.ebRepairDate->date()) : kNoDate;
        m_log->Details.SetText(controls.memDetails->toPlainText());
        // A call that fails (a busy database, say) leaves the dialog open with what was entered.
        newServiceLog(m_log);
    }
    accept();
}

void TfrmNewService::btnCancelClick()
{
    // This calls the base reject directly. Calling reject() here would come back to the override
    // below and loop.
    QDialog::reject();
}

void TfrmNewService::reject()
{
    btnCancelClick();
}

void TfrmNewService::btnHelpClick()
{
    ShowHelpContext(60);
}

void TfrmNewService::btnNewVendorClick()
{
    ShowNewVendorDialog(this);
    // The new vendor can be chosen at once; the vendor chosen so far stays chosen.
    if (tblVendors->isActive())
        tblVendors->refresh();
    else
        tblVendors->open();
}

int ShowNewServiceDialog(QWidget* parent, TServiceLog* log)
{
    TfrmNewService dialog(log, parent);
    // A machine or item that cannot be named leaves its box empty; the log can still be made.
    guarded([&] { dialog.loadServiceLog(); });
    const int result = dialog.exec();
    // This runs after exec returns, whatever the result, so the dialog holds no pointer to a
    // record that lives only in the caller.
    dialog.detachServiceLog();
    return result;
}

void NewServiceLog(int computerId, int itemId, int softwareId)
{
    // Only the three keys come from the caller. A VendorID of -1 and both dates at kNoDate mark
    // those fields unset until OK fills them from the boxes.
    TServiceLog log;
    log.ComputerID = computerId;
    log.ItemID = itemId;
    log.SoftwareID = softwareId;
    log.VendorID = -1;
    log.ServiceDate = kNoDate;
    log.RepairDate = kNoDate;
    // The result is not used; a created log is known only to the store.
    ShowNewServiceDialog(QApplication::activeWindow(), &log);
}
