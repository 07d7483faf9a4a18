#include "keepers/KeeperSupport.h"

#include "app/AppError.h"
#include "app/Settings.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <atomic>

namespace keeper {

void run(const std::function<void()>& body)
{
    QN_ClearLastError();
    try {
        body();
    } catch (const std::exception& e) {
        QN_SetLastError(e.what());
    } catch (...) {
        QN_SetLastError("The store library failed with an unknown error.");
    }
}

Session::Session()
{
    static std::atomic<int> counter{0};
    m_connection = std::make_unique<Connection>(
        GetDataDirectory(), QStringLiteral("keeper-%1-%2").arg(quintptr(this)).arg(++counter));
}

Session::~Session() = default;

void Session::write(const std::function<void()>& work)
{
    m_connection->write(work);
}

qint64 Session::insert(const char* tableFile, const std::vector<std::pair<const char*, QVariant>>& values)
{
    const schema::TableDef* table = schema::findTable(QLatin1String(tableFile));
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        const schema::FieldDef* field = table->field(QLatin1String(name));
        if (!field)
            throw AppError(QStringLiteral("Field '%1' not found in %2.").arg(QLatin1String(name), QLatin1String(tableFile)));
        if (value.isNull())
            continue;
        if (field->type == schema::FieldType::Alpha && value.toString().size() > field->size)
            throw AppError(QStringLiteral("The text for '%1' is too long: it holds at most %2 characters, not %3.")
                               .arg(QLatin1String(name))
                               .arg(field->size)
                               .arg(value.toString().size()));
        names << schema::quoted(QLatin1String(name));
        marks << QStringLiteral("?");
        bound << value;
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(schema::quoted(table->name()))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(schema::quoted(table->name()), names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    QSqlQuery query = m_connection->prepare(sql);
    for (const QVariant& v : bound)
        query.addBindValue(v);
    execPrepared(query);
    return query.lastInsertId().toLongLong();
}

int Session::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = m_connection->prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    execPrepared(query);
    return query.numRowsAffected();
}

void Session::removeCustomValues(const char* category, const QVariantList& recordKeys)
{
    for (const QVariant& key : recordKeys)
        exec(QStringLiteral("DELETE FROM \"CustomValues\" WHERE \"RecordID\" = ? AND \"FieldType\" = ?"),
             {key, QLatin1String(category)});
}

QVariant text(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

QVariant lines(const TLines& value)
{
    return text(value.Text());
}

QVariant date(double days)
{
    const QDate d = dateFromDays(days);
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

} // namespace keeper
