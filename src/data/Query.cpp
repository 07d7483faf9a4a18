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
}

void Query::loadRows()
{
    m_rows.clear();
    Connection& db = connection();
    QString sql = m_sql;
    if (isFiltered())
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(m_sql, m_filter);
    QSqlQuery query = db.prepare(sql);
    query.setForwardOnly(true);
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        query.bindValue(u':' + it.key(), bindable(it.value()));
    if (isFiltered())
        for (const QVariant& v : m_filterValues)
            query.addBindValue(bindable(v));
    execPrepared(query);
    const QSqlRecord record = query.record();
    m_columns.clear();
    for (int c = 0; c < record.count(); ++c)
        m_columns << record.fieldName(c);
    while (query.next()) {
        QVector<QVariant> row(record.count());
        for (int c = 0; c < record.count(); ++c)
            row[c] = query.value(c);
        m_rows.push_back(std::move(row));
    }
    query.finish();
    // Live when every column is a column of the one table read, its key among them.
    m_keyColumn = -1;
    const schema::TableDef* live = m_source;
    if (live) {
        for (const QString& column : m_columns)
            if (!live->field(column))
                live = nullptr;
    }
    if (live) {
        m_keyColumn = int(m_columns.indexOf(QLatin1String(live->keyField().name)));
        if (m_keyColumn < 0)
            live = nullptr;
    }
    setTable(live);
}

std::optional<qint64> Query::keyAt(int row)
{
    if (m_keyColumn < 0 || row < 0 || row >= int(m_rows.size()))
        return std::nullopt;
    return m_rows[std::size_t(row)][m_keyColumn].toLongLong();
}

int Query::rowOfKey(qint64 key)
{
    if (m_keyColumn < 0)
        return -1;
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r][m_keyColumn].toLongLong() == key)
            return int(r);
    return -1;
}

std::optional<QVector<QVariant>> Query::readRow(qint64 key)
{
    if (!table())
        return std::nullopt;
    QStringList names;
    for (const QString& c : m_columns)
        names << schema::quoted(c);
    Connection& db = connection();
    QSqlQuery query = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(names.join(QStringLiteral(", ")), schema::quoted(table()->name()),
                                         schema::quoted(QLatin1String(table()->keyField().name))));
    query.addBindValue(key);
    execPrepared(query);
    if (!query.next())
        return std::nullopt;
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        row[c] = query.value(c);
    query.finish();
    return row;
}

bool Query::rowWritten(qint64 key, bool inserted, bool deleted, const QVector<int>&)
{
    const int row = rowOfKey(key);
    if (deleted) {
        if (row >= 0)
            m_rows.erase(m_rows.begin() + row);
        return true;
    }
    const std::optional<QVector<QVariant>> fresh = readRow(key);
    if (!fresh)
        return false;
    // The rows of a query are not re-run after a post: a changed row stays where it is
    // and a new one is added at the end, until the query is refreshed or reopened.
    if (inserted || row < 0) {
        m_rows.push_back(*fresh);
        return true;
    }
    m_rows[std::size_t(row)] = *fresh;
    return false;
}
