/*
 * Checks an SQLite inventory file against the described tables and repairs what differs.
 * checkInventory first runs SQLite's integrity check. Damage other than indexes that disagree with
 * their rows sends the whole file through rebuildFile, which keeps a copy of the damaged file,
 * reads every readable row into a fresh file and puts that file in the damaged one's place.
 * Otherwise checkTable compares each table's columns and indexes with its description and
 * rebuilds, alters or recreates what differs. Sql wraps one named QSQLITE connection and keeps its
 * last error, while Report forwards notes and progress to the session callbacks and fills the
 * Outcome. In check-only mode the file is opened read-only and problems are only listed.
 */
#include "TableRepair.h"

#include "data/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tablerepair {

namespace {

using schema::quoted;

// SQLite's own words for a failure, without the driver's additions.
QString errorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text() : text;
}

// One connection of the library's own, closed when it goes.
class Sql {
public:
    // Each connection gets a unique name from a process-wide counter, so the two connections
    // rebuildFile holds at once do not collide in Qt's registry. The busy timeout makes a locked
    // file wait up to 10 seconds before failing. A failed open leaves its reason in m_error, and
    // callers test isOpen.
    Sql(const QString& file, bool readOnly)
    {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("qv-repair-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_open = db.open();
        if (!m_open)
            m_error = errorText(db.lastError());
    }
    ~Sql() { close(); }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // The handle lives in its own block so that it is released before removeDatabase, which Qt
    // expects. Clearing the name makes a second close, such as the destructor's, return at once.
    void close()
    {
        if (m_name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }
    bool isOpen() const { return m_open; }
    // Runs statements whose failure must not replace the error of the one before.
    void keepError(const std::function<void()>& work)
    {
        const QString error = m_error;
        work();
        m_error = error;
    }
    const QString& error() const { return m_error; }
    // Looks the connection up by name without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Binds the values by position, in order. A success leaves m_error as it was, so error() means
    // something only after a failure.
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(db());
        if (!query.prepare(sql)) {
            m_error = errorText(query.lastError());
            return false;
        }
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            m_error = errorText(query.lastError());
            return false;
        }
        return true;
    }
    // Every row of a query; nullopt when it fails.
    std::optional<std::vector<QVariantList>> rows(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(db());
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            m_error = errorText(query.lastError());
            return std::nullopt;
        }
        for (const QVariant& v : values)
            query.addBindValue(v);
        if (!query.exec()) {
            m_error = errorText(query.lastError());
            return std::nullopt;
        }
        std::vector<QVariantList> all;
        // The column count comes from the result's record. After next() stops, lastError tells a
        // normal end from a read failure, such as a damaged page; a failure gives nullopt rather
        // than the partial rows.
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << query.value(c);
            all.push_back(row);
        }
        if (query.lastError().isValid()) {
            m_error = errorText(query.lastError());
            return std::nullopt;
        }
        return all;
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Reports each step as it is taken and keeps the outcome.
struct Report {
    // Held by reference: the Report must not outlive the session or the outcome it writes to.
    const repair::Session& session;
    Outcome& outcome;
    bool checkOnly;

    void note(const QString& text) const
    {
        if (session.note)
            session.note(session.context, text.toUtf8().constData());
    }
    void progress(const QString& table, qint64 done, qint64 total) const
    {
        if (session.progress)
            session.progress(session.context, table.toUtf8().constData(), done, total);
    }
    // Lists each table once, in the order it was first named; file-wide problems pass an empty
    // name and list no table.
    void touched(const QString& table) const
    {
        if (!table.isEmpty() && !outcome.touchedTables.contains(table))
            outcome.touchedTables << table;
    }
    // A problem that was found; a repair reports what it did with repaired() or failed().
    void found(const QString& table, const QString& problem) const
    {
        // In repair mode the problem is not recorded here; the repair then records it once,
        // through repaired() or failed().
        touched(table);
        if (checkOnly) {
            outcome.problems << problem;
            note(problem);
        }
    }
    void repaired(const QString& text) const
    {
        outcome.changes << text;
        note(text);
    }
    void failed(const QString& table, const QString& text) const
    {
        touched(table);
        outcome.problems << text;
        note(text);
    }
};

struct Column {
    QString name;
    QString type;
    bool notNull;
    bool key;
};

std::optional<std::vector<Column>> columnsOf(Sql& db, const QString& table)
{
    const auto rows = db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    if (!rows)
        return std::nullopt;
    std::vector<Column> columns;
    for (const QVariantList& r : *rows)
        columns.push_back({r[1].toString(), r[2].toString(), r[3].toInt() != 0, r[5].toInt() != 0});
    return columns;
}

