/*
 * Runs an SQL statement as a dataset, narrowing it by the filter and master link through an outer
 * SELECT and binding its named parameters. When it opens, loadRows either copies the whole result
 * into m_rows, or, when a live source table is set and every result column is one of that table's
 * fields with its key among them, reads only the keys into a RowStore, which reads rows by key as
 * they are asked for. The count, row, key and look-up methods then branch on m_live to serve from
 * one store or the other. setSql and setSourceTable are refused while the query is open.
 */
#include "data/Query.h"

#include "core/AppError.h"
#include "data/Database.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The condition with each "?" outside quotes replaced by a named placeholder, since one
// statement cannot mix named and positional placeholders.
QString namedPlaceholders(const QString& condition)
{
    // The result is built one character at a time. quote holds the opening quote while inside a
    // literal and is null outside one. Placeholders are numbered in order of appearance, matching
    // the positions in m_filterValues that run binds. For example, "a = ? AND b = '?'" becomes "a
    // = :qvFilter0 AND b = '?'".
    QString result;
    QChar quote;
    int number = 0;
    for (const QChar c : condition) {
        if (!quote.isNull()) {
            // A literal closes only on its own quote character, so a double quote inside single
            // quotes stays text.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            // continue keeps the "?" itself out of the result.
            result += QStringLiteral(":qvFilter%1").arg(number++);
            continue;
        }
        result += c;
    }
    return result;
}

// Dates are bound as ISO yyyy-MM-dd text, and booleans as the integers 0 and 1, which is what the
// BOOLEAN columns' CHECK accepts. Every other value is bound unchanged.
QVariant bindable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Bool)
        return qlonglong(value.toBool() ? 1 : 0);
    return value;
}

} // namespace

// Going through setSql is harmless here, because a new query is not yet open.
Query::Query(const QString& sql, QObject* parent) : Dataset(parent)
{
    setSql(sql);
}

void Query::setSql(const QString& sql)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the statement of an open query."));
    m_sql = sql;
}

void Query::setSourceTable(const QString& tableName, bool live)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the table of an open query."));
    // An empty name clears the source. Otherwise findTable matches either the file name or the
    // bare table name, ignoring case.
    m_source = tableName.isEmpty() ? nullptr : schema::findTable(tableName);
    if (!tableName.isEmpty() && !m_source)
        raise(QStringLiteral("There is no table named '%1' in the inventory.").arg(tableName));
    // A query is live only when a table was found, so without a source it is always read whole.
    m_wantLive = live && m_source;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // A leading colon is stripped, so ":Name" and "Name" share one entry. run adds the colon back
    // when it binds the value.
    m_params.insert(name.startsWith(u':') ? name.mid(1) : name, value);
}

void Query::clearRows()
{
    // The look-up index goes too, because it records row positions that change when the rows are
    // read again.
    m_rows.clear();
    m_store.clear();
    m_lookupIndex.clear();
}

QSqlQuery Query::run(const QString& wrap, const QVariantList& extra)
{
    // The statement as written, narrowed by the filter and the master link.
    QString sql = m_sql;
    // Each condition is wrapped in parentheses and joined with AND. For example, "SELECT * FROM
    // Computers" with filter "Status = ?" and a master link becomes SELECT * FROM (SELECT * FROM
    // Computers) WHERE (Status = :qvFilter0) AND "<detail field>" = :qvMaster.
    QStringList conditions;
    if (isFiltered())
        conditions << QStringLiteral("(%1)").arg(namedPlaceholders(m_filter));
    if (m_master)
        conditions << schema::quoted(m_detailField) + QStringLiteral(" = :qvMaster");
    if (!conditions.isEmpty())
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(m_sql, conditions.join(QStringLiteral(" AND ")));
    // wrap puts the narrowed statement where its "%1" stands, for example "SELECT * FROM (%1)
    // LIMIT 0".
    if (!wrap.isEmpty())
        sql = wrap.arg(sql);
    QSqlQuery query = connection().prepare(sql);
    // The rows are read once, in order, so a forward-only cursor is enough.
    query.setForwardOnly(true);
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        query.bindValue(u':' + it.key(), bindable(it.value()));
    if (isFiltered())
        for (qsizetype i = 0; i < m_filterValues.size(); ++i)
            query.bindValue(QStringLiteral(":qvFilter%1").arg(i), bindable(m_filterValues[i]));
    if (m_master)
        query.bindValue(QStringLiteral(":qvMaster"), bindable(masterKey()));
    for (qsizetype i = 0; i < extra.size(); ++i)
        query.bindValue(QStringLiteral(":qvExtra%1").arg(i), bindable(extra[i]));
    execPrepared(query);
    return query;
}

