/*
 * Runs the report program's window. The filter controls feed currentFilter, and applyFilter
 * reloads the ReportryRecords model through the shared inventory connection while keeping choices
 * that are still listed. Typed text waits on a single-shot timer, while the kind, vendor and
 * location boxes and F5 reload at once. The keys of the chosen rows, gathered by chosenKeys, drive
 * the button states through showCount and, through chosenReports, the detail reports sent to
 * screen, printer or a PDF file. FormCreate must run after construction to fill the boxes and make
 * the first list.
 */
#include "ui/reportry/TfrmReportry.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRenderer.h"
#include "ui_TfrmReportry.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <set>

namespace {

// InventoryDirectory is asked on every call, not stored here.
const Connection& inventory()
{
    return Connection::shared(InventoryDirectory());
}

// A file name made of the record's name, kept to characters every file system takes.
QString fileNameFor(const QList<DetailReport>& reports)
{
    if (reports.size() != 1)
        return QStringLiteral("Reports.pdf");
    QString name = reports.first().title + QLatin1Char(' ') + reports.first().name;
    // Anything other than letters, digits, hyphens and dots becomes a space, and simplified then
    // merges and trims the spaces: title Machine with name Desk 3/B gives Machine Desk 3 B.pdf.
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
            c = u' ';
    return name.simplified() + QStringLiteral(".pdf");
}

} // namespace

TfrmReportry::TfrmReportry(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmReportry>()), m_records(new ReportryRecords(this))
{
    ui->setupUi(this);
    ui->grdRecords->setModel(m_records);
    ui->grdRecords->horizontalHeader()->setHighlightSections(false);
    ui->grdRecords->verticalHeader()->setDefaultSectionSize(ui->grdRecords->fontMetrics().height() + 6);
    ui->cboKind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The vendor and location boxes are sized for 18 characters plus an icon, not for their
    // longest entry.
    ui->cboVendor->setMinimumContentsLength(18);
    ui->cboLocation->setMinimumContentsLength(18);
    ui->cboVendor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->cboLocation->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui->layFilter->setColumnStretch(3, 1);

    // Each keystroke restarts this single-shot timer, so typing a word reloads the list once,
    // kFindDelay milliseconds after the last key.
    m_findDelay = new QTimer(this);
    m_findDelay->setObjectName(QStringLiteral("tmrFind"));
    m_findDelay->setSingleShot(true);
    m_findDelay->setInterval(kFindDelay);
    connect(m_findDelay, &QTimer::timeout, this, [this] { guarded([this] { applyFilter(); }); });
    connect(ui->ebFind, &QLineEdit::textChanged, this, [this] { guarded([this] { ebFindChange(); }); });
    // Return does not wait for the pause. applyFilter stops the timer, so the pending timeout does
    // not load the list a second time.
    connect(ui->ebFind, &QLineEdit::returnPressed, this, [this] { guarded([this] { applyFilter(); }); });
    connect(ui->cboKind, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cboKindChange(); }); });
    for (QComboBox* box : {ui->cboVendor, ui->cboLocation})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { applyFilter(); }); });
    connect(ui->grdRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showCount(); });
    connect(ui->grdRecords, &QTableView::doubleClicked, this, [this] { guarded([this] { btnPreviewClick(); }); });
    const std::pair<QPushButton*, void (TfrmReportry::*)()> buttons[] = {
        {ui->btnSelectAll, &TfrmReportry::btnSelectAllClick},
        {ui->btnPreview, &TfrmReportry::btnPreviewClick},
        {ui->btnPrint, &TfrmReportry::btnPrintClick},
        {ui->btnSavePdf, &TfrmReportry::btnSavePdfClick},
        {ui->btnHelp, &TfrmReportry::btnHelpClick},
        {ui->btnClose, &TfrmReportry::btnCloseClick},
    };
    // Each lambda gets its own copy of the member pointer for its button.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });

    // F5 reads the list again, with the changes made since.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setObjectName(QStringLiteral("scRefresh"));
    connect(refresh, &QShortcut::activated, this, [this] { guarded([this] { applyFilter(); }); });

    chooseFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Reports as PDF"), suggested, QStringLiteral("PDF documents (*.pdf)"));
    };

    // The starting size is capped at 90% of the primary screen's free area but never set below the
    // minimum size; a 1920×1040 free area allows at most 1728×936.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9).expandedTo(minimumSize()));
    m_placement = new FormPlacement(this, QStringLiteral("Reportry"));
    setHelpContext(this, kHelpContext);
    showCount();
}