// The position of the first column whose name matches without regard to case, or -1 when none
// does.
int columnIndex(const std::vector<Column>& columns, const QString& name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// One column of a CREATE TABLE statement: its quoted name, type and constraints, as the
// inventory's tables are made.
QString columnDefinition(const schema::FieldDef& field)
{
    // A one-field table built from the same creation code. The column is the text between its
    // first "(\n  " and its last "\n)", so it carries the same type and constraints as the
    // inventory's own tables.
    const schema::TableDef single{"Column.db", "ascii", {field}, {}};
    const QString create = schema::sqliteCreateStatements(single).front();
    const qsizetype start = create.indexOf(QStringLiteral("(\n  ")) + 4;
    return create.mid(start, create.lastIndexOf(QStringLiteral("\n)")) - start);
}

// Whether a column is one of the table's described fields (SQL names ignore case).
bool isDescribed(const schema::TableDef& def, const QString& column)
{
    for (const schema::FieldDef& f : def.fields)
        if (column.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isText(schema::FieldType type)
{
    return type == schema::FieldType::Alpha || type == schema::FieldType::Memo;
}

// The declared type of a field's column, as SQLite reports it.
QString columnType(const schema::FieldDef& field)
{
    switch (field.type) {
    case schema::FieldType::Alpha:
        return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case schema::FieldType::Date:
        return QStringLiteral("DATE");
    case schema::FieldType::Memo:
        return QStringLiteral("TEXT");
    case schema::FieldType::Logical:
        return QStringLiteral("BOOLEAN");
    case schema::FieldType::LongInt:
    case schema::FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    }
    // Empty for any other type value; readField accepts only the six above.
    return {};
}

// The indexes a table must have in SQL: its named indexes, a primary index of several
// fields, and the indexes the program adds for its own queries.
std::vector<schema::IndexDef> wantedIndexes(const schema::TableDef& def)
{
    std::vector<schema::IndexDef> wanted;
    for (const schema::IndexDef& index : def.indexes)
        if (!(index.isPrimary() && index.keyFields.size() == 1))
            wanted.push_back(index);
    for (const schema::IndexDef& index : def.queryIndexes) {
        // Query indexes come from the program's own table list; any with no keys, or keys beyond
        // the described fields, are dropped.
        bool fits = !index.keyFields.empty();
        for (int key : index.keyFields)
            fits = fits && key >= 1 && key <= int(def.fields.size());
        if (fits)
            wanted.push_back(index);
    }
    return wanted;
}

// The statement that creates one wanted index.
QString indexStatement(const schema::TableDef& def, const schema::IndexDef& index)
{
    // Picks, from the table's full creation statements, the one that creates this index, matched
    // by its quoted name and a following space. Empty when none matches, so executing it fails.
    const QString name = quoted(schema::sqlIndexName(def, index));
    for (const QString& sql : schema::sqliteCreateStatements(def))
        if (sql.startsWith(QStringLiteral("CREATE INDEX ") + name + u' ') ||
            sql.startsWith(QStringLiteral("CREATE UNIQUE INDEX ") + name + u' '))
            return sql;
    return {};
}

QString indexCaption(const schema::IndexDef& index)
{
    return index.isPrimary() ? QStringLiteral("primary index")
                             : QStringLiteral("index %1").arg(QLatin1String(index.name));
}

// Why an existing index differs from the wanted one; empty when it matches.
QString indexDifference(Sql& db, const schema::TableDef& def, const schema::IndexDef& index, const QString& sqlName,
    bool unique, bool partial)
{
    if (unique != index.isPrimary())
        return unique ? QStringLiteral("is unique") : QStringLiteral("is not unique");
    if (partial)
        return QStringLiteral("covers only some rows");
    const auto keys = db.rows(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(sqlName)));
    if (!keys)
        return QStringLiteral("cannot be read");
    int position = 0;
    for (const QVariantList& k : *keys) {
        if (k[5].toInt() == 0)
            continue; // the row key SQLite appends
        if (position >= int(index.keyFields.size()))
            return QStringLiteral("has more key fields than it should");
        // Key numbers are 1-based and were range-checked when the index was read.
        const schema::FieldDef& field = def.fields[std::size_t(index.keyFields[std::size_t(position)] - 1)];
        if (k[2].toString().compare(QLatin1String(field.name), Qt::CaseInsensitive) != 0)
            return QStringLiteral("has the wrong key fields");
        if (k[3].toInt() != 0)
            return QStringLiteral("is in descending order");
        const QString wantedCollation =
            (!index.isPrimary() && isText(field.type)) ? QStringLiteral("NOCASE") : QStringLiteral("BINARY");
        if (k[4].toString().compare(wantedCollation, Qt::CaseInsensitive) != 0)
            return QStringLiteral("has the wrong collation (%1 instead of %2)")
                .arg(k[4].toString(),
                    wantedCollation == QLatin1String("NOCASE") ? QStringLiteral("case-insensitive")
                                                               : QStringLiteral("exact"));
        ++position;
    }
    // Fewer key columns than described.
    if (position != int(index.keyFields.size()))
        return QStringLiteral("has too few key fields");
    return {};
}

// BEGIN IMMEDIATE takes the write lock at the start, waiting up to the busy timeout. If it fails,
// the work does not run. If the work or the COMMIT fails, the transaction is rolled back and false
// is returned, with db.error() still naming the cause.
bool inTransaction(Sql& db, const std::function<bool()>& work)
{
    if (!db.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (work() && db.exec(QStringLiteral("COMMIT")))
        return true;
    // The failure is what the caller reports, not the rollback.
    db.keepError([&] { db.exec(QStringLiteral("ROLLBACK")); });
    return false;
}

// The autoincrement counter of a table; nullopt when it has none or it cannot be read.
std::optional<qint64> sequenceOf(Sql& db, const QString& table)
{
    // sqlite_sequence exists only once some table uses AUTOINCREMENT; without it the query fails
    // and the answer is nullopt too.
    const auto rows = db.rows(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
    if (!rows || rows->empty())
        return std::nullopt;
    return rows->front()[0].toLongLong();
}

// Keeps a table's autoincrement counter at least at `seq`, so that keys are never given twice.
bool keepSequence(Sql& db, const QString& table, qint64 seq)
{
    // The counter is never lowered. With a current value of 120 and a seq of 100 nothing changes;
    // a seq of 150 updates it to 150; without a row, one is inserted.
    const auto current = sequenceOf(db, table);
    if (current && *current >= seq)
        return true;
    if (current)
        return db.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {seq, table});
    return db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, seq});
}

// Copies every row of a table into another, a slice of keys at a time so that a large
// table shows its progress.
bool copyInChunks(Sql& db, const QString& from, const QString& to, const QString& columns, const Report& report)
{
    // Up to 20000 rows are copied in one statement. Larger tables go by rowid: each step finds the
    // largest rowid among the next 20000 after `last` and copies the keys in (last, next]. `last`
    // starts at the smallest qint64, so negative rowids are included. For example, rowids 1 to
    // 50000 give slices ending at 20000, 40000 and 50000; the next max is NULL and the copy ends.
    constexpr int kSlice = 20000;
    qint64 total = 0;
    if (const auto count = db.rows(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(from)));
        count && !count->empty())
        total = count->front()[0].toLongLong();
    if (total <= kSlice)
        return db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(to), columns, quoted(from)));
    const QString sliceEnd = QStringLiteral("SELECT max(rowid) FROM (SELECT rowid FROM %1 WHERE rowid > ? ORDER BY "
                                            "rowid LIMIT %2)")
                                 .arg(quoted(from))
                                 .arg(kSlice);
    const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE rowid > ? AND rowid <= ? ORDER "
                                        "BY rowid")
                             .arg(quoted(to), columns, quoted(from));
    qint64 last = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    for (;;) {
        const auto end = db.rows(sliceEnd, {last});
        if (!end)
            return false;
        if (end->empty() || end->front()[0].isNull())
            return true;
        const qint64 next = end->front()[0].toLongLong();
        if (!db.exec(copy, {last, next}))
            return false;
        last = next;
        // The reported count is capped at the total counted beforehand.
        done = std::min(total, done + kSlice);
        report.progress(from, done, total);
    }
}

