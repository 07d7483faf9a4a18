/*
 * Shared support for the store library's entry points. Each entry point wraps its work in run(),
 * which turns any exception into the library's last-error text instead of letting it leave the
 * library. It opens a Session, its own named database connection, and does all its checks and
 * changes inside Session::write, so any refusal undoes the whole call. requireExisting checks that
 * referenced records exist, and insert checks each value against the table's field definitions
 * before handing the row to the connection. readPartTemplates and keyOrNone are shared by the
 * reading entry points.
 */
#include "keepers/KeeperSupport.h"

#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

namespace keeper {

void run(const std::function<void()>& body)
{
    // The error state is cleared first, so after the call it holds only this call's failure, or
    // nothing when the body succeeded.
    QN_ClearLastError();
    try {
        body();
    } catch (const std::exception& e) {
        QN_SetLastError(e.what());
    } catch (...) {
        // Anything that is not a std::exception still leaves a message, so the caller can always
        // tell that the call failed.
        QN_SetLastError("The store library failed with an unknown error.");
    }
}

void requireRecord(const void* record, const char* kind)
{
    if (!record)
        throw AppError(QStringLiteral("No %1 was given, so nothing was saved.").arg(QLatin1String(kind)));
}

Session::Session()
{
    // The object's address alone can repeat once a session is freed and another is made in the
    // same place; the counter keeps each connection name distinct.
    static std::atomic<int> counter{0};
    m_connection = std::make_unique<Connection>(
        InventoryDirectory(), QStringLiteral("keeper-%1-%2").arg(quintptr(this)).arg(++counter));
}

Session::~Session() = default;

void Session::write(const std::function<void()>& work)
{
    m_connection->write(work);
}

void Session::requireExisting(Target target, qint32 key, const QString& role, NoneIs none)
{
    // Only the first letter is raised, so "the vendor of this part" becomes "The vendor of this
    // part" at the start of a message.
    const QString what = role.left(1).toUpper() + role.mid(1);
    // Any negative key counts as none. It is accepted or refused before any lookup, so no query
    // runs for it.
    if (key < 0) {
        if (none == NoneIs::Allowed)
            return;
        throw AppError(QStringLiteral("%1 must be chosen. Nothing was saved.").arg(what));
    }
    // There is one row for each of the four Target values, so find_if always finds a row for any
    // Target. Products are keyed by ProductID and the others by ID.
    static const struct {
        Target target;
        const char* table;
        const char* keyField;
    } kTables[] = {
        {Target::Machine, "Computers", "ID"},
        {Target::Part, "Components", "ID"},
        {Target::Vendor, "Vendors", "ID"},
        {Target::Product, "SoftwareProducts", "ProductID"},
    };
    const auto* table = std::find_if(
        std::begin(kTables), std::end(kTables), [target](const auto& entry) { return entry.target == target; });
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
            .arg(schema::quoted(QLatin1String(table->table)), schema::quoted(QLatin1String(table->keyField)));
    // No row back means no record with that key, so the whole write is refused.
    if (column(sql, {key}).isEmpty())
        throw AppError(
            QStringLiteral("%1 no longer exists; it may have been deleted by another user. Nothing was saved.")
                .arg(what));
}

namespace {

// The kind of record a table holds, in words, for messages.
QString recordKind(const schema::TableDef& table)
{
    static const struct {
        const char* table;
        const char* kind;
    } kKinds[] = {
        {"Computers", "machine"},
        {"Components", "part"},
        {"Vendors", "vendor"},
        {"SoftwareProducts", "software product"},
        {"SoftwareMedia", "software medium"},
        {"InstalledSoftware", "software installation"},
        {"Service", "service log"},
    };
    for (const auto& entry : kKinds)
        if (table.name() == QLatin1String(entry.table))
            return QLatin1String(entry.kind);
    // A table missing from the list is called just a "record" in messages.
    return QStringLiteral("record");
}

// A record's date as stored: blank for kNoDate, else the calendar date. Sets problem for a
// value that is no date from 1 January 1900 to 31 December 9999.
QVariant storedDate(const QString& caption, const QVariant& value, QString& problem)
{
    if (value.isNull())
        return {};
    const double days = value.toDouble();
    // kNoDate means no date and is stored blank, like a null value.
    if (days == kNoDate)
        return {};
    const double first = daysFromDate(QDate(1900, 1, 1));
    // The upper bound is exclusive and one day past the last allowed day, so any time of day on
    // the last day is still accepted.
    const double afterLast = daysFromDate(QDate(9999, 12, 31)) + 1.0;
    // NaN and infinity fail isfinite, so they are refused as well, not compared.
    if (!std::isfinite(days) || days < first || days >= afterLast) {
        problem =
            QStringLiteral("%1 is not a valid date; dates run from 1 January 1900 to 31 December 9999.").arg(caption);
        return {};
    }
    return dateFromDays(days).toString(Qt::ISODate);
}

// Refuses a new row for a problem with one of its values.
[[noreturn]] void refuse(const schema::TableDef& table, const QString& problem)
{
    throw AppError(QStringLiteral("New %1: %2 Nothing was saved.").arg(recordKind(table), problem));
}

// A required field left blank: no value, or a text of spaces alone.
bool isBlank(const QVariant& value)
{
    // Only text values are trimmed. A number is never blank, even a zero.
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

} // namespace

qint64 Session::insert(const char* tableFile, const FieldValues& values)
{
    const schema::TableDef& table = *schema::findTable(QLatin1String(tableFile));
    FieldValues stored;
    for (const auto& [name, given] : values) {
        const schema::FieldDef* field = table.field(name);
        QString problem;
        const QString caption = schema::fieldCaption(table, name);
        // Only Date fields are converted. Any other value, and any name with no field definition,
        // is passed on unchanged.
        const QVariant value =
            field && field->type == schema::FieldType::Date ? storedDate(caption, given, problem) : given;
        // A bad date already has its own message, so the blank check runs only when no problem has
        // been found yet.
        if (field && field->required && problem.isEmpty() && isBlank(value))
            problem = QStringLiteral("%1 must have a value.").arg(caption);
        // The first bad value, in the order given, refuses the row.
        if (!problem.isEmpty())
            refuse(table, problem);
        stored.emplace_back(name, value);
    }
    // AutoInc fields are left out because the database fills them in. A required field that was
    // never listed is refused here, by its caption.
    for (const schema::FieldDef& field : table.fields) // required fields not given at all
        if (field.required && field.type != schema::FieldType::AutoInc &&
            std::none_of(values.begin(), values.end(),
                [&field](const auto& value) { return value.first == QLatin1String(field.name); }))
            refuse(table,
                QStringLiteral("%1 must have a value.").arg(schema::fieldCaption(table, QLatin1String(field.name))));
    try {
        return m_connection->insert(table, stored);
    } catch (const FieldValueError& e) {
        // A value that the connection rejects comes back as the same "New ... Nothing was saved."
        // message. refuse never returns, so no value is needed after it.
        refuse(table, e.message());
    }
}

int Session::exec(const QString& sql, const QVariantList& values)
{
    return m_connection->run(sql, values).numRowsAffected();
}

QSqlQuery Session::select(const QString& sql, const QVariantList& values)
{
    return m_connection->run(sql, values);
}

QVariantList Session::column(const QString& sql, const QVariantList& values)
{
    return m_connection->column(sql, values);
}

void Session::removeCustomValues(const char* category, const QVariantList& recordKeys)
{
    // One DELETE runs for each key, so an empty list removes nothing.
    for (const QVariant& key : recordKeys)
        exec(QStringLiteral("DELETE FROM \"CustomValues\" WHERE \"RecordID\" = ? AND \"FieldType\" = ?"),
            {key, QLatin1String(category)});
}

qint32 keyOrNone(const QVariant& value)
{
    return value.isNull() ? -1 : value.toInt();
}

std::vector<std::unique_ptr<TPartTemplate>> readPartTemplates(Session& session, const char* keyColumn, qint32 key)
{
    // keyColumn is written into the SQL text, not bound, so it must be one of the table's column
    // names; the key itself is bound.
    QSqlQuery query = session.select(
        QStringLiteral("SELECT \"ID\", \"ComputerID\", \"Description\", \"VendorID\", \"Make\", \"Model\", "
                       "\"Warranty Details\", \"Notes\" FROM \"DefaultComponents\" WHERE \"%1\" = ? ORDER BY \"ID\"")
            .arg(QLatin1String(keyColumn)),
        {key});
    std::vector<std::unique_ptr<TPartTemplate>> parts;
    while (query.next()) {
        auto part = std::make_unique<TPartTemplate>();
        part->ID = query.value(0).toInt();
        // The machine and vendor keys go through keyOrNone, so a blank column reads as -1.
        part->ComputerID = keyOrNone(query.value(1));
        part->Description = query.value(2).toString();
        part->VendorID = keyOrNone(query.value(3));
        part->Make = query.value(4).toString();
        part->Model = query.value(5).toString();
        part->WarrantyDetails = query.value(6).toString();
        part->Notes.SetText(query.value(7).toString());
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace keeper