void Query::loadRows()
{
    clearRows();
    // Live when declared so: every column is one of the table's, its key among them.
    m_live = false;
    m_keyColumn = -1;
    // The probe uses LIMIT 0, which yields the column names without fetching any rows.
    if (m_wantLive) {
        QSqlQuery probe = run(QStringLiteral("SELECT * FROM (%1) LIMIT 0"));
        const QSqlRecord record = probe.record();
        m_columns.clear();
        for (int c = 0; c < record.count(); ++c) {
            m_columns << record.fieldName(c);
            // A column that is not one of the table's fields makes opening fail with a message,
            // instead of falling back to a whole read.
            if (!m_source->field(record.fieldName(c)))
                raise(QStringLiteral("The list cannot be changed: '%1' is not a field of %2.")
                          .arg(record.fieldName(c), m_source->name()));
        }
        // The key's position among the result columns is kept for findRow's key shortcut.
        m_keyColumn = int(m_columns.indexOf(QLatin1String(m_source->keyField().name)));
        if (m_keyColumn < 0)
            raise(QStringLiteral("The list cannot be changed: it does not read the key of %1.").arg(m_source->name()));
        m_live = true;
    }
    // The table is set only for a live query, and isLive tests exactly this.
    setTable(m_live ? m_source : nullptr);
    if (m_live) {
        m_store.setSource(m_source, m_columns);
        const QString key = schema::quoted(QLatin1String(m_source->keyField().name));
        // Only the keys are read, in statement order and narrowed the same way. RowStore reads the
        // rows later, by key.
        QSqlQuery keys = run(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM (%1)"));
        std::vector<qint64> list;
        while (keys.next())
            list.push_back(keys.value(0).toLongLong());
        m_store.setKeys(std::move(list));
        return;
    }
    // The whole result is copied row by row. m_keyColumn stays -1, so findRow never takes the key
    // shortcut.
    QSqlQuery query = run({});
    const QSqlRecord record = query.record();
    m_columns.clear();
    for (int c = 0; c < record.count(); ++c)
        m_columns << record.fieldName(c);
    m_keyColumn = -1;
    while (query.next()) {
        QVector<QVariant> row(record.count());
        for (int c = 0; c < record.count(); ++c)
            row[c] = query.value(c);
        m_rows.push_back(std::move(row));
    }
}

int Query::loadedRowCount()
{
    return m_live ? m_store.count() : int(m_rows.size());
}

QVector<QVariant> Query::rawRow(int row)
{
    return m_live ? m_store.row(row, connection()) : m_rows[std::size_t(row)];
}

std::optional<qint64> Query::keyAt(int row)
{
    // Only live rows have keys, and an out-of-range row gives nullopt instead of failing.
    if (!m_live || row < 0 || row >= m_store.count())
        return std::nullopt;
    return m_store.keyAt(row);
}

int Query::rowOfKey(qint64 key)
{
    return m_live ? m_store.rowOfKey(key) : -1;
}

std::optional<QVector<QVariant>> Query::readRow(qint64 key)
{
    if (!m_live)
        return std::nullopt;
    return m_store.read(key, connection());
}

QVariant Query::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField)
{
    if (!isActive() || key.isNull())
        return {};
    const Field* keyF = findField(keyField);
    const Field* resultF = findField(resultField);
    // Only plain data fields on both sides are handled here. Any other kind is left to Dataset.
    if (!keyF || !resultF || keyF->kind != FieldKind::Data || resultF->kind != FieldKind::Data)
        return Dataset::lookupValue(keyField, key, resultField);
    if (!m_live) {
        // Rows held whole: one pass builds an index of the key field, then each look-up is direct.
        QHash<QString, int>& index = m_lookupIndex[keyField];
        if (index.isEmpty() && !m_rows.empty())
            for (int row = int(m_rows.size()) - 1; row >= 0; --row) // the first row wins
                if (const QVariant v = m_rows[std::size_t(row)][keyF->column]; !v.isNull())
                    index.insert(v.toString(), row);
        // Keys are compared as text. The sought value is first turned into its raw column form,
        // the same form the index was built from.
        const auto it = index.constFind(valueToRaw(*keyF, key).toString());
        return it == index.constEnd() ? QVariant() : rawToValue(*resultF, m_rows[std::size_t(*it)][resultF->column]);
    }
    // Live rows are read as needed: ask the database for the one row.
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM (%2) WHERE %3 = :qvExtra0 LIMIT 1")
                              .arg(schema::quoted(resultF->name), QStringLiteral("%1"), schema::quoted(keyF->name)),
        {valueToRaw(*keyF, key)});
    return query.next() ? rawToValue(*resultF, query.value(0)) : QVariant();
}

bool Query::rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>&)
{
    // Returns true whenever the list of keys changed, and false when a row stayed in place.
    if (deleted) {
        m_store.removeKey(key);
        return true;
    }
    // The row is read again from its table by key, so values the database set itself show.
    const std::optional<QVector<QVariant>> fresh = readRow(key);
    if (!fresh) {
        // Deleted meanwhile by another user: it leaves the list rather than showing stale values.
        if (m_store.rowOfKey(key) < 0)
            return false;
        m_store.removeKey(key);
        return true;
    }
    // The fresh values replace the cached row, so the next rawRow shows them without a fetch.
    m_store.remember(key, *fresh);
    // A query is not run again after a post: a changed row stays where it is and a new one
    // is added at the end, until the query is refreshed or reopened.
    if (inserted || m_store.rowOfKey(key) < 0) {
        m_store.appendKey(key);
        return true;
    }
    return false;
}

int Query::findRow(const Field& f, const QVariant& v)
{
    // A live query knows the row of each key without reading the rows.
    if (m_live && f.kind == FieldKind::Data && f.column == m_keyColumn && !v.isNull())
        return m_store.rowOfKey(valueToRaw(f, v).toLongLong());
    return Dataset::findRow(f, v);
}