// Makes a table anew in its described structure, keeping its rows (and any fields the
// description lacks, at the end). False, with the table unchanged, when its rows do not fit.
bool rebuildTable(
    Sql& db, const schema::TableDef& def, const std::vector<Column>& existing, QString& error, const Report& report)
{
    // The new table has the described fields in described order, followed by any undescribed
    // columns with their declared types. Only columns present in both tables are copied. A
    // described field absent from the old table starts empty, so a required one can make the copy
    // fail, and the transaction then leaves the old table as it was.
    const QString name = def.name();
    const QString rebuilt = name + QStringLiteral("_rebuilt");
    QStringList definitions, common;
    for (const schema::FieldDef& field : def.fields) {
        definitions << columnDefinition(field);
        if (columnIndex(existing, QLatin1String(field.name)) >= 0)
            common << quoted(QLatin1String(field.name));
    }
    for (const Column& column : existing)
        if (!isDescribed(def, column.name)) {
            definitions << quoted(column.name) + u' ' + column.type;
            common << quoted(column.name);
        }
    // Read before the old table is dropped, because dropping a table removes its row from
    // sqlite_sequence.
    const std::optional<qint64> seq = sequenceOf(db, name);
    // Every step runs in one transaction, so any failure leaves the old table and its indexes in
    // place. The first DROP clears a leftover table from an earlier attempt.
    const bool ok = inTransaction(db, [&] {
        return db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(rebuilt))) &&
            db.exec(QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                        .arg(quoted(rebuilt), definitions.join(QStringLiteral(",\n  ")))) &&
            (common.isEmpty() || copyInChunks(db, name, rebuilt, common.join(QStringLiteral(", ")), report)) &&
            db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(name))) &&
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(rebuilt), quoted(name))) &&
            (!seq || keepSequence(db, name, *seq)) && [&] {
                // The indexes went with the old table.
                for (const schema::IndexDef& index : wantedIndexes(def))
                    if (!db.exec(indexStatement(def, index)))
                        return false;
                return true;
            }();
    });
    if (!ok)
        error = db.error();
    return ok;
}

