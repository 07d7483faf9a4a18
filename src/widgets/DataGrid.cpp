/*
 * Shows a dataset's rows in a read-only table and keeps the table's current row and the dataset's
 * current row in step. DatasetModel follows the data source's current dataset: it rebuilds on
 * rowsReset, repaints rows on row, lookup and state changes, and reads each cell's text from the
 * dataset only when the view asks for it. DataGrid installs the model and links the two
 * directions. A change of the dataset's current row, or a model reset, selects the matching table
 * row through followDataset. A row the user picks moves the dataset through moveDataset. The
 * m_syncing flag stops a selection that the grid makes itself from being sent back to the dataset.
 */
#include "widgets/DataGrid.h"

#include "app/Notice.h"
#include "data/DataSource.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Longest text a cell lays out. Longer text is cut to this many characters plus one trailing mark,
// so a cell holds at most 501 characters.
constexpr int kCellCharacters = 500;

} // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) { }

Dataset* DatasetModel::dataset() const
{
    return m_dataset;
}

// Every connection from the old source to this model is dropped first, so a source that is no
// longer shown cannot re-attach the model. attach then takes the new source's current dataset, or
// none for a null source.
void DatasetModel::setSource(DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::datasetChanged, this, &DatasetModel::attach);
    attach();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Switches the model to the source's current dataset. The old dataset's signals are cut first, so
// its row numbers cannot reach this model after the switch. Each change signal is checked against
// m_rows, the count read at the last reset, so a row outside that count raises no dataChanged. The
// final reset rereads the row count.
void DatasetModel::attach()
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = m_source ? m_source->dataset() : nullptr;
    if (m_dataset) {
        connect(m_dataset, &Dataset::rowsReset, this, &DatasetModel::reset);
        connect(m_dataset, &Dataset::rowChanged, this, [this](int row) {
            if (row >= 0 && row < m_rows)
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // Lookups can alter the text of any row, so every counted row is repainted. With no rows
        // there is no valid range to name, so nothing is emitted.
        connect(m_dataset, &Dataset::lookupsChanged, this, [this] {
            if (m_rows > 0)
                Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        });
        connect(m_dataset, &Dataset::stateChanged, this, [this] {
            // The row being edited shows its new values once posted or cancelled.
            const int row = m_dataset->currentRow();
            if (row >= 0 && row < m_rows)
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    reset();
}

// Rows are counted once here and cached in m_rows, which rowCount returns. Every other method
// bounds its row checks by this count.
void DatasetModel::reset()
{
    beginResetModel();
    try {
        m_rows = m_dataset ? m_dataset->rowCount() : 0;
    } catch (const std::exception&) {
        m_rows = 0; // a list that cannot be read shows empty; the error is reported where it was asked for
    }
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Answers only alignment, display, tooltip, foreground and font; any other role gets an empty
// variant. Number columns are right-aligned without reading the field.
QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const GridColumn& column = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return column.number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    const bool styled = role == Qt::ForegroundRole || role == Qt::FontRole;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && !styled)
        return {};
    try {
        QString text = m_dataset->textAt(index.row(), column.field);
        // The warns test runs on the full text, before it is cut. That one result decides the
        // foreground colour, the bold font and the tooltip together.
        const bool warned = column.warns && column.warns(text);
        if (role == Qt::ForegroundRole)
            return warned ? QVariant(QColor(0xb0, 0x00, 0x00)) : QVariant();
        if (role == Qt::FontRole) {
            if (!warned)
                return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // A warned cell without a warning function falls through and shows its text as the
        // tooltip, as an unwarned cell does.
        if (role == Qt::ToolTipRole && warned && column.warning)
            return column.warning(text);
        if (text.size() > kCellCharacters) // a cell shows one line: laying out more costs time for nothing
            text = text.left(kCellCharacters) + QChar(0x2026);
        if (role == Qt::DisplayRole)
            text.replace(u'\n', u' ').remove(u'\r');
        return text;
    } catch (...) {
        return {}; // a field that cannot be read shows empty; painting never raises
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The grid owns its model, which lives as long as the grid. Rows are selected whole and never
// edited in place. Row height is fixed at the font height plus 6 pixels.
DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the list for the next control; the arrows move the record
    setAlternatingRowColors(true);
    setWordWrap(false);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A change of the table's current row is what moves the dataset; clicks, arrow keys and
    // Home/End all arrive here.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { moveDataset(current); });
    // A reset clears the selection, so after each one the selection is put back on the dataset's
    // current row.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowDoubleClicked();
    });
}

// Columns are set before the source, so the reset triggered by attaching already knows the column
// count. Widths are applied after both resets; a width of 0 keeps the default. The dataset's
// currentChanged is hooked now and again whenever the source swaps its dataset. UniqueConnection
// keeps a repeat of the same hook from doubling.
void DataGrid::setSource(DataSource* source, const QList<GridColumn>& columns)
{
    m_model->setColumns(columns);
    m_model->setSource(source);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, columns[c].width);
    if (source)
        connect(source, &DataSource::datasetChanged, this, [this] {
            if (Dataset* d = m_model->dataset())
                connect(d, &Dataset::currentChanged, this, &DataGrid::followDataset, Qt::UniqueConnection);
            followDataset();
        });
    if (Dataset* d = m_model->dataset())
        connect(d, &Dataset::currentChanged, this, &DataGrid::followDataset, Qt::UniqueConnection);
    followDataset();
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // Home and End go to the first and last record, as in any list (the table's own keys
    // would only move between columns of one row).
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && m_model->rowCount() > 0) {
        // The column in use is kept. When there is no current index its column is -1, and column 0
        // is used instead.
        const int row = event->key() == Qt::Key_Home ? 0 : m_model->rowCount() - 1;
        setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::setHeaderHidden(bool hidden)
{
    horizontalHeader()->setVisible(!hidden);
}

// Selects the table row matching the dataset's current row. The selection is cleared instead when
// the dataset is missing or inactive, or when its row lies outside the model's count. m_syncing is
// raised around each change, so moveDataset ignores the currentRowChanged this causes and does not
// move the dataset onto itself.
void DataGrid::followDataset()
{
    Dataset* d = m_model->dataset();
    const int row = d && d->isActive() ? d->currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount()) {
        m_syncing = true;
        selectionModel()->clearSelection();
        m_syncing = false;
        return;
    }
    // The table is already on that row with it selected, so nothing changes and the view is not
    // scrolled again.
    if (currentIndex().row() == row && selectionModel()->isRowSelected(row, {}))
        return;
    m_syncing = true;
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    m_syncing = false;
}

// Moves the dataset to the row the user made current. Changes made by followDataset, invalid
// indexes and a missing or inactive dataset are ignored. The move runs through guarded; afterwards
// the dataset's row is compared with the requested one to tell whether the move happened.
void DataGrid::moveDataset(const QModelIndex& current)
{
    if (m_syncing || !current.isValid())
        return;
    Dataset* d = m_model->dataset();
    if (!d || !d->isActive())
        return;
    guarded([&] { d->moveTo(current.row()); });
    if (d->currentRow() != current.row()) {
        // The move was refused (the row being left could not be saved): back to the dataset's
        // row once the click that asked for the move is over, or the click would win.
        QMetaObject::invokeMethod(this, &DataGrid::followDataset, Qt::QueuedConnection);
    }
}
