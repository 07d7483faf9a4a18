/*
 * Two list views share one vector of product records; each EntryListModel holds only positions
 * into that vector, so moving entries between the lists never copies or frees a record.
 * loadProducts fills the records from SoftwareProducts, the add and remove buttons edit the
 * right-hand list's positions, and OK moves the chosen records out of the vector into a
 * TInventoryItems result that takeResult hands over. Cancel and the close box both leave an empty
 * result, but only Cancel sets the cancelled flag. An event filter on panColumns lays out the
 * three columns whenever that panel is resized.
 */
#include "ui/software/QN_dlg_SelectID.h"

#include "app/FormPlacement.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Query.h"
#include "data/SqlDialect.h"
#include "ui_QN_dlg_SelectID.h"
#include "widgets/Icons.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QSet>
#include <algorithm>
#include <utility>

// The entries of one list: each refers to a record of the dialog by its position.
class EntryListModel : public QAbstractListModel {
public:
    // Keeps a reference to the dialog's vector, not a copy, so both models always see the same
    // records.
    EntryListModel(const std::vector<std::unique_ptr<TInventoryItem>>& records, QObject* parent)
        : QAbstractListModel(parent), m_records(records)
    {
    }

    // A flat list: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // record() gives null for a row out of range and for a record that OK has already
        // released, so such rows show nothing.
        const TInventoryItem* item = record(index.row());
        if (!item || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return item->Description;
    }

    const TInventoryItem* record(int row) const
    {
        if (row < 0 || row >= int(m_rows.size()))
            return nullptr;
        return m_records[std::size_t(m_rows[std::size_t(row)])].get();
    }
    // Unchecked, unlike record(); callers pass rows below rowCount().
    int recordAt(int row) const { return m_rows[std::size_t(row)]; }

    void append(const std::vector<int>& records)
    {
        if (records.empty())
            return;
        // The last row is first + count - 1; with 3 rows and 2 appended, rows 3 to 4 are
        // announced. The empty check above keeps last from falling below first.
        beginInsertRows({}, rowCount(), rowCount() + int(records.size()) - 1);
        m_rows.insert(m_rows.end(), records.begin(), records.end());
        endInsertRows();
    }

    void removeAt(int row)
    {
        // Removes one row; callers remove from the highest row down so the rows still to go keep
        // their numbers.
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }

    void assign(std::vector<int> records)
    {
        // A reset, not row inserts, so the views drop their selection and current row.
        beginResetModel();
        m_rows = std::move(records);
        endResetModel();
    }

private:
    const std::vector<std::unique_ptr<TInventoryItem>>& m_records;
    std::vector<int> m_rows;
};

namespace {

constexpr int kHelpContext = 160;
constexpr int kControlsWidth = 152;

// Half of a width rounded to the nearest whole number, a half to the even one.
int halfToEven(int width)
{
    // 7 gives 3 and a half, and both odd lead to 4; 5 gives 2, which stays; 8 gives 4.
    const int half = width / 2;
    return (width % 2 != 0 && half % 2 != 0) ? half + 1 : half;
}

} // namespace

