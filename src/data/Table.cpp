#include "data/Table.h"

#include "app/AppError.h"
#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int kCachedRowsLimit = 20000; // rows kept in memory before the cache starts afresh
constexpr int kBlockBefore = 16;
constexpr int kBlockAfter = 48;

} // namespace

Table::Table(const QString& tableName, QObject* parent) : Dataset(parent)
{
    const schema::TableDef* def = schema::findTable(tableName);
    if (!def)
        throw AppError(QStringLiteral("There is no table named '%1' in the inventory.").arg(tableName));
    setTable(def);
    for (const schema::FieldDef& f : def->fields)
        m_columns << QLatin1String(f.name);
    m_keyName = QLatin1String(def->keyField().name);
    m_orderColumns.clear();
}

void Table::setIndexName(const QString& indexName)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the index of an open table."));
    m_orderColumns.clear();
    if (!indexName.isEmpty()) {
        const schema::IndexDef* index = m_table->index(indexName);
        if (!index)
            raise(QStringLiteral("Index '%1' not found in %2.").arg(indexName, QLatin1String(m_table->fileName)));
        for (int number : index->keyFields)
            m_orderColumns.push_back(number - 1);
    }
    m_indexName = indexName;
}

QString Table::selectList() const
{
    QStringList names;
    for (const QString& c : m_columns)
        names << schema::quoted(c);
    return names.join(QStringLiteral(", "));
}

bool Table::masterHidesEverything() const
{
    return m_master && masterKey().isNull();
}

QString Table::conditions(QVariantList& values) const
{
    QStringList parts;
    if (m_master) {
        parts << schema::quoted(m_detailField) + QStringLiteral(" = ?");
        values << masterKey();
    }
    if (isFiltered()) {
        parts << QStringLiteral("(%1)").arg(m_filter);
        values << m_filterValues;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString Table::orderBy() const
{
    QStringList terms;
    for (int column : m_orderColumns) {
        const schema::FieldDef& def = m_table->fields[std::size_t(column)];
        const bool text = def.type == schema::FieldType::Alpha || def.type == schema::FieldType::Memo;
        terms << schema::quoted(m_columns[column]) + (text ? QStringLiteral(" COLLATE NOCASE") : QString());
    }
    terms << schema::quoted(m_keyName);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

void Table::loadRows()
{
    // Keys are read when the list is first used; until then only whether it has rows.
    m_keys.clear();
    m_keysLoaded = false;
    m_hasRows.reset();
    m_rowOfKey.clear();
    m_rows.clear();
}

void Table::clearRows()
{
    loadRows();
}

void Table::dropCaches()
{
    m_lookups.clear();
}

bool Table::hasRows()
{
    if (m_keysLoaded)
        return !m_keys.empty();
    if (!m_hasRows) {
        if (masterHidesEverything()) {
            m_hasRows = false;
        } else {
            QVariantList values;
            Connection& db = connection();
            QSqlQuery query = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1%2)")
                                             .arg(schema::quoted(m_table->name()), conditions(values)));
            for (const QVariant& v : values)
                query.addBindValue(v);
            execPrepared(query);
            m_hasRows = query.next() && query.value(0).toBool();
        }
    }
    return *m_hasRows;
}

void Table::ensureKeys()
{
    if (m_keysLoaded)
        return;
    m_keys.clear();
    m_rowOfKey.clear();
    if (!masterHidesEverything()) {
        QVariantList values;
        Connection& db = connection();
        QSqlQuery query = db.prepare(
            QStringLiteral("SELECT %1 FROM %2%3%4")
                .arg(schema::quoted(m_keyName), schema::quoted(m_table->name()), conditions(values), orderBy()));
        query.setForwardOnly(true);
        for (const QVariant& v : values)
            query.addBindValue(v);
        execPrepared(query);
        while (query.next())
            m_keys.push_back(query.value(0).toLongLong());
        query.finish();
    }
    m_keysLoaded = true;
    m_hasRows = !m_keys.empty();
}

int Table::loadedRowCount()
{
    ensureKeys();
    return int(m_keys.size());
}

std::optional<qint64> Table::keyAt(int row)
{
    ensureKeys();
    if (row < 0 || row >= int(m_keys.size()))
        return std::nullopt;
    return m_keys[std::size_t(row)];
}

int Table::rowOfKey(qint64 key)
{
    ensureKeys();
    if (m_rowOfKey.isEmpty() && !m_keys.empty()) {
        m_rowOfKey.reserve(qsizetype(m_keys.size()));
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            m_rowOfKey.insert(m_keys[i], int(i));
    }
    return m_rowOfKey.value(key, -1);
}

QVector<QVariant> Table::readRecord(const QSqlQuery& query) const
{
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        row[c] = query.value(c);
    return row;
}

void Table::fetchAround(int row)
{
    if (m_rows.size() > kCachedRowsLimit)
        m_rows.clear();
    const int count = int(m_keys.size());
    const int from = std::max(0, row - kBlockBefore);
    const int to = std::min(count, row + kBlockAfter);
    QVariantList wanted;
    for (int r = from; r < to; ++r)
        if (!m_rows.contains(m_keys[std::size_t(r)]))
            wanted << m_keys[std::size_t(r)];
    if (wanted.isEmpty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        marks << QStringLiteral("?");
    Connection& db = connection();
    QSqlQuery query = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
            .arg(selectList(), schema::quoted(m_table->name()), schema::quoted(m_keyName), marks.join(u',')));
    query.setForwardOnly(true);
    for (const QVariant& key : wanted)
        query.addBindValue(key);
    execPrepared(query);
    const int keyColumn = int(m_columns.indexOf(m_keyName));
    while (query.next()) {
        QVector<QVariant> values = readRecord(query);
        m_rows.insert(values[keyColumn].toLongLong(), values);
    }
    query.finish();
    // A row deleted by another user since the keys were read shows blank until the next refresh.
    for (const QVariant& key : wanted)
        if (!m_rows.contains(key.toLongLong())) {
            QVector<QVariant> blank(m_columns.size());
            blank[keyColumn] = key;
            m_rows.insert(key.toLongLong(), blank);
        }
}

QVector<QVariant> Table::rawRow(int row)
{
    ensureKeys();
    const qint64 key = m_keys[std::size_t(row)];
    auto it = m_rows.constFind(key);
    if (it == m_rows.constEnd()) {
        fetchAround(row);
        it = m_rows.constFind(key);
    }
    return *it;
}

std::optional<QVector<QVariant>> Table::readRow(qint64 key)
{
    Connection& db = connection();
    QSqlQuery query = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(selectList(), schema::quoted(m_table->name()), schema::quoted(m_keyName)));
    query.addBindValue(key);
    execPrepared(query);
    if (!query.next())
        return std::nullopt;
    QVector<QVariant> values = readRecord(query);
    query.finish();
    return values;
}

