/*
 * Lists the service logs of the opened inventory in a lazily read grid and shows the selected
 * log's fields below it. The find box, completion box and two date boxes all lead to applyFilter,
 * which builds a ServiceLogFilter from the controls, hands it to the model and selects the first
 * row. The find box waits for a pause in typing through a single-shot timer, while the other
 * controls filter at once. Each signal handler runs inside guarded. Every change of the current
 * row refills the details from the model's log for that row, and the status bar label keeps the
 * count of rows listed.
 */
#include "ui/servicenook/TfrmServiceHistory.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "ui_TfrmServiceHistory.h"
#include "widgets/DataControls.h"
#include "widgets/Icons.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

namespace {

// The widths of the list's columns, as wide as a typical value and at least as wide as
// their captions; the details take the rest.
struct ColumnWidth {
    // Pairs a grid column with the sample text its width is measured on.
    ServiceHistoryModel::Column column;
    const char* typical; // a typical value; nullptr for a date
};
// Details is not in this table; as the last section it stretches over whatever width is left.
constexpr ColumnWidth kColumnWidths[] = {
    {ServiceHistoryModel::ServiceDate, nullptr},
    {ServiceHistoryModel::Machine, "ENG-WS-000000"},
    {ServiceHistoryModel::Item, "16 GB DDR4 memory"},
    {ServiceHistoryModel::Vendor, "Harbour Systems Ltd"},
    {ServiceHistoryModel::Technician, "S. Okafor"},
    {ServiceHistoryModel::Completed, ""},
    {ServiceHistoryModel::CompletionDate, nullptr},
};

} // namespace

TfrmServiceHistory::TfrmServiceHistory(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmServiceHistory>())
{
    ui->setupUi(this);
    m_model = new ServiceHistoryModel(this);
    m_model->setObjectName(QStringLiteral("mdlServiceLogs"));

    // The list: newest first, as the database orders it; rows are read as they are shown.
    QTableView* grid = ui->grdServiceLogs;
    grid->setModel(m_model);
    grid->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels, and the minimum height below counts them too.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics header = grid->horizontalHeader()->fontMetrics();
    for (const auto& [column, typical] : kColumnWidths) {
        const QString caption = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A date column is measured on a sample date written by DateBox, so its width follows the
        // date format DateBox uses.
        const QString value = typical ? QLatin1String(typical) : DateBox::textFor(QDate(2000, 12, 28));
        // The width is whichever is wider, the value in the grid's font or the caption in the
        // header's font, plus 14 pixels. The Completed column's sample is empty, so its caption
        // alone sets its width.
        grid->setColumnWidth(
            column, std::max(grid->fontMetrics().horizontalAdvance(value), header.horizontalAdvance(caption)) + 14);
    }
    // Lets eventFilter see the grid's key presses, so Enter opens the details.
    grid->installEventFilter(this);
    // However small the window, the list shows a few logs; the details scroll instead.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
        5 * grid->verticalHeader()->defaultSectionSize() + grid->horizontalScrollBar()->sizeHint().height() + 4);

    // The details: read-only, reached with the mouse; Tab goes from the list to the details text.
    const QColor navy(0x00, 0x00, 0x80);
    // Click focus keeps these boxes out of the Tab order, which is why Tab goes from the list
    // straight to the details text. The reference is shown in a colour of its own.
    for (QLineEdit* text : {ui->ebReference, ui->ebMachine, ui->ebPart, ui->ebSoftware, ui->ebVendor, ui->ebServiceDate,
             ui->ebTechnician, ui->ebCompleted, ui->ebRepairDate}) {
        text->setFocusPolicy(Qt::ClickFocus);
        setReadOnlyColour(text, text == ui->ebReference ? QColor(0x80, 0x00, 0x00) : navy);
    }
    setReadOnlyColour(ui->memDetails, navy);
    ui->memDetails->setMinimumHeight(3 * ui->memDetails->fontMetrics().lineSpacing() + 12);
    // The list takes what the window gains; the details keep their height.
    ui->splHistory->setStretchFactor(0, 1);
    ui->splHistory->setStretchFactor(1, 0);
    ui->splHistory->setCollapsible(0, false);
    // The list starts at 400 pixels and the details at their smallest size plus two lines of text.
    ui->splHistory->setSizes({400, ui->grpDetails->minimumSizeHint().height() + 2 * fontMetrics().lineSpacing()});

    for (DateBox* box : {ui->deFrom, ui->deTo}) {
        box->setClearButton(true, QStringLiteral("No limit"));
        // The boxes are sized on the same sample date as the grid's date columns, plus 70 pixels,
        // and may grow by 30 more.
        const int dateWidth = box->fontMetrics().horizontalAdvance(DateBox::textFor(QDate(2000, 12, 28))) + 70;
        box->setMinimumWidth(dateWidth);
        box->setMaximumWidth(dateWidth + 30);
        connect(box, &DateBox::dateChanged, this, [this] { guarded([this] { deDateChange(); }); });
        connect(box, &DateBox::invalidDate, this,
            [this](const QString& text) { guarded([this, text] { deDateInvalid(text); }); });
    }

    auto* count = new QLabel(this);
    count->setObjectName(QStringLiteral("labCount"));
    ui->StatusBar1->addWidget(count, 1);

    ui->actRefresh->setIcon(glyphIcon(Glyph::Refresh));
    ui->tbrHistory->setIconSize(QSize(20, 20));
    ui->tbrHistory->setContextMenuPolicy(Qt::PreventContextMenu);
    setContextMenuPolicy(Qt::NoContextMenu);

    // Each keystroke restarts the single-shot timer, so the list is filtered only once typing has
    // paused for kFindDelay milliseconds.
    m_findDelay = new QTimer(this);
    m_findDelay->setObjectName(QStringLiteral("tmrFind"));
    m_findDelay->setSingleShot(true);
    m_findDelay->setInterval(kFindDelay);
    connect(m_findDelay, &QTimer::timeout, this, [this] { guarded([this] { applyFilter(); }); });

    connect(ui->ebFind, &QLineEdit::textChanged, this, [this] { guarded([this] { ebFindChange(); }); });
    connect(ui->ebFind, &QLineEdit::returnPressed, this, [this] { guarded([this] { ebFindReturnPressed(); }); });
    connect(ui->cboShow, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cboShowChange(); }); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { guarded([this] { showCurrentLog(); }); });
    connect(grid, &QTableView::doubleClicked, this, [this] { guarded([this] { grdServiceLogsDblClick(); }); });
    const std::pair<QAction*, void (TfrmServiceHistory::*)()> commands[] = {
        {ui->actRefresh, &TfrmServiceHistory::actRefreshClick},
        {ui->actHelp, &TfrmServiceHistory::actHelpClick},
        {ui->actContents, &TfrmServiceHistory::actContentsClick},
        {ui->actClose, &TfrmServiceHistory::actCloseClick},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });

    // Keeps the first size within 90% of the screen's free area but never below the window's
    // minimum size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9).expandedTo(minimumSize()));
    m_placement = new FormPlacement(this, QStringLiteral("Servicenook"));
    m_placement->keepHeight(ui->scrDetails);
    setHelpContext(this, kHelpContext);
    // Labels the empty list until FormCreate reads the first one.
    showCount();
}

