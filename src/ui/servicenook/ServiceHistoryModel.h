#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <unordered_map>
#include <vector>

// What the service history shows: logs whose names, technician or details contain a text,
// open or completed ones, serviced within a range of dates.
struct ServiceLogFilter {
    enum class Completion { All, Open, Completed };
    QString text; // matched anywhere, without regard to case; empty matches every log
    Completion completion = Completion::All;
    QDate from; // first service date listed; invalid: no lower bound
    QDate to; // last service date listed; invalid: no upper bound
    bool operator==(const ServiceLogFilter&) const = default;
};

// One service log with the names of what it concerns; a name is empty when the log names
// nothing there or the record no longer exists.
struct ServiceLogRow {
    qint64 id = 0;
    qint64 computerId = -1;
    qint64 itemId = -1;
    qint64 softwareId = -1;
    qint64 vendorId = -1;
    QString machine;
    QString part;
    QString product;
    QString vendor;
    QString technician;
    QString details;
    QDate serviceDate; // invalid when the log has none
    QDate repairDate;
    bool done = false;
    // The part or the product serviced (both where a log names both).
    QString item() const;
};

// A statement and its values, bound in order.
struct BoundStatement {
    QString sql;
    QVariantList values;
};

// The statements that read the service history.
namespace servicehistory {
// The references of the logs a filter lists, in list order: newest first by service date,
// then by reference, the logs without a date last.
BoundStatement keysStatement(const ServiceLogFilter& filter);
// The logs with these references, with the names of what they concern, in no order.
BoundStatement rowsStatement(const QVariantList& keys);
// The text as a pattern matching it anywhere, its "%" and "_" taken literally.
QString containsPattern(const QString& text);
} // namespace servicehistory

// The service logs of the opened inventory for a grid. The database filters and orders
// them; only their references are read when the list is read, the logs themselves in
// small blocks as the grid shows them. No read stays open between blocks, so other
// users' writes are never held up.
class ServiceHistoryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ServiceDate, Machine, Item, Vendor, Technician, Completed, CompletionDate, Details, ColumnCount };
    // A row not read yet is read with a few rows before it and a screenful or two after it;
    // the first rows are read with the list.
    static constexpr int kBlockBefore = 20;
    static constexpr int kBlockAfter = 80;

    explicit ServiceHistoryModel(QObject* parent = nullptr);

    // The folder of the inventory read; set before the first read.
    void setDataDirectory(const QString& directory) { m_directory = directory; }

    // Lists the logs of a filter afresh. Raises, in words, when the inventory cannot be
    // read; the list is empty then.
    void setFilter(const ServiceLogFilter& filter);
    const ServiceLogFilter& filter() const { return m_filter; }
    // Lists the logs again with the same filter, with the changes made since.
    void refresh() { setFilter(m_filter); }

    // The log of a row, read now if it was not yet; nullptr for a row not listed. A log
    // deleted since the list was read shows with its reference only. The log stays valid
    // until the list is read again or many more rows have been read.
    const ServiceLogRow* log(int row) const;
    // The row of a log; -1 when it is not listed.
    int rowOfKey(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Reads the logs of the rows around one row that are not read yet.
    void fetchAround(int row) const;
    // Reads the logs with these references; raises when they cannot be read.
    void readLogs(const QVariantList& keys) const;
    [[noreturn]] void fail(const QString& problem) const;

    QString m_directory;
    ServiceLogFilter m_filter;
    std::vector<qint64> m_keys; // the references of the rows, in list order
    mutable std::unordered_map<qint64, ServiceLogRow> m_rows; // the logs read so far, by reference
};
