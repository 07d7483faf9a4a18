/*
 * Lists one schema table by key only. ensureKeys runs a single SELECT of keys that applies the
 * master link and filter (conditions) in the index order (orderBy), and hands them to the
 * RowStore, which reads row contents by key. hasRows answers through EXISTS without listing and
 * caches the result in m_hasRows. rowWritten keeps the key list and the caches in step after a
 * write, relisting when membership or order may have changed. lookupValue results are cached per
 * key field, result field and key until a write or dropCaches clears them.
 */
#include "data/Table.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

// The store receives every field in schema order, so a column number is the field's 1-based
// position minus one.
Table::Table(const QString& tableName, QObject* parent) : Dataset(parent)
{
    const schema::TableDef* def = schema::findTable(tableName);
    if (!def)
        throw AppError(QStringLiteral("There is no table named '%1' in the inventory.").arg(tableName));
    setTable(def);
    QStringList columns;
    for (const schema::FieldDef& f : def->fields)
        columns << QLatin1String(f.name);
    m_store.setSource(def, columns);
}

// An empty name leaves m_orderColumns empty, so orderBy sorts by key alone. Example: an index on
// field 2 gives column 1.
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

// With a master link and a null master key, the "= ?" condition can match no row, so the callers
// skip the query entirely.
bool Table::masterHidesEverything() const
{
    return m_master && masterKey().isNull();
}

// Values are appended in the same order as their "?" placeholders: the master key first, then the
// filter's own values.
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

// The key is always the last term, so rows equal in every index column still come in a fixed
// order. Example: index Name gives ORDER BY "Name" COLLATE NOCASE, then the key.
QString Table::orderBy() const
{
    QStringList terms;
    for (int column : m_orderColumns) {
        const schema::FieldDef& def = m_table->fields[std::size_t(column)];
        const bool text = def.type == schema::FieldType::Alpha || def.type == schema::FieldType::Memo;
        const QString name = schema::quoted(QLatin1String(def.name));
        terms << (text ? sqlDialect().caseInsensitive(name) : name);
    }
    terms << m_store.keyName();
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

void Table::probeSource()
{
    // Every column of the first row: a missing table or column, or an unreadable file, shows here.
    QSqlQuery query =
        connection().run(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(m_store.selectList(), m_store.tableName()));
    query.next();
    query.finish();
}

// Only resets state: the next hasRows or listing call queries again.
void Table::loadRows()
{
    // Keys are read when the list is first used; until then only whether it has rows.
    m_store.clear();
    m_keysLoaded = false;
    m_hasRows.reset();
}

void Table::clearRows()
{
    loadRows();
}

void Table::dropCaches()
{
    m_lookups.clear();
}

// The answer comes from the listed keys when present, otherwise from the cached answer, and only
// then from an EXISTS query.
bool Table::hasRows()
{
    if (m_keysLoaded)
        return m_store.count() > 0;
    if (!m_hasRows) {
        if (masterHidesEverything()) {
            m_hasRows = false;
        } else {
            QVariantList values;
            const QString where = conditions(values);
            QSqlQuery query = connection().run(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1%2)").arg(schema::quoted(m_table->name()), where),
                values);
            m_hasRows = query.next() && query.value(0).toBool();
        }
    }
    return *m_hasRows;
}

// Also fixes m_hasRows from the count, so a later hasRows does not query.
void Table::ensureKeys()
{
    if (m_keysLoaded)
        return;
    std::vector<qint64> keys;
    if (!masterHidesEverything()) {
        QVariantList values;
        const QString where = conditions(values);
        QSqlQuery query = connection().run(
            QStringLiteral("SELECT %1 FROM %2%3%4").arg(m_store.keyName(), m_store.tableName(), where, orderBy()),
            values);
        while (query.next())
            keys.push_back(query.value(0).toLongLong());
        query.finish();
    }
    m_store.setKeys(std::move(keys));
    m_keysLoaded = true;
    m_hasRows = m_store.count() > 0;
}

int Table::loadedRowCount()
{
    ensureKeys();
    return m_store.count();
}