TfrmReportry::~TfrmReportry() = default;

void TfrmReportry::FormCreate()
{
    // The boxes are filled before the first load because currentFilter reads them.
    fillChoices();
    applyFilter();
}

void TfrmReportry::fillChoices()
{
    // Signals stay blocked while the boxes are cleared and refilled, so adding items does not
    // start reloads. The blockers release when the method ends.
    const QSignalBlocker vendorQuiet(ui->cboVendor);
    const QSignalBlocker locationQuiet(ui->cboLocation);
    ui->cboVendor->clear();
    // The item data carries the filter value: -1 for any vendor and an empty string for any
    // location, otherwise the vendor's ID or the location text.
    ui->cboVendor->addItem(QStringLiteral("(any vendor)"), -1);
    QSqlQuery vendors = inventory().run(QStringLiteral(
        "SELECT \"ID\", \"Organisation\" FROM \"Vendors\" ORDER BY \"Organisation\", \"ID\""));
    while (vendors.next())
        ui->cboVendor->addItem(vendors.value(1).toString(), vendors.value(0).toInt());
    ui->cboLocation->clear();
    ui->cboLocation->addItem(QStringLiteral("(any location)"), QString());
    // Locations are taken from machines alone, since parts are filtered by the location of their
    // machine.
    for (const QVariant& location : inventory().column(QStringLiteral(
             "SELECT DISTINCT \"Location\" FROM \"Computers\" WHERE \"Location\" IS NOT NULL ORDER BY \"Location\"")))
        ui->cboLocation->addItem(location.toString(), location.toString());
}

ReportryFilter TfrmReportry::currentFilter() const
{
    ReportryFilter filter;
    // The index is clamped to 0..3, so an empty box (index -1) gives kind 0.
    filter.kind = ReportKind(std::clamp(ui->cboKind->currentIndex(), 0, 3));
    filter.text = ui->ebFind->text();
    // A box with no current item has no valid data, which means any vendor.
    filter.vendorId = ui->cboVendor->currentData().isValid() ? ui->cboVendor->currentData().toInt() : -1;
    // A disabled location box keeps its choice but adds no location to the filter.
    if (ui->cboLocation->isEnabled())
        filter.location = ui->cboLocation->currentData().toString();
    return filter;
}

void TfrmReportry::cboKindChange()
{
    // Only machines and parts (by the machine they are fitted in) have a location.
    const ReportKind kind = currentFilter().kind;
    const bool located = kind == ReportKind::Machine || kind == ReportKind::Part;
    ui->cboLocation->setEnabled(located);
    ui->labLocation->setEnabled(located);
    applyFilter();
}

void TfrmReportry::ebFindChange()
{
    m_findDelay->start();
}

