/*
 * Lists the service logs that match a ServiceLogFilter without reading all of them. setFilter runs
 * the keys statement to get every matching log's ID in display order, which alone sets the row
 * count, and reads the first block of full rows at once. After that, data asks log for a row. A
 * row not yet cached makes fetchAround read a window of keys around it, through rowsStatement and
 * readLogs, into a cache keyed by ID that is dropped whole past a size limit. Read errors in
 * setFilter are rethrown in words by fail; those during painting are shown later.
 */
#include "ui/servicenook/ServiceHistoryModel.h"

#include "app/Notice.h"
#include "core/AppError.h"
#include "data/Database.h"
#include "widgets/DateBox.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Once more than 5000 logs are cached, the whole cache is dropped before the next block is read.
constexpr int kCachedRowsLimit = 5000; // logs kept in memory before they are read afresh

// The log with the names of its machine, part, product and vendor; a negative reference names nothing.
const QLatin1String kJoins(" LEFT JOIN \"Computers\" c ON s.\"ComputerID\" >= 0 AND c.\"ID\" = s.\"ComputerID\""
                           " LEFT JOIN \"Components\" p ON s.\"ItemID\" >= 0 AND p.\"ID\" = s.\"ItemID\""
                           " LEFT JOIN \"SoftwareProducts\" w ON s.\"SoftwareID\" >= 0 AND "
                           "w.\"ProductID\" = s.\"SoftwareID\""
                           " LEFT JOIN \"Vendors\" v ON v.\"ID\" = s.\"VendorID\"");

// The columns searched for typed text.
const char* const kSearched[] = {
    "c.\"Name\"", "p.\"Description\"", "w.\"ProductName\"", "v.\"Organisation\"", "s.\"Technician\"", "s.\"Details\""};

// Newest first; logs without a date after all dated ones.
const QLatin1String kOrder(" ORDER BY CASE WHEN s.\"Service Date\" IS NULL THEN 1 ELSE 0 END,"
                           " s.\"Service Date\" DESC, s.\"ID\" DESC");

