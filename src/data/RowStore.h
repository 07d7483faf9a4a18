#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

class Connection;
class QSqlQuery;

namespace schema {
struct TableDef;
}

// The rows of a list drawn from one table: their keys in list order, and the rows
// themselves read by key in small blocks around the ones asked for, then kept for a while.
class RowStore {
public:
    // The table and the columns each row holds (the table's key among them).
    void setSource(const schema::TableDef* table, const QStringList& columns);
    const QStringList& columns() const { return m_columns; }

    void setKeys(std::vector<qint64> keys);
    void clear(); // keys and rows forgotten
    int count() const { return int(m_keys.size()); }
    qint64 keyAt(int row) const { return m_keys[std::size_t(row)]; }
    int rowOfKey(qint64 key); // -1 when not listed
    void appendKey(qint64 key);
    void removeKey(qint64 key);

    QVector<QVariant> row(int row, Connection& db);
    // The stored row with this key, read now; nullopt when it no longer exists.
    std::optional<QVector<QVariant>> read(qint64 key, Connection& db) const;
    void remember(qint64 key, const QVector<QVariant>& values) { m_rows.insert(key, values); }
    void forget(qint64 key) { m_rows.remove(key); }

    // The select list and the table, quoted for SQL.
    QString selectList() const;
    QString tableName() const;
    QString keyName() const;
    QVector<QVariant> record(const QSqlQuery& query) const;

private:
    void fetchAround(int row, Connection& db);

    const schema::TableDef* m_table = nullptr;
    QStringList m_columns;
    int m_keyColumn = -1;
    std::vector<qint64> m_keys;
    QHash<qint64, int> m_rowOfKey;
    QHash<qint64, QVector<QVariant>> m_rows;
};