// Returns nullopt for any row outside 0 to count - 1.
std::optional<qint64> Table::keyAt(int row)
{
    ensureKeys();
    if (row < 0 || row >= m_store.count())
        return std::nullopt;
    return m_store.keyAt(row);
}

int Table::rowOfKey(qint64 key)
{
    ensureKeys();
    return m_store.rowOfKey(key);
}

QVector<QVariant> Table::rawRow(int row)
{
    ensureKeys();
    return m_store.row(row, connection());
}

// Reads by key without listing, so it works before the list is first used.
std::optional<QVector<QVariant>> Table::readRow(qint64 key)
{
    return m_store.read(key, connection());
}

// Returns true when the key list changed (row removed or relisted). Any change on a filtered table
// relists, since the filter text may use any column. Without a master, detailColumn is -1 and
// matches no column.
bool Table::rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>& changedColumns)
{
    m_lookups.clear();
    if (deleted) {
        m_store.removeKey(key);
        m_hasRows.reset();
        return true;
    }
    // A new row, or a change to a column that decides membership or order, re-reads the keys.
    bool relist = inserted;
    const int detailColumn = m_master ? int(columnNames().indexOf(m_detailField)) : -1;
    for (int c : changedColumns)
        if (c == detailColumn || isFiltered() ||
            std::find(m_orderColumns.begin(), m_orderColumns.end(), c) != m_orderColumns.end())
            relist = true;
    // Rereads the written row so the store holds its stored values.
    const std::optional<QVector<QVariant>> fresh = readRow(key);
    if (!fresh) {
        // Deleted meanwhile by another user: it leaves the list rather than showing blank.
        m_store.removeKey(key);
        m_hasRows.reset();
        return true;
    }
    m_store.remember(key, *fresh);
    if (relist) {
        m_keysLoaded = false;
        m_hasRows.reset();
        ensureKeys();
    }
    return relist;
}

// Relisting is skipped when keys were never read, since nobody has seen a row position to keep.
void Table::reloadKeeping(std::optional<qint64> key, int oldRow)
{
    if (!m_keysLoaded) {
        // Never listed: nothing to re-read but the cached rows.
        loadRows();
        return;
    }
    Dataset::reloadKeeping(key, oldRow);
}

// Only a non-null data field is searched in SQL. The first match in list order is mapped to a row
// through rowOfKey, which lists the keys if needed. Returns -1 when nothing matches.
int Table::findRow(const Field& f, const QVariant& v)
{
    if (f.kind != FieldKind::Data || v.isNull())
        return Dataset::findRow(f, v);
    QVariantList values;
    QString where = conditions(values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + schema::quoted(f.name) +
        QStringLiteral(" = ?");
    values << valueToRaw(f, v);
    QSqlQuery query = connection().run(
        QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1").arg(m_store.keyName(), m_store.tableName(), where, orderBy()),
        values);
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
    // The parts are joined with the unit separator character, keeping different field names and
    // keys apart in one string.
    const QString cacheKey = keyField + u'\x1f' + resultField + u'\x1f' + key.toString();
    auto it = m_lookups.constFind(cacheKey);
    if (it != m_lookups.constEnd())
        return *it;
    // Bounds memory by discarding the whole cache once it exceeds 4096 entries.
    if (m_lookups.size() > 4096)
        m_lookups.clear();
    QVariantList values;
    QString where = conditions(values);
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + schema::quoted(keyF->name) +
        QStringLiteral(" = ?");
    values << valueToRaw(*keyF, key);
    QVariant result;
    // When the master hides every row, null is cached and returned without a query.
    if (!masterHidesEverything()) {
        QSqlQuery query = connection().run(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1")
                                               .arg(m_store.selectList(), m_store.tableName(), where, orderBy()),
            values);
        if (query.next()) {
            const QVector<QVariant> row = m_store.record(query);
            query.finish();
            // A result field that is not a data field, such as a lookup or a calculated one,
            // yields null.
            if (resultF->kind == FieldKind::Data)
                result = rawToValue(*resultF, row[resultF->column]);
        }
    }
    m_lookups.insert(cacheKey, result);
    return result;
}