bool Table::rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns)
{
    m_lookups.clear();
    if (deleted) {
        m_rows.remove(key);
        if (m_keysLoaded) {
            std::erase(m_keys, key);
            m_rowOfKey.clear();
        }
        m_hasRows.reset();
        return true;
    }
    // A new row, or a change to a column that decides membership or order, re-reads the keys.
    bool relist = inserted;
    const int detailColumn = m_master ? int(m_columns.indexOf(m_detailField)) : -1;
    for (int c : changedColumns)
        if (c == detailColumn || isFiltered() ||
            std::find(m_orderColumns.begin(), m_orderColumns.end(), c) != m_orderColumns.end())
            relist = true;
    if (const std::optional<QVector<QVariant>> fresh = readRow(key))
        m_rows.insert(key, *fresh);
    else
        m_rows.remove(key);
    if (relist) {
        m_keysLoaded = false;
        m_hasRows.reset();
        ensureKeys();
    }
    return relist;
}

void Table::reloadKeeping(std::optional<qint64> key, int oldRow)
{
    if (!m_keysLoaded) {
        // Never listed: nothing to re-read but the cached rows.
        loadRows();
        return;
    }
    Dataset::reloadKeeping(key, oldRow);
}

int Table::findRow(const Field& f, const QVariant& v)
{
    if (f.kind != FieldKind::Data || v.isNull())
        return Dataset::findRow(f, v);
    QVariantList values;
    QString where = conditions(values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + schema::quoted(f.name) +
        QStringLiteral(" = ?");
    values << valueToRaw(f, v);
    Connection& db = connection();
    QSqlQuery query =
        db.prepare(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1")
                       .arg(schema::quoted(m_keyName), schema::quoted(m_table->name()), where, orderBy()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    execPrepared(query);
    if (!query.next())
        return -1;
    const qint64 key = query.value(0).toLongLong();
    query.finish();
    return rowOfKey(key);
}

QVariant Table::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField)
{
    if (!isActive() || key.isNull())
        return {};
    const Field* keyF = findField(keyField);
    const Field* resultF = findField(resultField);
    if (!keyF || !resultF || keyF->kind != FieldKind::Data)
        return {};
    const QString cacheKey = keyField + u'\x1f' + resultField + u'\x1f' + key.toString();
    auto it = m_lookups.constFind(cacheKey);
    if (it != m_lookups.constEnd())
        return *it;
    if (m_lookups.size() > 4096)
        m_lookups.clear();
    QVariantList values;
    QString where = conditions(values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + schema::quoted(keyF->name) +
        QStringLiteral(" = ?");
    values << valueToRaw(*keyF, key);
    QVariant result;
    if (!masterHidesEverything()) {
        Connection& db = connection();
        QSqlQuery query = db.prepare(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1")
                                         .arg(selectList(), schema::quoted(m_table->name()), where, orderBy()));
        for (const QVariant& value : values)
            query.addBindValue(value);
        execPrepared(query);
        if (query.next()) {
            const QVector<QVariant> row = readRecord(query);
            query.finish();
            if (resultF->kind == FieldKind::Data)
                result = rawToValue(*resultF, row[resultF->column]);
        }
    }
    m_lookups.insert(cacheKey, result);
    return result;
}
