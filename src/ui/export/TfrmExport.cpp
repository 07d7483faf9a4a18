/*
 * Runs an inventory export to a workbook on a worker thread behind a modal progress dialog, then
 * reports the outcome. ExportInventory asks for the file and runs the dialog through runExport.
 * Only after the dialog is destroyed does it show errors, read problems and cut-cell counts, and
 * open the file. startExport creates the InventoryExport job and a QThread. The worker sends log
 * lines to the GUI thread by queued calls and progress through two atomics that a 100 ms timer
 * polls. When the thread finishes, exportFinished collects the results and any stored exception
 * and closes the dialog; cancelling only asks the job to stop.
 */
#include "ui/export/TfrmExport.h"

#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "export/ExportCancelled.h"
#include "export/InventoryExport.h"
#include "ui_TfrmExport.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kHelpContext = 100;

// The folder of the last export, kept with the window's settings.
QString lastFolder()
{
    // Falls back from the stored folder to Documents, then to the home folder; each candidate must
    // be an existing directory.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganisation),
        QLatin1String(kSettingsApplication));
    QString folder = settings.value(QStringLiteral("TfrmExport/Folder")).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

void rememberFolder(const QString& file)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganisation),
        QLatin1String(kSettingsApplication));
    settings.setValue(QStringLiteral("TfrmExport/Folder"), QFileInfo(file).absolutePath());
}