QString isoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// The filter's conditions, their values appended in order.
QStringList conditions(const ServiceLogFilter& filter, QVariantList& values)
{
    QStringList where;
    if (!filter.text.isEmpty()) {
        // One pattern is bound once for each searched column: six values for six columns, joined
        // by OR.
        const QString pattern = servicehistory::containsPattern(filter.text);
        QStringList any;
        for (const char* column : kSearched) {
            // lower on both sides makes the search ignore case. The ! is the escape character that
            // containsPattern uses.
            any << QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '!'").arg(QLatin1String(column));
            values << pattern;
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    // coalesce makes a log with no Done value count as not completed.
    if (filter.completion != ServiceLogFilter::Completion::All) {
        where << QStringLiteral("coalesce(s.\"Done\", 0) = ?");
        values << (filter.completion == ServiceLogFilter::Completion::Completed ? 1 : 0);
    }
    if (filter.from.isValid()) {
        where << QStringLiteral("s.\"Service Date\" >= ?");
        values << isoDate(filter.from);
    }
    if (filter.to.isValid()) {
        // Before the next day: a date stored with a time of day still counts as its day.
        where << QStringLiteral("s.\"Service Date\" < ?");
        // A stored value with a time sorts after its bare day when compared as text, so a <= test
        // on the last day itself would drop it.
        values << isoDate(filter.to.addDays(1));
    }
    return where;
}

QString whereClause(const QStringList& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

qint64 key(const QVariant& value)
{
    // A NULL reference becomes -1, like the negative references that the joins treat as naming
    // nothing.
    return value.isNull() ? -1 : value.toLongLong();
}

QDate date(const QVariant& value)
{
    // Only the first ten characters are parsed, so a stored time of day is ignored. Text that
    // cannot be parsed gives an invalid date.
    return value.isNull() ? QDate() : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The first line of a text, for a one-line cell.
QString firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    // Text without a line break is returned whole; otherwise Fan, a line break and replaced become
    // "Fan …".
    return end < 0 ? text : text.left(end).trimmed() + QStringLiteral(" \u2026");
}

} // namespace

QString ServiceLogRow::item() const
{
    // With no part, the result is the product, which may be empty. With both, it is part /
    // product, such as Fan / Driver.
    if (part.isEmpty())
        return product;
    return product.isEmpty() ? part : part + QStringLiteral(" / ") + product;
}

namespace servicehistory {

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    // The escape mark itself is escaped too: 10%! becomes %10!%!!%.
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

BoundStatement keysStatement(const ServiceLogFilter& filter)
{
    BoundStatement statement;
    const QStringList where = conditions(filter, statement.values);
    // The names are joined only when typed text is looked for in them.
    statement.sql = QStringLiteral("SELECT s.\"ID\" FROM \"Service\" s") +
        (filter.text.isEmpty() ? QString() : QString(kJoins)) + whereClause(where) + kOrder;
    return statement;
}

BoundStatement rowsStatement(const QVariantList& keys)
{
    QStringList marks;
    // There is one ? per key, so three keys give IN (?,?,?). The rows may come back in any order;
    // the model places them by m_keys.
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    return {QStringLiteral("SELECT s.\"ID\", s.\"ComputerID\", s.\"ItemID\", s.\"SoftwareID\", s.\"VendorID\","
                           " c.\"Name\", p.\"Description\", w.\"ProductName\", v.\"Organisation\", s.\"Technician\","
                           " s.\"Details\", s.\"Service Date\", s.\"Repair Date\", s.\"Done\" FROM \"Service\" s") +
            kJoins + QStringLiteral(" WHERE s.\"ID\" IN (%1)").arg(marks.join(u',')),
        keys};
}

} // namespace servicehistory

ServiceHistoryModel::ServiceHistoryModel(QObject* parent) : QAbstractTableModel(parent) { }

void ServiceHistoryModel::setFilter(const ServiceLogFilter& filter)
{
    beginResetModel();
    m_filter = filter;
    m_keys.clear();
    m_rows.clear();
    try {
        const BoundStatement keys = servicehistory::keysStatement(m_filter);
        QSqlQuery query = Connection::shared(m_directory).run(keys.sql, keys.values);
        while (query.next())
            m_keys.push_back(query.value(0).toLongLong());
        // Finishing the keys query first leaves no read open while the first rows are fetched.
        query.finish();
        // The first rows at once: the names they show come from other tables, which must be readable too.
        QVariantList first;
        // The first block runs from row 0 up to kBlockAfter rows, or to the end of the list.
        for (std::size_t row = 0; row < std::min(m_keys.size(), std::size_t(kBlockAfter)); ++row)
            first << m_keys[row];
        readLogs(first);
    } catch (const AppError& e) {
        m_keys.clear();
        m_rows.clear();
        endResetModel();
        fail(e.message());
    }
    endResetModel();
}

void ServiceHistoryModel::fetchAround(int row) const
{
    // The cache is cleared before reading, so the block about to be read is kept even after a
    // clear.
    if (m_rows.size() > kCachedRowsLimit)
        m_rows.clear();
    // The window runs from kBlockBefore rows before the row to kBlockAfter rows after it, clipped
    // to the list. Only keys that are not cached are read.
    const int from = std::max(0, row - kBlockBefore);
    const int to = std::min(int(m_keys.size()), row + kBlockAfter);
    QVariantList wanted;
    for (int r = from; r < to; ++r)
        if (!m_rows.contains(m_keys[std::size_t(r)]))
            wanted << m_keys[std::size_t(r)];
    try {
        readLogs(wanted);
    } catch (const AppError& e) {
        // Read while the grid paints: the error is shown once painting is over.
        ShowErrorLater(e.message());
    }
    // A log deleted by another user since the list was read (or not readable) shows its
    // reference only, until the list is read again.
    for (const QVariant& id : wanted)
        if (!m_rows.contains(id.toLongLong())) {
            // The placeholder holds only its ID, so the lookup in log always finds an entry for a
            // row inside the list.
            ServiceLogRow gone;
            gone.id = id.toLongLong();
            m_rows.insert_or_assign(gone.id, gone);
        }
}

void ServiceHistoryModel::readLogs(const QVariantList& keys) const
{
    // With nothing to read, rowsStatement is not asked for an IN list without marks.
    if (keys.isEmpty())
        return;
    const BoundStatement rows = servicehistory::rowsStatement(keys);
    QSqlQuery query = Connection::shared(m_directory).run(rows.sql, rows.values);
    while (query.next()) {
        ServiceLogRow log;
        log.id = query.value(0).toLongLong();
        log.computerId = key(query.value(1));
        log.itemId = key(query.value(2));
        log.softwareId = key(query.value(3));
        log.vendorId = key(query.value(4));
        log.machine = text(query.value(5));
        log.part = text(query.value(6));
        log.product = text(query.value(7));
        log.vendor = text(query.value(8));
        log.technician = text(query.value(9));
        log.details = text(query.value(10));
        log.serviceDate = date(query.value(11));
        log.repairDate = date(query.value(12));
        log.done = query.value(13).toInt() != 0;
        // Keyed by ID, a log that is read again replaces its cached copy.
        m_rows.insert_or_assign(log.id, std::move(log));
    }
    query.finish(); // no read stays open between blocks
}

void ServiceHistoryModel::fail(const QString& problem) const
{
    // The text up to any "\nStatement:" line is kept; without one, left(-1) keeps all of it. A
    // leading 16-character "Database error: " prefix is then cut.
    QString detail = problem.left(problem.indexOf(QLatin1String("\nStatement:")));
    if (detail.startsWith(QLatin1String("Database error: ")))
        detail = detail.mid(16);
    throw AppError(QStringLiteral("The service logs could not be read from the inventory in %1: it may be damaged or "
                                  "incomplete. Repair Databases in Quarrin Vozi checks and mends it.\n\nThe database "
                                  "reports: %2")
                       .arg(m_directory, detail));
}

const ServiceLogRow* ServiceHistoryModel::log(int row) const
{
    // Rows outside the list give null. A row not yet cached is read on demand, even for a const
    // caller such as data.
    if (row < 0 || row >= int(m_keys.size()))
        return nullptr;
    const qint64 id = m_keys[std::size_t(row)];
    auto it = m_rows.find(id);
    if (it == m_rows.end()) {
        fetchAround(row);
        it = m_rows.find(id);
    }
    return &it->second;
}

int ServiceHistoryModel::rowOfKey(qint64 id) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), id);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

