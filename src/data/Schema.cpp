/*
 * Describes every inventory table in one static list: file name, a second name, fields, indexes
 * and extra query indexes. Captions, text-length checks, references between tables and SQLite
 * CREATE statements are all derived from that list. In index key lists, field numbers are 1-based
 * positions in the table's fields. A table's name is its file name without the extension.
 * findTable, index and referencesOf compare names ignoring case.
 */
#include "data/Schema.h"

#include <algorithm>

namespace schema {

namespace {

using T = FieldType;

// Shorthands keeping each table description on a few readable lines.
FieldDef autoinc(const char* name, bool required)
{
    // Among these shorthands, only an Alpha size feeds the column type and the length checks here.
    // Memo text is limited by kMemoCharacters, and the other types take size 1.
    return {name, T::AutoInc, 1, required};
}
FieldDef alpha(const char* name, int size, bool required = false)
{
    return {name, T::Alpha, size, required};
}
FieldDef memo(const char* name, int size)
{
    return {name, T::Memo, size, false};
}
FieldDef longint(const char* name, bool required = false)
{
    return {name, T::LongInt, 1, required};
}
FieldDef date(const char* name)
{
    return {name, T::Date, 1, false};
}
FieldDef logical(const char* name, bool required)
{
    return {name, T::Logical, 1, required};
}
IndexDef primary()
{
    // The primary index has an empty name, and its key is field 1, the first field.
    return {"", {1}};
}

const std::vector<TableDef>& tables()
{
    // As a function-local static, the list is built once on first use, so the pointers that
    // findTable and field return stay valid. In {"Vendor", {5}} on Components, the 5 names the
    // fifth field, VendorID. CustomFields has a two-field primary index, and only
    // InstalledSoftware has query indexes.
    static const std::vector<TableDef> list{
        {"Components.DB", "ascii",
            {autoinc("ID", true), longint("ComputerID"), alpha("Description", 50, true), alpha("Serial Number", 50),
                longint("VendorID"), alpha("Make", 50), alpha("Model", 50), date("Purchase Date"),
                alpha("Warranty Details", 50), memo("Notes", 50)},
            {primary(), {"ComponentName", {3}}, {"Vendor", {5}}, {"Computer", {2}}}},
        {"Computers.DB", "ascii",
            {autoinc("ID", true), alpha("Name", 50, true), alpha("Description", 50), alpha("Serial Number", 50),
                alpha("Location", 50), alpha("Desk/User", 50), longint("VendorID"), alpha("Make", 50),
                alpha("Model", 50), date("Purchase Date"), alpha("Warranty Details", 50), date("Next Service"),
                memo("Notes", 1), alpha("Status", 16)},
            {primary(), {"ComputerName", {2}}, {"Vendor", {7}}}},
        {"CustomFields.db", "ascii",
            {autoinc("ID", false), alpha("Description", 64, true), alpha("FieldType", 16, true)}, {{"", {1, 2}}}},
        {"CustomValues.db", "ascii",
            {autoinc("ID", false), longint("CustomFieldID", true), longint("RecordID", true), alpha("Value", 255),
                alpha("FieldType", 16, true)},
            {primary(), {"Record", {3}}}},
        {"DefaultComponents.db", "ascii",
            {autoinc("ID", true), longint("ComputerID"), alpha("Description", 50, true), longint("VendorID"),
                alpha("Make", 50), alpha("Model", 50), alpha("Warranty Details", 50), memo("Notes", 50)},
            {primary(), {"ComponentDescription", {3}}, {"Vendor", {4}}, {"Computer", {2}}}},
        {"DefaultComputers.DB", "ascii",
            {autoinc("ID", true), alpha("Description", 50, true), alpha("Location", 50), alpha("Desk/User", 50),
                longint("VendorID"), alpha("Make", 50), alpha("Model", 50), alpha("Warranty Details", 50),
                memo("Notes", 1), alpha("Status", 16)},
            {primary(), {"ComputerDescription", {2}}}},
        {"DefaultInstalledSoftware.db", "ascii",
            {autoinc("ID", false), longint("ComputerID", true), longint("ProductID", true), memo("Notes", 240)},
            {primary(), {"Computer", {2}}}},
        {"InstalledSoftware.DB", "DBWINUS0",
            {autoinc("ID", false), longint("ComputerID"), longint("ProductID"), memo("Notes", 240)},
            {primary(), {"Computer", {2}}},
            {{"Product", {3}}}}, // licence figures count installations per product
        {"Service.DB", "ascii",
            {autoinc("ID", true), longint("ComputerID"), longint("ItemID"), longint("SoftwareID"), date("Service Date"),
                date("Repair Date"), longint("VendorID", true), alpha("Technician", 50), memo("Details", 1),
                logical("Done", true)},
            {primary(), {"Software", {4}}, {"Computer", {2}}, {"Item", {3}}, {"Vendor", {7}}}},
        {"SoftwareMedia.DB", "DBWINUS0",
            {autoinc("MediaID", true), longint("ProductID", true), longint("VendorID"), alpha("Media", 32, true),
                alpha("SerialNo", 64), longint("Licenses", true), memo("Notes", 240)},
            {primary(), {"Product", {2}}}},
        {"SoftwareProducts.DB", "DBWINUS0",
            {autoinc("ProductID", false), alpha("Publisher", 32), alpha("ProductName", 64, true), alpha("Version", 16),
                alpha("Platform", 32), memo("Notes", 240)},
            {primary(), {"Product", {3}}}},
        {"Vendors.DB", "ascii",
            {autoinc("ID", true), alpha("Organisation", 50, true), memo("Postal Address", 1),
                memo("Physical Address", 1), alpha("Contact", 50), alpha("Phone", 50), alpha("Fax", 50),
                alpha("E-mail", 50), memo("Notes", 1)},
            {primary(), {"Vendor", {2}}}},
    };
    return list;
}

// Builds one column of a CREATE TABLE. For example, alpha("Name", 50, true) gives "Name"
// VARCHAR(50) NOT NULL CHECK (length("Name") <= 50).
QString sqliteColumn(const FieldDef& field)
{
    const QString name = quoted(QLatin1String(field.name));
    QString column = name + u' ';
    switch (field.type) {
    case T::AutoInc:
        // This column is the table's row key, so sqliteCreateStatements creates no separate index
        // for a one-field primary index.
        column += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case T::Alpha:
        column += QStringLiteral("VARCHAR(%1)").arg(field.size);
        break;
    case T::Date:
        column += QStringLiteral("DATE");
        break;
    case T::Memo:
        column += QStringLiteral("TEXT");
        break;
    case T::LongInt:
        column += QStringLiteral("INTEGER");
        break;
    case T::Logical:
        column += QStringLiteral("BOOLEAN");
        break;
    }
    if (field.required)
        column += QStringLiteral(" NOT NULL");
    if (field.type == T::Alpha)
        column += QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(field.size);
    if (field.type == T::Logical)
        column += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(name);
    return column;
}

bool isText(FieldType type)
{
    return type == T::Alpha || type == T::Memo;
}

} // namespace

QString fieldCaption(const TableDef& table, const QString& fieldName)
{
    // table.name() drops the extension, so this matches Service.DB.
    if (fieldName == QLatin1String("ID") && table.name() == QLatin1String("Service"))
        return QStringLiteral("Service Reference");
    if (fieldName == QLatin1String("Purchase Date")) // so captioned for machines only
        return table.name() == QLatin1String("Computers") ? QStringLiteral("Date Purchased") : fieldName;
    static const std::pair<const char*, const char*> captions[] = {
        {"ProductName", "Product"},
        {"Location", "Office/Location"},
        {"Platform", "Platforms"},
        {"Repair Date", "Completion Date"},
        {"Done", "Completed"},
        {"VendorID", "Vendor"},
        {"ComputerID", "Machine"},
        {"ProductID", "Product"},
        {"ItemID", "Part"},
        {"SoftwareID", "Software"},
        {"SerialNo", "Serial Number"},
        {"CustomFieldID", "Custom Field"},
        {"RecordID", "Record"},
        {"FieldType", "Field Type"},
    };
    // The first matching entry wins, and a name with no entry is shown as it is.
    for (const auto& [name, caption] : captions)
        if (fieldName == QLatin1String(name))
            return QLatin1String(caption);
    return fieldName;
}

// Counts code points: only the low half of each surrogate pair is skipped. A letter plus one
// character outside the basic plane has size 3 and length 2.
int textLength(const QString& text)
{
    int count = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

// 0 means there is no limit, and textSizeProblem then accepts any text.
int maxCharacters(const FieldDef& field)
{
    switch (field.type) {
    case T::Alpha:
        return field.size;
    case T::Memo:
        return kMemoCharacters;
    default:
        return 0;
    }
}

QString textSizeProblem(const FieldDef& field, const QString& text)
{
    return textSizeProblem(QLatin1String(field.name), maxCharacters(field), text);
}

QString textSizeProblem(const QString& fieldName, int limit, const QString& text)
{
    if (limit <= 0 || text.size() <= limit) // a code point takes at least one UTF-16 unit
        return {};
    // Only reached when the UTF-16 size exceeds the limit. With a limit of 50, 60 units holding 20
    // surrogate pairs make 40 characters, which is accepted.
    const int length = textLength(text);
    if (length <= limit)
        return {};
    return QStringLiteral("%1 is too long: it holds at most %2 characters, and this text has %3.")
        .arg(fieldName)
        .arg(limit)
        .arg(length);
}

std::vector<Reference> referencesOf(const TableDef& table)
{
    static const Reference kAll[] = {
        {"Computers", "VendorID", "Vendors", "ID", "vendor"},
        {"Components", "ComputerID", "Computers", "ID", "machine"},
        {"Components", "VendorID", "Vendors", "ID", "vendor"},
        {"SoftwareMedia", "ProductID", "SoftwareProducts", "ProductID", "software product"},
        {"SoftwareMedia", "VendorID", "Vendors", "ID", "vendor"},
        {"InstalledSoftware", "ComputerID", "Computers", "ID", "machine"},
        {"InstalledSoftware", "ProductID", "SoftwareProducts", "ProductID", "software product"},
        {"Service", "ComputerID", "Computers", "ID", "machine"},
        {"Service", "ItemID", "Components", "ID", "part"},
        {"Service", "SoftwareID", "SoftwareProducts", "ProductID", "software product"},
        {"Service", "VendorID", "Vendors", "ID", "vendor"},
        {"DefaultComputers", "VendorID", "Vendors", "ID", "vendor"},
        {"DefaultComponents", "VendorID", "Vendors", "ID", "vendor"},
        {"DefaultComponents", "ComputerID", "DefaultComputers", "ID", "machine template"},
        {"DefaultInstalledSoftware", "ComputerID", "DefaultComputers", "ID", "machine template"},
        {"DefaultInstalledSoftware", "ProductID", "SoftwareProducts", "ProductID", "software product"},
    };
    // Returns the references leading out of this table to others, in the order they appear in
    // kAll.
    const QString name = table.name();
    std::vector<Reference> result;
    for (const Reference& r : kAll)
        if (name.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            result.push_back(r);
    return result;
}

QString TableDef::name() const
{
    const QString file = QLatin1String(fileName);
    // For example, "Components.DB" gives "Components". With no dot, lastIndexOf gives -1 and left
    // returns the whole name.
    return file.left(file.lastIndexOf(u'.'));
}

int TableDef::requiredCount() const
{
    return int(std::count_if(fields.begin(), fields.end(), [](const FieldDef& f) { return f.required; }));
}

int TableDef::indexNumber(std::size_t indexPosition) const
{
    // The primary index is number 0, and secondary indexes count down from 255 plus their count.
    // For Components, with three secondaries, positions 1, 2 and 3 get 258, 257 and 256.
    if (indexes[indexPosition].isPrimary())
        return 0;
    const int secondaryCount = int(indexes.size()) - 1;
    return 255 + secondaryCount - int(indexPosition - 1);
}

const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields)
        if (fieldName == QLatin1String(f.name))
            return &f;
    return nullptr;
}

int TableDef::fieldNumber(const QString& fieldName) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fieldName == QLatin1String(fields[i].name))
            return int(i) + 1;
    return 0;
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (!i.isPrimary() && indexName.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

std::span<const TableDef> inventoryTables()
{
    return tables();
}

const TableDef* findTable(const QString& name)
{
    for (const TableDef& t : tables())
        if (name.compare(QLatin1String(t.fileName), Qt::CaseInsensitive) == 0 ||
            name.compare(t.name(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString typeName(FieldType type)
{
    switch (type) {
    case T::Alpha:
        return QStringLiteral("Alpha");
    case T::Date:
        return QStringLiteral("Date");
    case T::Memo:
        return QStringLiteral("Memo");
    case T::LongInt:
        return QStringLiteral("Long integer");
    case T::Logical:
        return QStringLiteral("Logical");
    case T::AutoInc:
        return QStringLiteral("Autoincrement");
    }
    return {};
}

QString quoted(const QString& identifier)
{
    QString text = identifier;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString sqlIndexName(const TableDef& table, const IndexDef& index)
{
    // For example, Components_Vendor for a secondary index and Components_Primary for the primary
    // one.
    return table.name() + u'_' + (index.isPrimary() ? QStringLiteral("Primary") : QLatin1String(index.name));
}

QStringList sqliteCreateStatements(const TableDef& table)
{
    QStringList columns;
    for (const FieldDef& field : table.fields)
        columns << sqliteColumn(field);
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(table.name()), columns.join(QStringLiteral(",\n  ")))};

    // A copy, so the query indexes are created alongside the declared ones.
    std::vector<IndexDef> indexes = table.indexes;
    indexes.insert(indexes.end(), table.queryIndexes.begin(), table.queryIndexes.end());
    for (const IndexDef& index : indexes) {
        // A one-field primary index on the autoincrement key is the table's own row key.
        if (index.isPrimary() && index.keyFields.size() == 1)
            continue;
        QStringList keys;
        for (int number : index.keyFields) {
            // Key numbers are 1-based, hence the -1.
            const FieldDef& field = table.fields[std::size_t(number - 1)];
            QString key = quoted(QLatin1String(field.name));
            // Text keys of secondary indexes sort and match ignoring case. Primary keys compare
            // exactly.
            if (!index.isPrimary() && isText(field.type))
                key += QStringLiteral(" COLLATE NOCASE");
            keys << key;
        }
        // For example, Components' Vendor index gives CREATE INDEX "Components_Vendor" ON
        // "Components" ("VendorID").
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.isPrimary() ? QStringLiteral("UNIQUE ") : QString(),
                              quoted(sqlIndexName(table, index)), quoted(table.name()),
                              keys.join(QStringLiteral(", ")));
    }
    return statements;
}

} // namespace schema
