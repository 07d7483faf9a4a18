#pragma once

#include "reports/DetailReport.h"

#include <QAbstractTableModel>
#include <vector>

class Connection;

// Which records the report program lists: a kind, narrowed by typed text, a vendor and a
// location.
struct ReportryFilter {
    ReportKind kind = ReportKind::Machine;
    QString text; // found anywhere in the record's main texts, in any case; empty: all
    int vendorId = -1; // -1: any vendor
    QString location; // machines at it, or parts fitted in machines at it; empty: any
};

// The records of one kind that a filter lets through, for the report program's list: the key
// and the texts of the columns.
class ReportryRecords : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ReportryRecords(QObject* parent = nullptr);

    // Reads the records afresh through the connection. Raises AppError when they cannot be read.
    void load(const Connection& connection, const ReportryFilter& filter);
    ReportKind kind() const { return m_kind; }
    int keyAt(int row) const { return m_rows[std::size_t(row)].key; }
    // Words for a number of records of the kind listed ("3 machines").
    QString countText(int count) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column captions of a kind.
    static QStringList columnsOf(ReportKind kind);

private:
    struct Row {
        int key;
        QStringList cells;
    };
    ReportKind m_kind = ReportKind::Machine;
    QStringList m_columns;
    std::vector<Row> m_rows;
};
