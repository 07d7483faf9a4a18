/*
 * Marks one service log done. A private table on Service.DB is filtered to that log's ID, its row
 * is put into edit state with Done set, and the completion date and details are edited through
 * bound controls. FormCreate opens the table filtered on key 0, and loadService refilters it to
 * the wanted key. btnOKClick validates the date and details before posting and closing through
 * postAndClose. If posting does not go through, the retry callback either reports that another
 * user completed the log and closes, or reloads the log. Cancel discards the edit before closing.
 */
#include "ui/servicing/QN_dlg_ServicingComplete.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/DataSource.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "ui/EditRow.h"
#include "ui_QN_dlg_ServicingComplete.h"
#include "widgets/DataControls.h"

#include <QLineEdit>

namespace {

// There is one parameter, the log's ID. The same filter serves the first open and every reload.
const QString kKeyFilter = QStringLiteral("\"ID\" = ?");

} // namespace

TfrmServiceComplete::TfrmServiceComplete(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmServiceComplete>())
{
    ui->setupUi(this);
    tblServiceComplete = new Table(QStringLiteral("Service.DB"), this);
    tblServiceComplete->setObjectName(QStringLiteral("tblServiceComplete"));
    tblServiceComplete->setRecordCaption(
        QStringLiteral("Service log"), QStringLiteral("ID"), QStringLiteral("service logs"));
    srcServiceComplete = new DataSource(tblServiceComplete, this);
    srcServiceComplete->setObjectName(QStringLiteral("srcServiceComplete"));
    ui->ebCompletionDate->setDefaultToday(true);
    bindControls(srcServiceComplete, {{ui->ebCompletionDate, "Repair Date"}, {ui->memDetails, "Details"}});
    connect(
        tblServiceComplete, &Dataset::stateChanged, this, [this] { guarded([this] { tblServiceCompleteEdited(); }); });
    new FormPlacement(this, QStringLiteral("QN_dlg_ServicingComplete"));
    setHelpContext(this, 150);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
    guarded([this] { FormCreate(); });
}

TfrmServiceComplete::~TfrmServiceComplete() = default;

void TfrmServiceComplete::FormCreate()
{
    tblServiceComplete->setDataDirectory(InventoryDirectory());
    // Key 0 only gets the table open, so that loadService has just to refilter an open table.
    tblServiceComplete->setFilter(kKeyFilter, {0});
    tblServiceComplete->open();
}

void TfrmServiceComplete::loadService(int key)
{
    tblServiceComplete->requireOpen();
    tblServiceComplete->setFilter(kKeyFilter, {key});
    // Editing an empty list would start a new log: a log that is gone is said so instead.
    if (tblServiceComplete->isEmpty())
        throw AppError(QStringLiteral("This service log no longer exists; it may have been deleted by another user."));
    // Entering edit state changes the state, so tblServiceCompleteEdited runs here and fills a
    // blank Repair Date.
    tblServiceComplete->edit();
    // Done is set on the row itself, and no control is bound to it; cancel() in btnCancelClick
    // undoes it.
    tblServiceComplete->setValue(QStringLiteral("Done"), true);
}

void TfrmServiceComplete::tblServiceCompleteEdited()
{
    // The date is filled only in Edit state and only when blank. For example, a log whose repair
    // date already holds yesterday keeps yesterday.
    if (tblServiceComplete->state() == DatasetState::Edit && tblServiceComplete->isBlank(QStringLiteral("Repair Date")))
        tblServiceComplete->setValue(QStringLiteral("Repair Date"), QDate::currentDate());
}

void TfrmServiceComplete::btnOKClick()
{
    // There are two refusals. A parse that gives an invalid date is reported as a missing date,
    // and no parse at all is reported as text that is not a date.
    const std::optional<QDate> completed = ui->ebCompletionDate->parsedDate();
    if (completed && !completed->isValid()) {
        ShowNotice(QStringLiteral("Please enter a completion date"), false);
        ui->ebCompletionDate->setFocus();
        return;
    }
    if (!completed) {
        ui->ebCompletionDate->markInvalidReported();
        ShowNotice(QStringLiteral("'%1' is not a valid date for Completion Date. Please correct it.")
                       .arg(ui->ebCompletionDate->lineEdit()->text().trimmed()),
            false);
        ui->ebCompletionDate->setFocus();
        return;
    }
    // Details are measured against the memo limit before posting, so the user is sent back to the
    // box that is too long.
    if (const QString problem =
            schema::textSizeProblem(QStringLiteral("Details"), schema::kMemoCharacters, ui->memDetails->toPlainText());
        !problem.isEmpty()) {
        ShowNotice(problem, false);
        ui->memDetails->setFocus();
        return;
    }
    // The key is taken now and captured by the callback, so a retry reloads the same log by its
    // ID.
    const int key = tblServiceComplete->value(QStringLiteral("ID")).toInt();
    postAndClose(this, *tblServiceComplete,
        {QStringLiteral("service log"), QStringLiteral("completing"),
            QStringLiteral("it could not be marked as completed"), QStringLiteral("entered")},
        [this, key] {
            // Completed meanwhile by the other user: there is nothing left to complete here.
            if (tblServiceComplete->value(QStringLiteral("Done")).toBool()) {
                ShowNotice(QStringLiteral("Another user has completed this service log meanwhile, with their date and "
                                          "details. It is no longer among the open logs."),
                    false);
                reject();
                return;
            }
            // Otherwise the log is filtered, checked and put into edit state again, so the user
            // can submit once more.
            loadService(key);
        });
}

void TfrmServiceComplete::btnCancelClick()
{
    // This discards the pending edit, including the Done set by loadService, before closing.
    tblServiceComplete->cancel();
    QDialog::reject();
}

void TfrmServiceComplete::reject()
{
    // It is guarded because Escape and the close box reach reject without any button wrapper, and
    // cancel on the table may throw.
    guarded([this] { btnCancelClick(); });
}

void TfrmServiceComplete::btnHelpClick()
{
    ShowHelpContext(150);
}

int ShowServicingCompleteDialog(QWidget* parent, int key)
{
    TfrmServiceComplete dialog(parent);
    return execLoaded(dialog, [&] { dialog.loadService(key); });
}