// Checks one table's fields and indexes against its description, repairing what differs.
void checkTable(Sql& db, const schema::TableDef& def, const QStringList& damagedIndexes, const Report& report)
{
    const QString name = def.name();
    report.note(QStringLiteral("Checking %1").arg(name));
    // Names are matched without regard to case, as SQL treats them.
    const auto present = db.rows(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {name});
    if (!present) {
        report.failed(name, QStringLiteral("%1 could not be read: %2.").arg(name, db.error()));
        return;
    }
    if (present->empty()) {
        report.found(name, QStringLiteral("%1 is missing.").arg(name));
        if (report.checkOnly)
            return;
        // A missing table is made with all its creation statements in one transaction.
        const bool made = inTransaction(db, [&] {
            for (const QString& sql : schema::sqliteCreateStatements(def))
                if (!db.exec(sql))
                    return false;
            return true;
        });
        if (made)
            report.repaired(QStringLiteral("%1 is missing; made anew, empty.").arg(name));
        else
            report.failed(name, QStringLiteral("%1 is missing and could not be made: %2.").arg(name, db.error()));
        return;
    }

    // Fields: names, order, types and required marks.
    auto columns = columnsOf(db, name);
    if (!columns) {
        report.failed(name, QStringLiteral("The fields of %1 could not be read: %2.").arg(name, db.error()));
        return;
    }
    // Faults collect every difference in the fields. Rebuild records whether they need the whole
    // table remade; without it, only missing fields are added with ALTER TABLE.
    QStringList faults;
    std::vector<const schema::FieldDef*> missing;
    bool rebuild = false;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const schema::FieldDef& field = def.fields[i];
        const QString fieldName = QLatin1String(field.name);
        const int at = columnIndex(*columns, fieldName);
        if (at < 0) {
            faults << QStringLiteral("field %1 is missing").arg(fieldName);
            missing.push_back(&field);
            // Added at the end only when every field after it is missing too and it may be blank.
            rebuild = rebuild || field.required || field.type == schema::FieldType::AutoInc;
            continue;
        }
        // A field counts as out of place when an earlier field is missing or its column position
        // differs. For example, fields A, B, C with columns A, C: B is missing, and C sits at
        // position 1 instead of 2, so the table is rebuilt.
        if (!missing.empty() || at != int(i)) {
            faults << QStringLiteral("field %1 is out of place").arg(fieldName);
            rebuild = true;
        }
        const Column& c = (*columns)[std::size_t(at)];
        if (c.type.compare(columnType(field), Qt::CaseInsensitive) != 0) {
            faults << QStringLiteral("field %1 has the type %2 instead of %3")
                          .arg(fieldName, c.type.isEmpty() ? QStringLiteral("(none)") : c.type, columnType(field));
            rebuild = true;
        }
        if (c.notNull != field.required) {
            faults << (field.required ? QStringLiteral("field %1 is not marked required").arg(fieldName)
                                      : QStringLiteral("field %1 is marked required").arg(fieldName));
            rebuild = true;
        }
        // The AutoInc field must be the table's row key, and no other field may be.
        if (c.key != (field.type == schema::FieldType::AutoInc)) {
            faults << QStringLiteral("field %1 %2 the row key")
                          .arg(fieldName, c.key ? QStringLiteral("is") : QStringLiteral("is not"));
            rebuild = true;
        }
    }
    // Columns the description lacks are only noted; they count as no fault.
    for (const Column& c : *columns)
        if (!isDescribed(def, c.name))
            report.note(QStringLiteral("%1 has a field %2 of its own; it is left as it is.").arg(name, c.name));
    if (!faults.isEmpty()) {
        const QString found = QStringLiteral("%1: %2.").arg(name, faults.join(QStringLiteral(", ")));
        report.found(name, found);
        if (!report.checkOnly) {
            QString error;
            bool ok = true;
            if (rebuild) {
                ok = rebuildTable(db, def, *columns, error, report);
            } else {
                // The missing fields are appended in described order in one transaction.
                ok = inTransaction(db, [&] {
                    for (const schema::FieldDef* field : missing)
                        if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                         .arg(quoted(name), columnDefinition(*field))))
                            return false;
                    return true;
                });
                // Taken even on success, but used only when ok is false.
                error = db.error();
            }
            if (ok)
                report.repaired(QStringLiteral("%1: %2; %3.")
                                    .arg(name, faults.join(QStringLiteral(", ")),
                                        rebuild ? QStringLiteral("the table was rebuilt with its rows")
                                                : QStringLiteral("the missing fields were added")));
            else
                report.failed(name,
                    QStringLiteral("%1: %2; could not be repaired: %3.")
                        .arg(name, faults.join(QStringLiteral(", ")), error));
        }
    }

    // Indexes: every wanted one present and as described, no others.
    const auto list = db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(name)));
    if (!list) {
        report.failed(name, QStringLiteral("The indexes of %1 could not be read: %2.").arg(name, db.error()));
        return;
    }
    QStringList handled;
    for (const schema::IndexDef& index : wantedIndexes(def)) {
        const QString sqlName = schema::sqlIndexName(def, index);
        const QVariantList* existing = nullptr;
        for (const QVariantList& row : *list)
            if (row[1].toString().compare(sqlName, Qt::CaseInsensitive) == 0)
                existing = &row;
        QString fault;
        if (!existing)
            fault = QStringLiteral("%1: the %2 is missing.").arg(name, indexCaption(index));
        else if (const QString why = indexDifference(db, def, index, (*existing)[1].toString(),
                     (*existing)[2].toInt() != 0, (*existing)[4].toInt() != 0);
                 !why.isEmpty())
            fault = QStringLiteral("%1: the %2 %3.").arg(name, indexCaption(index), why);
        else if (damagedIndexes.contains(sqlName, Qt::CaseInsensitive))
            fault = QStringLiteral("%1: the %2 does not match the rows.").arg(name, indexCaption(index));
        // Marked as handled even when faulty, so the loop below does not also remove it as
        // foreign.
        if (existing)
            handled << (*existing)[1].toString();
        if (fault.isEmpty())
            continue;
        report.found(name, fault);
        if (report.checkOnly)
            continue;
        const QString statement = indexStatement(def, index);
        // The old index is dropped and the new one made in one transaction, so a failure keeps the
        // old one.
        const bool ok = inTransaction(db, [&] {
            return (!existing || db.exec(QStringLiteral("DROP INDEX %1").arg(quoted((*existing)[1].toString())))) &&
                db.exec(statement);
        });
        if (ok)
            report.repaired(fault.chopped(1) + QStringLiteral("; made anew."));
        else
            report.failed(name, fault.chopped(1) + QStringLiteral("; could not be made: %1.").arg(db.error()));
    }
    for (const QVariantList& row : *list) {
        const QString indexName = row[1].toString();
        // Origin "c" marks an index made by CREATE INDEX; the indexes SQLite makes for primary key
        // and unique constraints carry other origins.
        if (row[3].toString() != QLatin1String("c") || handled.contains(indexName, Qt::CaseInsensitive))
            continue; // SQLite's own indexes, and the wanted ones
        const QString fault = QStringLiteral("%1: the index %2 is not part of its structure.").arg(name, indexName);
        report.found(name, fault);
        if (report.checkOnly)
            continue;
        if (db.exec(QStringLiteral("DROP INDEX %1").arg(quoted(indexName))))
            report.repaired(fault.chopped(1) + QStringLiteral("; removed."));
        else
            report.failed(name, fault.chopped(1) + QStringLiteral("; could not be removed: %1.").arg(db.error()));
    }
}