// Asks where the workbook goes; empty when the user cancels.
QString chooseWorkbookFile(QWidget* parent)
{
    // The suggested name carries today's date in ISO form (year-month-day).
    const QString name =
        QStringLiteral("Inventory %1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate));
    QFileDialog dialog(parent, QStringLiteral("Export the Inventory to a Workbook"), QDir(lastFolder()).filePath(name),
        QStringLiteral("Excel workbooks (*.xlsx)"));
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // An empty result is how ExportInventory knows the user cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

TfrmExport::TfrmExport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TfrmExport>())
{
    ui->setupUi(this);
    setFixedSize(392, 372);
    setHelpContext(this, kHelpContext);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
    ui->prgExport->setRange(0, 0); // busy until the records are counted
    ui->labProgress->setText(QStringLiteral("Reading the inventory"));
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { guarded([this] { showProgress(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] { guarded([this] { btnHelpClick(); }); });
}

TfrmExport::~TfrmExport()
{
    // The worker's lambda captures this, so the job must be told to stop and the thread waited for
    // before the members it touches are destroyed.
    if (m_worker) {
        if (m_export)
            m_export->cancel();
        m_worker->wait();
        delete m_worker;
    }
}

bool TfrmExport::isRunning() const
{
    // This turns false as soon as the thread ends, possibly before the queued exportFinished has
    // run.
    return m_worker && !m_worker->isFinished();
}

void TfrmExport::log(const QString& line)
{
    ui->memStatus->appendPlainText(line);
}

void TfrmExport::startExport(const QString& dataDirectory, const QString& fileName)
{
    // A call while an export runs is ignored. A finished thread is waited for and deleted before a
    // new one replaces it.
    if (isRunning())
        return;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_export = std::make_unique<InventoryExport>(dataDirectory, fileName);
    // Every result is reset, so a second run cannot report the first run's error, problems or
    // success.
    m_failure = nullptr;
    m_error.clear();
    m_readProblems.clear();
    m_cutCells = 0;
    m_cancelRequested = false;
    m_succeeded = false;
    m_done = 0;
    m_total = 0;
    // The job pointer stays valid while the thread runs, because m_export is replaced only after
    // any earlier thread has been waited for.
    InventoryExport* job = m_export.get();
    m_worker = QThread::create([this, job] {
        InventoryExport::Listener listener;
        listener.log = [this](const QString& line) {
            // Widgets are touched only on the GUI thread, so each line is copied into a queued
            // call on this dialog.
            QMetaObject::invokeMethod(this, [this, line] { log(line); }, Qt::QueuedConnection);
        };
        listener.progress = [this](qint64 done, qint64 total) {
            // total is stored before done. The two loads in showProgress may still see different
            // updates, which is why done is clamped there.
            m_total.store(total, std::memory_order_relaxed);
            m_done.store(done, std::memory_order_relaxed);
        };
        try {
            job->run(listener);
        } catch (...) {
            // The exception is read in exportFinished only after wait, which orders this write
            // before that read.
            m_failure = std::current_exception();
        }
    });
    m_worker->setObjectName(QStringLiteral("Inventory export"));
    // With the dialog as context, the finished signal from the worker is delivered as a queued
    // call on the GUI thread.
    connect(m_worker, &QThread::finished, this, [this] { guarded([this] { exportFinished(); }); });
    m_worker->start();
    m_progressTimer->start();
}

bool TfrmExport::runExport(const QString& dataDirectory, const QString& fileName)
{
    startExport(dataDirectory, fileName);
    exec();
    return m_succeeded;
}

void TfrmExport::showProgress()
{
    const qint64 total = m_total.load(std::memory_order_relaxed);
    const qint64 done = std::min(m_done.load(std::memory_order_relaxed), total);
    if (m_cancelRequested) {
        ui->labProgress->setText(QStringLiteral("Cancelling"));
        return;
    }
    // Until a total is known, the busy indicator stays.
    if (total <= 0)
        return;
    // The bar counts in thousandths, so that any number of records fits its range.
    ui->prgExport->setRange(0, 1000);
    // For example, 2,500 of 10,000 records gives 2500 * 1000 / 10000 = 250, a quarter of the bar.
    ui->prgExport->setValue(int(done * 1000 / total));
    // After the last record the workbook file is compressed and saved, which takes a while.
    if (done == total && isRunning()) {
        ui->labProgress->setText(QStringLiteral("Saving the workbook"));
        return;
    }
    const QLocale locale;
    ui->labProgress->setText(
        QStringLiteral("%1 of %2 records").arg(locale.toString(done), locale.toString(total)));
}

void TfrmExport::exportFinished()
{
    m_progressTimer->stop();
    // Waiting ensures the thread has fully ended before its results are read or a later start
    // deletes it.
    m_worker->wait();
    m_readProblems = m_export->readProblems();
    m_cutCells = m_export->cutCells();
    if (m_failure) {
        try {
            std::rethrow_exception(m_failure);
        } catch (const ExportCancelled&) {
            // A cancelled export counts as neither an error nor a success: no message is kept and
            // the dialog is rejected.
            m_cancelRequested = true;
        } catch (...) {
            m_error = exceptionMessage(std::current_exception());
        }
    } else {
        m_succeeded = true;
        // A last update shows the final record count instead of the saving text.
        showProgress();
    }
    // done ends the exec in runExport, which then returns m_succeeded.
    done(m_succeeded ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmExport::btnCancelClick()
{
    if (!isRunning()) {
        // Calling the base reject directly avoids the override below, which would come straight
        // back here.
        QDialog::reject();
        return;
    }
    // Repeated clicks while the job is stopping are ignored; the dialog closes from
    // exportFinished.
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_export->cancel();
    ui->btnCancel->setEnabled(false);
    log(QStringLiteral("Cancelling the export"));
    showProgress();
}

void TfrmExport::btnHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmExport::reject()
{
    // Escape stops the export; the window closes once it has stopped.
    guarded([this] { btnCancelClick(); });
}

void TfrmExport::closeEvent(QCloseEvent* event)
{
    if (isRunning()) {
        // The window stays open until the worker ends; the close request becomes a cancel.
        event->ignore();
        guarded([this] { btnCancelClick(); });
        return;
    }
    QDialog::closeEvent(event);
}

void ExportInventory(QWidget* parent)
{
    const QString file = chooseWorkbookFile(parent);
    if (file.isEmpty())
        return;
    rememberFolder(file);
    QString error;
    QStringList problems;
    int cutCells = 0;
    bool written = false;
    {
        // The dialog lives in this block, so it is destroyed before any message box appears.
        TfrmExport frmExport(parent);
        written = frmExport.runExport(InventoryDirectory(), file);
        error = frmExport.errorMessage();
        problems = frmExport.readProblems();
        cutCells = frmExport.cutCells();
    }
    // The window is gone before anything more is said.
    if (!error.isEmpty())
        ShowErrorBox(error);
    if (!problems.isEmpty())
        ShowErrorBox(problems.join(QLatin1Char('\n')) +
            QStringLiteral("\n\nThose worksheets were left empty in the workbook."));
    // Cut cells are reported only for a workbook that was actually written.
    if (written && cutCells > 0)
        ShowNotice(QStringLiteral("%1 of the exported texts were longer than a spreadsheet cell holds; each was cut "
                                  "to its first 32,767 characters in the workbook.")
                       .arg(cutCells),
            false);
    // If OpenUrl fails, the user is told where the file went, with the path in the platform's
    // native separators.
    if (written && !OpenUrl(QUrl::fromLocalFile(file).toString()))
        ShowNotice(QStringLiteral("The inventory was exported to %1, but no spreadsheet program is set up on this "
                                  "computer to open it.")
                       .arg(QDir::toNativeSeparators(file)),
            false);
}
