/*
 * Keeps a live list's keys in list order and caches its rows by key. rowOfKey builds a key-to-row
 * hash on demand, and every change to the key list drops that hash so it is rebuilt on the next
 * call. row fetches a missing row together with the uncached rows around it in one IN query,
 * stores a blank row for any key that no longer exists, and empties the cache when it grows past a
 * limit. setSource must come first, since the select list and the key column come from it.
 */
#include "data/RowStore.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>

namespace {

// The limit is checked before each fetch, so the cache can exceed it by up to one block of 64
// rows.
constexpr int kCachedRowsLimit = 20000; // rows kept in memory before the cache starts afresh
// A block spans from 16 rows before the requested row to 47 after it, clipped to the list. For
// example, row 100 fetches rows 84 to 147.
constexpr int kBlockBefore = 16;
constexpr int kBlockAfter = 48;

} // namespace

void RowStore::setSource(const schema::TableDef* table, const QStringList& columns)
{
    m_table = table;
    m_columns = columns;
    // Query has already checked that the key is among the columns before it calls this.
    m_keyColumn = int(columns.indexOf(QLatin1String(table->keyField().name)));
    clear();
}

void RowStore::setKeys(std::vector<qint64> keys)
{
    m_keys = std::move(keys);
    m_rowOfKey.clear();
}

void RowStore::clear()
{
    m_keys.clear();
    m_rowOfKey.clear();
    m_rows.clear();
}

int RowStore::rowOfKey(qint64 key)
{
    // If a key were listed twice, the later position would win, since insert overwrites.
    if (m_rowOfKey.isEmpty() && !m_keys.empty()) {
        m_rowOfKey.reserve(qsizetype(m_keys.size()));
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            m_rowOfKey.insert(m_keys[i], int(i));
    }
    return m_rowOfKey.value(key, -1);
}

void RowStore::appendKey(qint64 key)
{
    m_keys.push_back(key);
    m_rowOfKey.clear();
}

void RowStore::removeKey(qint64 key)
{
    // Every occurrence of the key leaves the list, and its cached row goes with it.
    std::erase(m_keys, key);
    m_rowOfKey.clear();
    m_rows.remove(key);
}

QString RowStore::selectList() const
{
    QStringList names;
    for (const QString& c : m_columns)
        names << schema::quoted(c);
    return names.join(QStringLiteral(", "));
}

QString RowStore::tableName() const
{
    return schema::quoted(m_table->name());
}

QString RowStore::keyName() const
{
    return schema::quoted(QLatin1String(m_table->keyField().name));
}

QVector<QVariant> RowStore::record(const QSqlQuery& query) const
{
    QVector<QVariant> values(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        values[c] = query.value(c);
    return values;
}

void RowStore::fetchAround(int row, Connection& db)
{
    if (m_rows.size() > kCachedRowsLimit)
        m_rows.clear();
    const int from = std::max(0, row - kBlockBefore);
    const int to = std::min(count(), row + kBlockAfter);
    QVariantList wanted;
    // Only keys in range that are not already cached go into the IN list.
    for (int r = from; r < to; ++r)
        if (!m_rows.contains(keyAt(r)))
            wanted << keyAt(r);
    if (wanted.isEmpty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query = db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                                 .arg(selectList(), tableName(), keyName(), marks.join(u',')),
        wanted);
    while (query.next()) {
        QVector<QVariant> values = record(query);
        // IN returns rows in no set order, so each row is filed under the value of its own key
        // column.
        m_rows.insert(values[m_keyColumn].toLongLong(), values);
    }
    // The statement is released before further queries run on the connection.
    query.finish();
    // A row deleted by another user since the keys were read shows blank until the next refresh.
    for (const QVariant& key : wanted)
        if (!m_rows.contains(key.toLongLong())) {
            QVector<QVariant> blank(m_columns.size());
            blank[m_keyColumn] = key;
            m_rows.insert(key.toLongLong(), blank);
        }
}

QVector<QVariant> RowStore::row(int row, Connection& db)
{
    const qint64 key = keyAt(row);
    auto it = m_rows.constFind(key);
    if (it == m_rows.constEnd()) {
        fetchAround(row, db);
        it = m_rows.constFind(key);
    }
    // fetchAround stores either the row or a blank for every uncached key in range, so the find
    // now succeeds.
    return *it;
}

std::optional<QVector<QVariant>> RowStore::read(qint64 key, Connection& db) const
{
    QSqlQuery query =
        db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(selectList(), tableName(), keyName()), {key});
    if (!query.next())
        return std::nullopt;
    QVector<QVariant> values = record(query);
    query.finish();
    return values;
}