void TfrmReportry::applyFilter()
{
    m_findDelay->stop();
    const ReportryFilter filter = currentFilter();
    // Keys can only be compared within one kind, so changing the kind drops the choices and the
    // current row. Both are read before load, which resets the model and its selection.
    const bool sameKind = filter.kind == m_records->kind();
    const QList<int> chosen = sameKind ? chosenKeys() : QList<int>();
    const int current = sameKind && ui->grdRecords->currentIndex().isValid()
        ? m_records->keyAt(ui->grdRecords->currentIndex().row())
        : -1;
    m_records->load(inventory(), filter);

    // What was chosen and is still listed stays chosen.
    const std::set<int> keep(chosen.begin(), chosen.end());
    QItemSelection selection;
    int currentRow = -1;
    for (int row = 0; row < m_records->rowCount(); ++row) {
        const int key = m_records->keyAt(row);
        // Each kept row is selected across all its columns.
        if (keep.count(key))
            selection.select(m_records->index(row, 0), m_records->index(row, m_records->columnCount() - 1));
        if (key == current)
            currentRow = row;
    }
    QItemSelectionModel* model = ui->grdRecords->selectionModel();
    // NoUpdate puts the current row back without touching the selection, which ClearAndSelect then
    // replaces as a whole.
    if (currentRow >= 0)
        model->setCurrentIndex(m_records->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    // When no choice survives, the first row is chosen, so a non-empty list always starts with a
    // choice.
    if (selection.isEmpty() && m_records->rowCount() > 0)
        ui->grdRecords->selectRow(0);
    ui->grdRecords->resizeColumnsToContents();
    // Columns fit their contents, but none grows wider than 260 pixels.
    for (int c = 0; c < m_records->columnCount(); ++c)
        ui->grdRecords->setColumnWidth(c, std::min(ui->grdRecords->columnWidth(c), 260));
    showCount();
}

QList<int> TfrmReportry::chosenKeys() const
{
    // A row counts as chosen when any of its cells is selected.
    std::set<int> rows;
    // selectedIndexes gives one index per cell. The set keeps each row once and sorts the rows, so
    // cells in rows 2, 2 and 0 give the keys of rows 0 and 2.
    for (const QModelIndex& index : ui->grdRecords->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QList<int> keys;
    for (int row : rows)
        keys << m_records->keyAt(row);
    return keys;
}

void TfrmReportry::showCount()
{
    const int listed = m_records->rowCount();
    const int chosen = static_cast<int>(chosenKeys().size());
    // Reads, for example, "3 machines listed, 1 chosen".
    ui->labCount->setText(QStringLiteral("%1 listed, %2 chosen").arg(m_records->countText(listed)).arg(chosen));
    for (QPushButton* button : {ui->btnPreview, ui->btnPrint, ui->btnSavePdf})
        button->setEnabled(chosen > 0);
    ui->btnSelectAll->setEnabled(listed > 0);
}

void TfrmReportry::btnSelectAllClick()
{
    ui->grdRecords->selectAll();
}

QList<DetailReport> TfrmReportry::chosenReports()
{
    const QList<int> keys = chosenKeys();
    if (keys.isEmpty()) {
        ShowNotice(QStringLiteral("Choose one or more records in the list first."), false);
        return {};
    }
    // Up to kManyRecords keys go ahead without asking. At 201 the user is asked first, and an
    // answer of 2 turns the request down.
    if (keys.size() > kManyRecords
        && ShowNotice(QStringLiteral("You chose %1. Each gets a report of its own, so this makes at least %2 pages "
                                     "and may take a while. Go ahead?")
                          .arg(m_records->countText(static_cast<int>(keys.size())))
                          .arg(keys.size()),
               true)
            == 2)
        return {};
    QList<DetailReport> reports;
    // The wait cursor is restored on both paths; when a report cannot be loaded, the error is
    // passed on after the cursor is back.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (int key : keys)
            reports << loadDetailReport(inventory(), m_records->kind(), key);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    return reports;
}

void TfrmReportry::btnPreviewClick()
{
    const QList<DetailReport> reports = chosenReports();
    outputReports(reports, ReportDevice::Screen, this);
}

void TfrmReportry::btnPrintClick()
{
    const QList<DetailReport> reports = chosenReports();
    outputReports(reports, ReportDevice::Printer, this);
}

void TfrmReportry::btnSavePdfClick()
{
    const QList<DetailReport> reports = chosenReports();
    if (reports.isEmpty())
        return;
    // A remembered folder that no longer exists is dropped.
    if (m_lastSaved.isEmpty() || !QFileInfo(m_lastSaved).isDir()) {
        // Documents, or the home folder where there is none: never the program's own folder.
        m_lastSaved = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (m_lastSaved.isEmpty() || !QFileInfo(m_lastSaved).isDir())
            m_lastSaved = QDir::homePath();
    }
    QString file = chooseFile(QDir(m_lastSaved).filePath(fileNameFor(reports)));
    if (file.isEmpty())
        return;
    // The check ignores case, so a name ending in .PDF keeps that ending and gets no second
    // extension.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // The folder is remembered only after writeReportsPdf returns, so a failed write keeps the
    // previous folder.
    const int pages = writeReportsPdf(reports, file);
    m_lastSaved = QFileInfo(file).absolutePath();
    // This status line stays until showCount next runs, for example "Saved 2 reports (5 pages) as"
    // followed by the path in native separators.
    ui->labCount->setText(QStringLiteral("Saved %1 (%2 %3) as %4")
                              .arg(reports.size() == 1 ? QStringLiteral("1 report")
                                                       : QStringLiteral("%1 reports").arg(reports.size()))
                              .arg(pages)
                              .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                              .arg(QDir::toNativeSeparators(file)));
}

void TfrmReportry::btnHelpClick()
{
    // Uses the same context the constructor gives the window.
    ShowHelpContext(kHelpContext);
}

void TfrmReportry::btnCloseClick()
{
    close();
}