TfrmItemIDSelection::TfrmItemIDSelection(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmItemIDSelection>()), m_result(std::make_unique<TInventoryItems>())
{
    ui->setupUi(this);
    m_items = new EntryListModel(m_records, this);
    m_selected = new EntryListModel(m_records, this);
    ui->lstItems->setModel(m_items);
    ui->lstSelectedItems->setModel(m_selected);
    // The middle column's fixed width is the same constant FormResize subtracts.
    ui->panControls->setFixedWidth(kControlsWidth);
    ui->btnAddAll->setIcon(glyphIcon(Glyph::Last));
    ui->btnRemoveAll->setIcon(glyphIcon(Glyph::First));
    // The filter turns each resize of panColumns into a FormResize call.
    ui->panColumns->installEventFilter(this);
    new FormPlacement(this, QStringLiteral("QN_dlg_SelectID"));
    setHelpContext(this, kHelpContext);
    connect(ui->btnAdd, &QPushButton::clicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connect(ui->lstItems, &QListView::doubleClicked, this, [this] { guarded([this] { btnAddClick(); }); });
    connect(ui->btnRemove, &QPushButton::clicked, this, [this] { guarded([this] { btnRemoveClick(); }); });
    connect(ui->lstSelectedItems, &QListView::doubleClicked, this, [this] { guarded([this] { btnRemoveClick(); }); });
    connect(ui->btnAddAll, &QToolButton::clicked, this, [this] { guarded([this] { btnAddAllClick(); }); });
    connect(ui->btnRemoveAll, &QToolButton::clicked, this, [this] { guarded([this] { btnRemoveAllClick(); }); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { guarded([this] { btnOKClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { guarded([this] { btnCancelClick(); }); });
}

TfrmItemIDSelection::~TfrmItemIDSelection() = default;

void TfrmItemIDSelection::loadProducts()
{
    // Both models are emptied before the records are cleared, so neither refers to a freed record.
    m_items->assign({});
    m_selected->assign({});
    m_records.clear();
    ui->labItemName->setText(QStringLiteral("Software Products"));
    ui->labSelectedName->setText(QStringLiteral("Selected Software Products"));

    const SqlDialect& sql = sqlDialect();
    // Sorted case-insensitively by publisher, then product name; ProductID breaks ties so equal
    // names keep a fixed order.
    Query products(
        QStringLiteral("SELECT ProductID, Publisher, ProductName, Version FROM SoftwareProducts ORDER BY "
                       "%1, %2, ProductID")
            .arg(sql.caseInsensitive(QStringLiteral("Publisher")), sql.caseInsensitive(QStringLiteral("ProductName"))));
    products.setSourceTable(QStringLiteral("SoftwareProducts"), false);
    products.setDataDirectory(InventoryDirectory());
    products.open();
    const int rows = products.rowCount();
    m_records.reserve(static_cast<std::size_t>(rows));
    std::vector<int> entries(static_cast<std::size_t>(rows));
    const QString keyField = QStringLiteral("ProductID");
    const QString textFields[] = {
        QStringLiteral("Publisher"), QStringLiteral("ProductName"), QStringLiteral("Version")};
    // Each row's entry is its own position in m_records, so the left list starts as 0 to rows - 1.
    for (int row = 0; row < rows; ++row) {
        auto item = std::make_unique<TInventoryItem>();
        // For example, publisher "Acme", product name "Editor" and an empty version give the
        // description "Acme Editor".
        item->ID = products.valueAt(row, keyField).toInt();
        // The fields joined by single blanks; an empty field adds no blank of its own.
        QStringList parts;
        for (const QString& field : textFields)
            if (QString text = products.textAt(row, field); !text.isEmpty())
                parts << text;
        item->Description = parts.join(u' ');
        m_records.push_back(std::move(item));
        entries[std::size_t(row)] = row;
    }
    products.close();
    m_items->assign(std::move(entries));
}

void TfrmItemIDSelection::btnAddClick()
{
    // Selected rows come in the order they were clicked; sorting them makes added entries keep the
    // left list's order.
    QModelIndexList chosen = ui->lstItems->selectionModel()->selectedRows();
    std::sort(
        chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // A product already in the selection is not added again.
    QSet<qint32> present;
    // Products already chosen are matched by ID, not by entry position.
    for (int row = 0; row < m_selected->rowCount(); ++row)
        present.insert(m_selected->record(row)->ID);
    std::vector<int> added;
    for (const QModelIndex& index : chosen)
        if (const TInventoryItem* item = m_items->record(index.row()); item && !present.contains(item->ID))
            added.push_back(m_items->recordAt(index.row()));
    m_selected->append(added);
}

void TfrmItemIDSelection::btnRemoveClick()
{
    QModelIndexList chosen = ui->lstSelectedItems->selectionModel()->selectedRows();
    // Sorted from the highest row down, so each removal leaves the rows still to be removed where
    // they were.
    std::sort(
        chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    for (const QModelIndex& index : chosen) // from the last to the first
        m_selected->removeAt(index.row());
}

void TfrmItemIDSelection::btnAddAllClick()
{
    // Replaces the right list with every left entry in left order, so entries already chosen are
    // not doubled and their earlier order is lost.
    std::vector<int> all(static_cast<std::size_t>(m_items->rowCount()));
    for (int row = 0; row < m_items->rowCount(); ++row)
        all[std::size_t(row)] = m_items->recordAt(row);
    m_selected->assign(std::move(all));
}

void TfrmItemIDSelection::btnRemoveAllClick()
{
    m_selected->assign({});
    m_result = std::make_unique<TInventoryItems>();
}

void TfrmItemIDSelection::btnOKClick()
{
    m_result = std::make_unique<TInventoryItems>();
    std::vector<int> chosen;
    for (int row = 0; row < m_selected->rowCount(); ++row)
        chosen.push_back(m_selected->recordAt(row));
    // The positions are copied first, then the right list is emptied, so it never shows a record
    // that has been released.
    m_selected->assign({});
    for (int record : chosen)
        m_result->Add(m_records[std::size_t(record)].release());
    m_cancelled = false;
    accept();
}

void TfrmItemIDSelection::btnCancelClick()
{
    m_result = std::make_unique<TInventoryItems>();
    m_cancelled = true;
    QDialog::reject();
}

void TfrmItemIDSelection::reject()
{
    // m_closing is true only while closeEvent runs, since QDialog::closeEvent calls reject(); the
    // result is emptied and m_cancelled is left as it was.
    if (m_closing) {
        // Closed by the close box: nothing chosen, and not cancelled either.
        m_result = std::make_unique<TInventoryItems>();
        QDialog::reject();
        return;
    }
    btnCancelClick();
}

void TfrmItemIDSelection::closeEvent(QCloseEvent* event)
{
    // Reset after the base call so a later Escape goes through Cancel again.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

bool TfrmItemIDSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->panColumns && event->type() == QEvent::Resize)
        FormResize();
    return QDialog::eventFilter(watched, event);
}

void TfrmItemIDSelection::FormResize()
{
    const int height = ui->panColumns->height();
    // With a width of 600, free is 448, the left list gets 223, the middle column starts at 223
    // and the right list gets 448 - 223 - 1 = 224 from 375 on.
    const int free = width() - kControlsWidth; // the dialog's client width less the middle column
    const int itemsWidth = halfToEven(free) - 1;
    ui->panItems->setGeometry(0, 0, itemsWidth, height);
    ui->panControls->setGeometry(itemsWidth, 0, kControlsWidth, height);
    ui->PanSelection->setGeometry(itemsWidth + kControlsWidth, 0, free - itemsWidth - 1, height);
}

int TfrmItemIDSelection::itemCount() const
{
    return m_items->rowCount();
}

int TfrmItemIDSelection::selectedCount() const
{
    return m_selected->rowCount();
}

const TInventoryItem* TfrmItemIDSelection::itemRecord(int row) const
{
    return m_items->record(row);
}

const TInventoryItem* TfrmItemIDSelection::selectedRecord(int row) const
{
    return m_selected->record(row);
}

std::unique_ptr<TInventoryItems> TfrmItemIDSelection::takeResult()
{
    // Leaves a new empty list behind, so a second call returns an empty list, not null.
    return std::exchange(m_result, std::make_unique<TInventoryItems>());
}

ProductSelection SelectProducts(QWidget* parent)
{
    TfrmItemIDSelection dialog(parent);
    // A list that cannot be read is reported; the dialog still opens, empty.
    guarded([&] { dialog.loadProducts(); });
    // exec's result is not used; the outcome travels in the result and the flag, and closing by
    // the close box looks like OK with nothing chosen.
    dialog.exec();
    return {dialog.takeResult(), dialog.cancelled()};
}
