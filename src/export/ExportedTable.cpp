/*
 * Builds and walks the SQL reads behind one exported worksheet. The constructor resolves the table
 * and its fields in the inventory schema. open() checks that the table statement and the companion
 * statement can run by trying each with LIMIT 0, and first()/next() then step a forward query over
 * the records in key order. The companion query of custom values runs alongside and is merged in
 * by readCustomValues, which advances it until its record passes the current key. Each value
 * becomes UTF-8 text through textOf, following the column's schema type.
 */
#include "export/ExportedTable.h"

#include "core/AppError.h"
#include "data/Database.h"

#include <QSqlRecord>

using schema::FieldType;

namespace {

// Double quotes let names with spaces or slashes, such as "Desk/User" or "Serial Number", stand as
// SQL identifiers.
QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

// The file name is compared case-insensitively, so "computers.db" and "Computers.DB" find the same
// table. An unknown name stops construction with an error.
const schema::TableDef* findTable(const QString& tableName)
{
    for (const schema::TableDef& table : schema::inventoryTables())
        if (QString::fromLatin1(table.fileName).compare(tableName, Qt::CaseInsensitive) == 0)
            return &table;
    throw AppError(QStringLiteral("The inventory has no table %1.").arg(tableName));
}

// A stored value as the workbook shows it.
QByteArray textOf(const QVariant& raw, FieldType type)
{
    // Null or invalid values give an empty cell rather than "0" or "False".
    if (raw.isNull() || !raw.isValid())
        return {};
    switch (type) {
    case FieldType::Logical:
        // A flag stored as text is true only for "true" in any case or for "1". So "yes" becomes
        // "False".
        if (raw.typeId() == QMetaType::QString) {
            const QString text = raw.toString();
            return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
                ? QByteArrayLiteral("True")
                : QByteArrayLiteral("False");
        }
        return raw.toLongLong() != 0 ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    case FieldType::LongInt:
    case FieldType::AutoInc:
        // Only values actually held as integers print through this branch. Other storage falls
        // through to the general conversion below.
        if (raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int)
            return QByteArray::number(raw.toLongLong());
        break;
    case FieldType::Alpha:
    case FieldType::Date:
    case FieldType::Memo:
        break;
    }
    // Doubles keep 15 significant digits, so 0.1 prints as "0.1" rather than with binary noise.
    // Everything else, dates included, is written as its text form.
    if (raw.typeId() == QMetaType::Double)
        return QByteArray::number(raw.toDouble(), 'g', 15);
    return raw.toString().toUtf8();
}

} // namespace

ExportedTable::ExportedTable(const QString& name, const QString& sheetName, const QString& tableName,
    const QString& keyField, const QStringList& fields, const QString& fieldType)
    : m_name(name), m_sheetName(sheetName), m_table(findTable(tableName)), m_keyField(keyField), m_fields(fields),
      m_fieldType(fieldType)
{
    // Types are collected in field order, so m_types[i] matches column i of tableStatement. A
    // missing field fails here, before any query runs.
    for (const QString& field : m_fields) {
        const schema::FieldDef* def = m_table->field(field);
        if (!def)
            throw AppError(QStringLiteral("The table %1 has no field %2.").arg(tableName, field));
        m_types.push_back(def->type);
    }
    // The key's position among the fields is the column read back from each record to find its
    // custom values.
    m_keyColumn = int(m_fields.indexOf(keyField));
    if (m_keyColumn < 0)
        throw AppError(QStringLiteral("The key %1 of %2 is not among its exported fields.").arg(keyField, tableName));
    m_headings = m_fields;
}

ExportedTable::~ExportedTable() = default;

// Joined columns are typed LongInt so their counts print in decimal. They follow the fields in the
// headings, the types and the SELECT list alike.
void ExportedTable::joinColumns(const QString& query, const QString& keyColumn, const std::vector<JoinedColumn>& columns)
{
    m_joinQuery = query;
    m_joinKey = keyColumn;
    m_joined = columns;
    for (const JoinedColumn& column : columns) {
        m_headings << column.heading;
        m_types.push_back(FieldType::LongInt);
    }
}

// Example: fields ID and Name with a joined column Installations give SELECT t."ID", t."Name",
// j."Installations" FROM the table t LEFT JOIN (query) j ON j."ProductID" = t."ID" ORDER BY
// t."ID". The LEFT JOIN keeps records that have no joined row; their joined cells are then empty.
QString ExportedTable::tableStatement() const
{
    QStringList columns;
    for (const QString& field : m_fields)
        columns << QStringLiteral("t.") + quoted(field);
    for (const JoinedColumn& column : m_joined)
        columns << QStringLiteral("j.") + quoted(column.column);
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
        quoted(m_table->name()) + QStringLiteral(" t");
    if (!m_joinQuery.isEmpty())
        sql += QStringLiteral(" LEFT JOIN (") + m_joinQuery + QStringLiteral(") j ON j.") + quoted(m_joinKey) +
            QStringLiteral(" = t.") + quoted(m_keyField);
    return sql + QStringLiteral(" ORDER BY t.") + quoted(m_keyField);
}

