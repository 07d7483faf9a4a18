#include "data/Query.h"

#include "app/AppError.h"
#include "data/Database.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The table of a statement that reads exactly one table, with no join.
const schema::TableDef* singleTable(const QString& sql)
{
    static const QRegularExpression from(
        QStringLiteral(
            R"(\bfrom\s+("?)([A-Za-z_][A-Za-z0-9_]*(?:\.db)?)\1\s*(?:not\s+indexed\s*)?(where\b|order\b|group\b|;|$))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression join(
        QStringLiteral(R"(\bjoin\b|\bunion\b|\bfrom\b[^()]*,)"), QRegularExpression::CaseInsensitiveOption);
    const QString text = sql.simplified();
    const QRegularExpressionMatch match = from.match(text);
    if (!match.hasMatch() || join.match(text).hasMatch() ||
        text.count(QStringLiteral("from"), Qt::CaseInsensitive) != 1)
        return nullptr;
    return schema::findTable(match.captured(2));
}

// The condition with each "?" outside quotes replaced by a named placeholder, since one
// statement cannot mix named and positional placeholders.
QString namedPlaceholders(const QString& condition)
{
    QString result;
    QChar quote;
    int number = 0;
    for (const QChar c : condition) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            result += QStringLiteral(":qvFilter%1").arg(number++);
            continue;
        }
        result += c;
    }
    return result;
}

QVariant bindable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::Bool)
        return qlonglong(value.toBool() ? 1 : 0);
    return value;
}

} // namespace

Query::Query(const QString& sql, QObject* parent) : Dataset(parent)
{
    setSql(sql);
}

void Query::setSql(const QString& sql)
{
    if (isActive())
        raise(QStringLiteral("Cannot change the statement of an open query."));
    m_sql = sql;
    m_source = singleTable(sql);
}

void Query::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.startsWith(u':') ? name.mid(1) : name, value);
}

void Query::clearRows()
{
    m_rows.clear();
    m_store.clear();
}

QSqlQuery Query::run(const QString& wrap)
{
    QString sql = m_sql;
    if (isFiltered())
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(m_sql, namedPlaceholders(m_filter));
    if (!wrap.isEmpty())
        sql = wrap.arg(sql);
    QSqlQuery query = connection().prepare(sql);
    query.setForwardOnly(true);
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        query.bindValue(u':' + it.key(), bindable(it.value()));
    if (isFiltered())
        for (qsizetype i = 0; i < m_filterValues.size(); ++i)
            query.bindValue(QStringLiteral(":qvFilter%1").arg(i), bindable(m_filterValues[i]));
    execPrepared(query);
    return query;
}

void Query::loadRows()
{
    clearRows();
    // Live when every column is a column of the one table read, its key among them.
    m_live = false;
    m_keyColumn = -1;
    if (m_source) {
        QSqlQuery probe = run(QStringLiteral("SELECT * FROM (%1) LIMIT 0"));
        const QSqlRecord record = probe.record();
        m_columns.clear();
        bool allColumns = true;
        for (int c = 0; c < record.count(); ++c) {
            m_columns << record.fieldName(c);
            allColumns = allColumns && m_source->field(record.fieldName(c));
        }
        m_keyColumn = int(m_columns.indexOf(QLatin1String(m_source->keyField().name)));
        m_live = allColumns && m_keyColumn >= 0;
    }
    setTable(m_live ? m_source : nullptr);
    if (m_live) {
        m_store.setSource(m_source, m_columns);
        const QString key = schema::quoted(QLatin1String(m_source->keyField().name));
        QSqlQuery keys = run(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM (%1)"));
        std::vector<qint64> list;
        while (keys.next())
            list.push_back(keys.value(0).toLongLong());
        m_store.setKeys(std::move(list));
        return;
    }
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

bool Query::rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>&)
{
    if (deleted) {
        m_store.removeKey(key);
        return true;
    }
    const std::optional<QVector<QVariant>> fresh = readRow(key);
    if (!fresh)
        return false;
    m_store.remember(key, *fresh);
    // A query is not run again after a post: a changed row stays where it is and a new one
    // is added at the end, until the query is refreshed or reopened.
    if (inserted || m_store.rowOfKey(key) < 0) {
        m_store.appendKey(key);
        return true;
    }
    return false;
}