// ---- A damaged file: every table is read into a new file, as far as it can be read ----

enum class Probe { Failed, End, Row };

struct RowCopy {
    qint64 rows = 0;
    qint64 unwritable = 0; // rows read whose values the table cannot take
    QStringList lostRanges; // key ranges that could not be read
    bool unreadable = false; // the table could not be read at all
};

// Reads the table in rowid order from `start` and writes each row into the new file. When the scan
// fails, it probes for the next key from which rows can be read again, records the keys passed
// over as lost, and restarts the scan there. Only described fields present in the old table are
// copied; with none, the table counts as unreadable.
RowCopy copyRows(Sql& from, Sql& to, const schema::TableDef& def, const Report& report)
{
    RowCopy copy;
    const QString name = def.name();
    const auto columns = columnsOf(from, name);
    QStringList common;
    if (columns)
        for (const schema::FieldDef& field : def.fields)
            if (columnIndex(*columns, QLatin1String(field.name)) >= 0)
                common << quoted(QLatin1String(field.name));
    if (!columns || columns->empty() || common.isEmpty()) {
        copy.unreadable = true;
        return copy;
    }
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY rowid")
                               .arg(common.join(QStringLiteral(", ")), quoted(name));
    // Prepared once on the new file with values bound by position; a row the table refuses is
    // counted as unwritable and the copy goes on.
    QSqlQuery insert(to.db());
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoted(name), common.join(QStringLiteral(", ")),
                           QStringList(common.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    qint64 total = 0;
    if (const auto max = from.rows(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(name))); max && !max->empty())
        total = max->front()[0].toLongLong();

    // The first readable row at or after a key.
    auto probe = [&](qint64 key, qint64& found) {
        QSqlQuery q(from.db());
        q.setForwardOnly(true);
        if (!q.prepare(select + QStringLiteral(" LIMIT 1")))
            return Probe::Failed;
        q.addBindValue(key);
        if (!q.exec())
            return Probe::Failed;
        if (q.next()) {
            // Reads each selected column of the row, as the scan does, before the row counts as
            // found.
            for (int c = 0; c <= int(common.size()); ++c)
                (void)q.value(c);
            found = q.value(0).toLongLong();
            return Probe::Row;
        }
        // No row and no error means there are no keys at or after `key`.
        return q.lastError().isValid() ? Probe::Failed : Probe::End;
    };
    constexpr qint64 kFirst = std::numeric_limits<qint64>::min();
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    qint64 start = kFirst;
    for (;;) {
        // Each pass starts a fresh query from `start`, the first key not yet copied.
        qint64 last = 0;
        bool readAny = false;
        bool failed = false;
        {
            QSqlQuery q(from.db());
            q.setForwardOnly(true);
            failed = !q.prepare(select);
            if (!failed) {
                q.addBindValue(start);
                failed = !q.exec();
            }
            while (!failed && q.next()) {
                const qint64 key = q.value(0).toLongLong();
                for (int c = 0; c < int(common.size()); ++c)
                    insert.bindValue(c, q.value(c + 1));
                if (insert.exec())
                    ++copy.rows;
                else
                    ++copy.unwritable;
                last = key;
                readAny = true;
                // Progress is reported every 20000 rows read.
                if ((copy.rows + copy.unwritable) % 20000 == 0)
                    report.progress(name, copy.rows + copy.unwritable, total);
            }
            failed = failed || q.lastError().isValid();
        }
        // The scan reached the end without an error: the table is done.
        if (!failed)
            break;
        // Damage after the last row read: find the next key from which rows can be read again.
        const qint64 from_ = readAny ? last + 1 : start;
        // No key can follow the largest one.
        if (from_ == kLast)
            break;
        qint64 failedAt = from_, found = 0, step = 1;
        Probe result = probe(from_, found);
        // The scan failed on its very first row, yet that key reads alone. Without passing over
        // it, the next scan would start at the same key and fail forever.
        if (result == Probe::Row && found == from_ && !readAny) {
            // The row itself reads alone but not in a scan: pass over it.
            result = Probe::Failed;
        }
        qint64 candidate = from_;
        // Probes ever farther ahead: the step doubles up to 2^40. From key 100, it probes 101,
        // 103, 107, 115, and so on, until a row is found or the key range runs out. failedAt keeps
        // the last key that failed.
        while (result == Probe::Failed) {
            failedAt = candidate;
            if (candidate > kLast - step)
                break;
            candidate += step;
            step = step < (qint64(1) << 40) ? step * 2 : step;
            result = probe(candidate, found);
        }
        if (result == Probe::Row) {
            // Narrow down the first key between the damage and the row found.
            qint64 lo = failedAt, hi = candidate;
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                qint64 at = 0;
                if (probe(mid, at) == Probe::Row) {
                    hi = mid;
                    found = at;
                } else {
                    lo = mid;
                }
            }
            // Makes sure the next scan starts past `start` when nothing could be read from it, so
            // the loop moves on.
            if (found <= start && !readAny)
                found = start + 1;
        }
        // The lost range runs from `from_` to just before the row found. When `from_` is the very
        // first key, it is worded as "keys below"; when no row follows at all, everything from
        // `from_` on, or all rows, is lost.
        const bool fromStart = from_ == kFirst;
        if (result != Probe::Row) {
            copy.lostRanges << (fromStart ? QStringLiteral("all rows") : QStringLiteral("keys from %1 on").arg(from_));
            break;
        }
        if (found > from_)
            copy.lostRanges << (fromStart ? QStringLiteral("keys below %1").arg(found)
                                          : QStringLiteral("keys %1 to %2").arg(from_).arg(found - 1));
        start = found;
    }
    report.progress(name, copy.rows + copy.unwritable, total);
    return copy;
}