QString ExportedTable::companionStatement() const
{
    // The companion lists a record's custom values in the order of its "Record" index (the
    // record, then the value's key); each value is headed by its field's description, of the
    // same kind.
    return QStringLiteral(
        "SELECT v.\"RecordID\", f.\"Description\", v.\"Value\" FROM \"CustomValues\" v "
        "LEFT JOIN \"CustomFields\" f ON f.\"ID\" = v.\"CustomFieldID\" AND f.\"FieldType\" = v.\"FieldType\" "
        "WHERE v.\"FieldType\" = ? AND v.\"RecordID\" IS NOT NULL ORDER BY v.\"RecordID\", v.\"ID\"");
}

void ExportedTable::open(Connection& db)
{
    // Closing first drops the walk of any earlier open.
    close();
    m_db = &db;
    QStringList problems;
    try {
        // LIMIT 0 surfaces a bad statement without reading rows. Both statements are tried even
        // when the first fails, so one message can report both problems.
        db.run(tableStatement() + QStringLiteral(" LIMIT 0"));
        m_tableOpen = true;
    } catch (const AppError& e) {
        problems << e.message();
    }
    try {
        db.run(companionStatement() + QStringLiteral(" LIMIT 0"), {m_fieldType});
        m_companionOpen = true;
    } catch (const AppError& e) {
        problems << e.message();
    }
    if (!problems.isEmpty())
        throw AppError(QStringLiteral("The %1 could not be read for the workbook: %2")
                           .arg(m_sheetName, problems.join(QLatin1Char('\n'))));
}

void ExportedTable::close()
{
    m_rows.reset();
    m_companion.reset();
    m_tableOpen = m_companionOpen = false;
    m_eof = m_companionEnd = true;
    m_custom.clear();
    m_texts.clear();
}

qint64 ExportedTable::recordCount()
{
    if (!m_tableOpen)
        return 0;
    // Counts the whole table, for the progress total only.
    QSqlQuery count = m_db->run(QStringLiteral("SELECT count(*) FROM ") + quoted(m_table->name()));
    return count.next() ? count.value(0).toLongLong() : 0;
}

void ExportedTable::first()
{
    if (!m_tableOpen)
        throw AppError(QStringLiteral("The %1 are not available: the inventory could not be read.").arg(m_sheetName));
    // Both queries run afresh here, so first() restarts the walk from the beginning.
    m_rows = std::make_unique<QSqlQuery>(m_db->run(tableStatement()));
    m_companion.reset();
    m_companionEnd = true;
    if (m_companionOpen) {
        m_companion = std::make_unique<QSqlQuery>(m_db->run(companionStatement(), {m_fieldType}));
        // The companion moves to its first row at once, so readCustomValues has a record to
        // compare with the first key. A companion that failed in open() leaves every record
        // without custom values.
        m_companionEnd = !m_companion->next();
    }
    // One text slot per heading, joined columns included.
    m_texts.assign(std::size_t(m_headings.size()), QByteArray());
    readRecord();
}

void ExportedTable::next()
{
    if (!m_eof)
        readRecord();
}

void ExportedTable::readRecord()
{
    // At the end both queries are released, so their result sets do not outlive the last record.
    m_eof = !m_rows->next();
    m_custom.clear();
    if (m_eof) {
        m_rows.reset();
        m_companion.reset();
        return;
    }
    for (int column = 0; column < int(m_texts.size()); ++column)
        m_texts[std::size_t(column)] = textOf(m_rows->value(column), m_types[std::size_t(column)]);
    readCustomValues(m_rows->value(m_keyColumn).toLongLong());
}

void ExportedTable::readCustomValues(qint64 key)
{
    // Both lists run in key order: values of records that no longer exist are passed over.
    while (!m_companionEnd) {
        const qint64 record = m_companion->value(0).toLongLong();
        // Example: companion records 3, 3, 5, 9 and table keys 3, 7, 9. Key 3 takes both values of
        // record 3; key 7 passes over 5 and stops at 9; key 9 then takes its value. This works
        // only because both statements order by the same key.
        if (record > key)
            break;
        if (record == key)
            m_custom.push_back({textOf(m_companion->value(1), FieldType::Alpha),
                textOf(m_companion->value(2), FieldType::Alpha)});
        m_companionEnd = !m_companion->next();
    }
}