int ServiceHistoryModel::rowCount(const QModelIndex& parent) const
{
    // The row count is the number of matching keys, not of cached logs, so the grid knows the
    // whole length before any block is read.
    return parent.isValid() ? 0 : int(m_keys.size());
}

int ServiceHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServiceHistoryModel::data(const QModelIndex& index, int role) const
{
    // Only display and tooltip text are given; other roles return before any read.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const ServiceLogRow* row = log(index.row());
    if (!row)
        return {};
    if (role == Qt::ToolTipRole)
        return index.column() == Details && !row->details.isEmpty() ? QVariant(row->details) : QVariant();
    switch (index.column()) {
    case ServiceDate:
        return DateBox::textFor(row->serviceDate);
    case Machine:
        return row->machine;
    case Item:
        return row->item();
    case Vendor:
        return row->vendor;
    case Technician:
        return row->technician;
    case Completed:
        return row->done ? QStringLiteral("Yes") : QStringLiteral("No");
    case CompletionDate:
        return DateBox::textFor(row->repairDate);
    case Details:
        return firstLine(row->details);
    default:
        return {};
    }
}

QVariant ServiceHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions are picked by section, so their order must follow the column numbers used in data.
    static const char* const captions[] = {"Service Date", "Machine", "Part or Software", "Service Vendor",
        "Technician", "Completed", "Completion Date", "Details"};
    return section >= 0 && section < ColumnCount ? QVariant(QLatin1String(captions[section])) : QVariant();
}