// The journal mode the file's header records (its read and write versions: 2 for a
// write-ahead log, 1 for a rollback journal); where it cannot be read, the mode that suits
// the folder.
JournalMode journalModeOfFile(const QString& file, const QString& dataDirectory)
{
    QFile database(file);
    if (database.open(QIODevice::ReadOnly)) {
        const QByteArray header = database.read(20);
        // Bytes 18 and 19 of the 100-byte header hold the write and read versions; the file must
        // begin with SQLite's header text.
        if (header.size() == 20 && header.startsWith("SQLite format 3")) {
            if (header[18] == 2 && header[19] == 2)
                return JournalMode::WriteAheadLog;
            if (header[18] == 1 && header[19] == 1)
                return JournalMode::Rollback;
        }
    }
    // Rollback journal when isOnNetworkFileSystem holds for the directory, a write-ahead log
    // otherwise.
    return isOnNetworkFileSystem(dataDirectory) ? JournalMode::Rollback : JournalMode::WriteAheadLog;
}

QString damagedCopyName(const QString& file)
{
    // A local time stamp; when a copy of that name exists, -2, -3 and so on are appended until the
    // name is free.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    return copy;
}

// The damaged file is copied aside first, with its log. A fresh file under ".rebuilding" is then
// built in the old file's journal mode inside one transaction: each table's first creation
// statement, its readable rows, its other statements, and its counter. The new file is committed
// and checked with quick_check, takes the damaged file's permissions and replaces it by rename.
// When any step fails, the fresh file and the copy are removed and the damaged file stays as it
// was.
void rebuildFile(const QString& dataDirectory, const QString& file, std::deque<DescribedTable>& tables,
    const QString& damage, const Report& report)
{
    report.note(QStringLiteral("The database file is damaged (%1); rebuilding it from what can be read.").arg(damage));
    // The damaged file is kept as it is, with its log of recent changes.
    const QString kept = damagedCopyName(file);
    if (!QFile::copy(file, kept)) {
        report.failed({},
            QStringLiteral("The database file is damaged (%1), and no copy of it could be made beside "
                           "it, so it was left as it is.")
                .arg(damage));
        return;
    }
    // The log may hold committed changes not yet in the main file, so it is kept with the copy.
    if (QFileInfo::exists(file + QStringLiteral("-wal")))
        QFile::copy(file + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
    report.outcome.damagedCopy = QFileInfo(kept).fileName();

    const QString fresh = file + QStringLiteral(".rebuilding");
    // Leftovers of an earlier attempt are removed so the new file starts empty.
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    QFile::remove(fresh + QStringLiteral("-wal"));
    const JournalMode mode = journalModeOfFile(file, dataDirectory);
    QStringList summary;
    bool built = false;
    int readable = 0; // tables of which anything could be read
    {
        Sql from(file, false);
        Sql to(fresh, false);
        // The old user_version is carried over unless it is zero or cannot be read; kSchemaVersion
        // is used then.
        int version = kSchemaVersion;
        if (const auto v = from.rows(QStringLiteral("PRAGMA user_version")); v && !v->empty() && v->front()[0].toInt())
            version = v->front()[0].toInt();
        built = to.isOpen() &&
            to.exec(mode == JournalMode::Rollback ? QStringLiteral("PRAGMA journal_mode=DELETE")
                                                  : QStringLiteral("PRAGMA journal_mode=WAL")) &&
            to.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
            to.exec(QStringLiteral("PRAGMA user_version=%1").arg(version)) && to.exec(QStringLiteral("BEGIN"));
        for (auto& table : tables) {
            if (!built)
                break;
            const schema::TableDef& def = table.def;
            const QString name = def.name();
            const QStringList statements = schema::sqliteCreateStatements(def);
            // Only the first statement, the table itself, is run before the rows are copied; the
            // rest follow the copy.
            built = to.exec(statements.front());
            if (!built)
                break;
            report.note(QStringLiteral("Reading %1").arg(name));
            const RowCopy copy = copyRows(from, to, def, report);
            if (!copy.unreadable)
                ++readable;
            if (copy.unreadable) {
                summary << QStringLiteral("%1 could not be read and was made anew, empty.").arg(name);
                report.touched(name);
            } else if (!copy.lostRanges.isEmpty() || copy.unwritable > 0) {
                QString text = QStringLiteral("%1: %2 rows kept").arg(name).arg(copy.rows);
                if (!copy.lostRanges.isEmpty())
                    text += QStringLiteral("; rows with %1 could not be read")
                                .arg(copy.lostRanges.join(QStringLiteral(", ")));
                if (copy.unwritable > 0)
                    text += QStringLiteral("; %1 rows held values the table cannot take").arg(copy.unwritable);
                summary << text + u'.';
                report.touched(name);
            }
            // If the copied rows break a later statement, such as a unique index, the whole
            // rebuild fails.
            for (qsizetype i = 1; built && i < statements.size(); ++i)
                built = to.exec(statements[i]);
            if (built) {
                // Keys once given stay given.
                qint64 seq = 0;
                // The counter becomes the larger of the old file's counter and the largest copied
                // rowid, and only tables keyed by an AutoInc field get one. For example, an old
                // counter of 500 with a largest rowid of 480 keeps 500.
                if (const auto s = sequenceOf(from, name))
                    seq = *s;
                if (const auto m = to.rows(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(name)));
                    m && !m->empty())
                    seq = std::max(seq, m->front()[0].toLongLong());
                if (seq > 0 && def.keyField().type == schema::FieldType::AutoInc)
                    built = keepSequence(to, name, seq);
            }
        }
        built = built && to.exec(QStringLiteral("COMMIT"));
        if (!built)
            summary << to.error();
        if (built) {
            // The new file counts as built only when quick_check answers a single "ok".
            const auto check = to.rows(QStringLiteral("PRAGMA quick_check"));
            built = check && check->size() == 1 && check->front()[0].toString() == QLatin1String("ok");
        }
    }
    // A file with no readable table is not put in the damaged one's place.
    if (built && readable == 0) {
        built = false;
        summary = QStringList{QStringLiteral("none of its tables could be read.")};
    }
    if (!built) {
        QFile::remove(fresh);
        QFile::remove(kept);
        QFile::remove(kept + QStringLiteral("-wal"));
        report.outcome.damagedCopy.clear();
        report.failed({},
            QStringLiteral("The database file is damaged (%1) and could not be rebuilt: %2 The file "
                           "was left as it is.")
                .arg(damage, summary.join(u' ')));
        return;
    }
    // The new file takes the place of the damaged one, with its permissions.
    struct stat old { };
    if (::stat(QFile::encodeName(file).constData(), &old) == 0) {
        ::chmod(QFile::encodeName(fresh).constData(), old.st_mode & 07777);
        if (::chown(QFile::encodeName(fresh).constData(), uid_t(-1), old.st_gid) != 0) {
            // The group stays the folder's: only its owner may give another.
        }
    }
    // The old file's log, shared memory and journal are removed so they are not taken as belonging
    // to the new file.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file + QStringLiteral("-journal"));
    // rename puts the new file in the damaged one's place under the same name in one step.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0) {
        report.failed({}, QStringLiteral("The rebuilt database %1 could not replace the damaged one.").arg(fresh));
        return;
    }
    report.repaired(QStringLiteral("The damaged database file was rebuilt from what could be read (%1).").arg(damage));
    // Each table's summary line is reported as a repair of its own.
    for (const QString& line : summary)
        report.repaired(line);
}