TfrmServiceHistory::~TfrmServiceHistory() = default;

void TfrmServiceHistory::FormCreate()
{
    // The model needs its folder before its first read, so the folder is set before applyFilter.
    m_model->setDataDirectory(InventoryDirectory());
    applyFilter();
}

ServiceLogFilter TfrmServiceHistory::currentFilter() const
{
    ServiceLogFilter filter;
    filter.text = ui->ebFind->text().trimmed();
    // Index 1 is Open and index 2 is Completed; any other index, -1 included, lists all logs.
    switch (ui->cboShow->currentIndex()) {
    case 1:
        filter.completion = ServiceLogFilter::Completion::Open;
        break;
    case 2:
        filter.completion = ServiceLogFilter::Completion::Completed;
        break;
    default:
        filter.completion = ServiceLogFilter::Completion::All;
        break;
    }
    const std::optional<QDate> from = ui->deFrom->parsedDate();
    const std::optional<QDate> to = ui->deTo->parsedDate();
    // An empty optional means the box holds text that is not a date, so the bound the model last
    // listed is kept.
    filter.from = from ? *from : m_model->filter().from;
    filter.to = to ? *to : m_model->filter().to;
    return filter;
}

void TfrmServiceHistory::applyFilter()
{
    // Stops a pending timer, so pressing Enter right after typing does not filter the same text a
    // second time.
    m_findDelay->stop();
    try {
        m_model->setFilter(currentFilter());
    } catch (...) {
        showCount();
        showCurrentLog();
        throw;
    }
    selectRow(m_model->rowCount() > 0 ? 0 : -1);
    showCount();
}

void TfrmServiceHistory::ebFindChange()
{
    m_findDelay->start();
}

void TfrmServiceHistory::ebFindReturnPressed()
{
    applyFilter();
}

void TfrmServiceHistory::cboShowChange()
{
    applyFilter();
}

void TfrmServiceHistory::deDateChange()
{
    applyFilter();
}

