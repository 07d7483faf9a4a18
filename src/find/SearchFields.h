#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// What the find window can search: six kinds of record, each with the fields offered for
// it, and the statement that finds the records whose field holds a typed text. The text is
// always a bound value, never part of the statement.
namespace search {

// How a field's stored value is compared with the typed text.
enum class Compare {
    Text, // the whole value, or a part of it with "%" and "_" as wildcards
    Date, // a date: a typed date finds that day; a part of "YYYY-MM-DD" otherwise
    Number, // a whole number: that number; a part of its digits otherwise
    Notes, // always a part, every character literal
    ProductName, // installations, through the name of their product
};

struct Field {
    const char* caption; // as the list shows it
    const char* column; // the column expression compared
    Compare compare;
};

struct Kind {
    const char* caption;
    const char* table;
    const char* key;
    std::vector<Field> fields; // in list order
};

// Positions of the kinds in their list.
enum KindIndex {
    kComponents = 0,
    kComputers = 1,
    kInstalledSoftware = 2,
    kSoftwareMedia = 3,
    kSoftwareProducts = 4,
    kVendors = 5,
};

// The kinds in list order (alphabetical, as are the fields of each).
const std::vector<Kind>& kinds();

// A statement with the values of its placeholders.
struct Statement {
    QString sql;
    QVariantMap values; // placeholder name without the colon -> value
};

// The statement reading every record of the kind whose field matches the text, in the
// order of the table's key. `typedDate` is the text read as a date where it is one.
// Raises an AppError, in words, when the text cannot be compared with the field (a
// whole-value search of a date or number field for something that is not one), or when
// the kind or field is out of range.
Statement statement(int kind, int field, const QString& text, bool partial, std::optional<QDate> typedDate = {});

} // namespace search