// Index problems that rebuilding the index mends: "row 5 missing from index X" and the like.
QString damagedIndexName(const QString& line)
{
    // The whole trimmed line must match; the captured name is that of an index checkTable then
    // makes anew.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:row \\d+ missing from index|wrong # of entries in index|non-unique entry in index) (\\S+)$"));
    const auto match = pattern.match(line.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// Gives the known query indexes to each described table, by file name, and runs the integrity
// check. Lines naming a damaged index are collected; the first other line, or a failure to open or
// run the check, counts as damage. A check-only run then only reports the damage; a repair
// rebuilds the whole file and skips the table checks. Without damage, each table is checked in
// turn, with progress counted over the tables.
Outcome checkInventory(
    const QString& dataDirectory, std::deque<DescribedTable>& tables, bool checkOnly, const repair::Session& session)
{
    Outcome outcome;
    const Report report{session, outcome, checkOnly};
    const QString file = databaseFilePath(dataDirectory);
    if (!QFileInfo(file).isFile()) {
        report.failed({}, QStringLiteral("There is no inventory database in %1.").arg(dataDirectory));
        return outcome;
    }
    for (DescribedTable& table : tables)
        if (const schema::TableDef* known = schema::findTable(QLatin1String(table.def.fileName)))
            table.def.queryIndexes = known->queryIndexes;

    // The file as a whole: SQLite's integrity check.
    report.note(QStringLiteral("Checking the database file %1").arg(file));
    QString damage;
    QStringList damagedIndexes;
    {
        // In check-only mode this connection, like the later one, is read-only.
        Sql db(file, checkOnly);
        // A file that cannot be opened gives no rows, so its open error counts as damage and a
        // repair rebuilds it.
        const auto rows = db.isOpen() ? db.rows(QStringLiteral("PRAGMA integrity_check")) : std::nullopt;
        if (!rows) {
            damage = db.error();
        } else {
            for (const QVariantList& row : *rows) {
                const QString line = row[0].toString();
                if (line == QLatin1String("ok"))
                    continue;
                const QString index = damagedIndexName(line);
                if (!index.isEmpty()) {
                    if (!damagedIndexes.contains(index))
                        damagedIndexes << index;
                } else if (damage.isEmpty()) {
                    damage = line;
                }
            }
        }
    }
    if (!damage.isEmpty()) {
        if (checkOnly) {
            report.found({}, QStringLiteral("The database file is damaged: %1.").arg(damage));
            return outcome;
        }
        rebuildFile(dataDirectory, file, tables, damage, report);
        return outcome;
    }

    // A second connection for the table checks, opened after the first has closed.
    Sql db(file, checkOnly);
    if (!db.isOpen()) {
        report.failed({}, QStringLiteral("The database file %1 could not be opened: %2.").arg(file, db.error()));
        return outcome;
    }
    int done = 0;
    for (const DescribedTable& table : tables) {
        checkTable(db, table.def, damagedIndexes, report);
        report.progress(QStringLiteral("tables"), ++done, qint64(tables.size()));
    }
    return outcome;
}

} // namespace tablerepair