void TfrmServiceHistory::deDateInvalid(const QString& text)
{
    // Nothing is filtered here, so the list stays as it was. The notice shows today's date as an
    // example of what to type.
    ShowNotice(QStringLiteral("'%1' is not a date. Type a service date such as %2, or leave the box empty for no "
                              "limit; the list stays as it was.")
                   .arg(text, DateBox::textFor(QDate::currentDate())),
        false);
}

void TfrmServiceHistory::actRefreshClick()
{
    // The selected log stays selected where it is still listed.
    const ServiceLogRow* current = m_model->log(ui->grdServiceLogs->currentIndex().row());
    // Only the reference is kept, because the log pointer is no longer valid once refresh reads
    // the list again.
    const qint64 id = current ? current->id : -1;
    m_model->refresh();
    const int row = id >= 0 ? m_model->rowOfKey(id) : -1;
    // For example, if log 42 was selected and is now listed in row 3, row 3 is selected. If log 42
    // is gone, row 0 is selected, and if the list is empty, nothing is.
    selectRow(row >= 0 ? row : (m_model->rowCount() > 0 ? 0 : -1));
    showCount();
}

void TfrmServiceHistory::actHelpClick()
{
    ShowHelpContext(kHelpContext);
}

void TfrmServiceHistory::actContentsClick()
{
    // Opens the help contents rather than this window's topic.
    ShowHelpContext(130);
}

void TfrmServiceHistory::actCloseClick()
{
    close();
}

void TfrmServiceHistory::grdServiceLogsDblClick()
{
    // The details of the log: shown again if their pane was pushed away, and ready to read.
    if (ui->grdServiceLogs->currentIndex().row() < 0)
        return;
    // Shorter than the text's minimum height means the splitter has squeezed the details out of
    // view. They get back their preferred height but never more than half: with 600 pixels in all
    // and a preferred height of 250, the split is 350 and 250, and with a preferred height of 400
    // it is 300 and 300.
    if (ui->scrDetails->height() < ui->memDetails->minimumHeight()) {
        const int total = ui->splHistory->height();
        const int details = std::min(ui->grpDetails->sizeHint().height(), total / 2);
        ui->splHistory->setSizes({total - details, details});
    }
    ui->scrDetails->ensureWidgetVisible(ui->memDetails);
    ui->memDetails->setFocus(Qt::OtherFocusReason);
    ui->memDetails->moveCursor(QTextCursor::Start);
}

bool TfrmServiceHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->grdServiceLogs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { grdServiceLogsDblClick(); });
            // Consuming the key stops the grid from handling Enter itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmServiceHistory::selectRow(int row)
{
    QTableView* grid = ui->grdServiceLogs;
    if (row < 0) {
        grid->selectionModel()->clearCurrentIndex();
        grid->selectionModel()->clearSelection();
        // The details are refreshed here directly, because currentRowChanged may not be sent when
        // the current row does not change.
        showCurrentLog();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(index);
    showCurrentLog();
}

void TfrmServiceHistory::showCurrentLog()
{
    // With no current row the row is -1, for which the model returns nullptr; the details are then
    // disabled and emptied.
    const ServiceLogRow* log = m_model->log(ui->grdServiceLogs->currentIndex().row());
    ui->grpDetails->setEnabled(log != nullptr);
    const auto date = [](const QDate& d) { return DateBox::textFor(d); };
    const std::pair<QLineEdit*, QString> texts[] = {
        {ui->ebReference, log ? QString::number(log->id) : QString()},
        {ui->ebMachine, log ? log->machine : QString()},
        {ui->ebPart, log ? log->part : QString()},
        {ui->ebSoftware, log ? log->product : QString()},
        {ui->ebVendor, log ? log->vendor : QString()},
        {ui->ebServiceDate, log ? date(log->serviceDate) : QString()},
        {ui->ebTechnician, log ? log->technician : QString()},
        {ui->ebCompleted, log ? (log->done ? QStringLiteral("Yes") : QStringLiteral("No, still open")) : QString()},
        {ui->ebRepairDate, log ? date(log->repairDate) : QString()},
    };
    for (const auto& [edit, text] : texts) {
        edit->setText(text);
        // Shows each text from its start when it is longer than its box.
        edit->setCursorPosition(0);
    }
    ui->memDetails->setPlainText(log ? log->details : QString());
}

void TfrmServiceHistory::showCount()
{
    // Finds the label by the object name given to it in the constructor.
    auto* label = ui->StatusBar1->findChild<QLabel*>(QStringLiteral("labCount"));
    const int count = m_model->rowCount();
    QString text;
    if (count == 0)
        text = QStringLiteral("No service logs listed");
    else if (count == 1)
        text = QStringLiteral("1 service log listed");
    else
        text = QStringLiteral("%1 service logs listed").arg(QLocale().toString(count));
    label->setText(text);
}
