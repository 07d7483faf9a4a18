#pragma once

#include <QString>
#include <QStringList>

// The SQL that differs between database engines, in one place: the dataset layer, the data
// module and the store libraries build their statements from it, so that a second engine
// needs a second dialect and no change to them.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // An expression compared and ordered without regard to case.
    virtual QString caseInsensitive(const QString& expression) const = 0;
    // Put after a table's name: read the table in storage order, not through an index
    // (faster when a query keeps few rows of a large table and sorts them itself).
    virtual QString inStorageOrder() const = 0;
    // A condition that a column equals one bound value, a blank equal to a blank.
    virtual QString nullSafeEquals(const QString& column) const = 0;
    // A query of one value that changes whenever another connection commits a change.
    virtual QString changeCounterQuery() const = 0;
    // Statements that set a connection up to read whole tables once, keeping little in
    // memory (no memory-mapped file, a small page cache).
    virtual QStringList singlePassReading() const = 0;

    // Case-sensitive text matching with values bound to a placeholder (":name"):
    // the expression matches a pattern in which "%" stands for any run of characters and
    // "_" for one character, every other character standing for itself;
    virtual QString matchesPattern(const QString& expression, const QString& placeholder) const = 0;
    // the value to bind for such a pattern;
    virtual QString patternValue(const QString& pattern) const = 0;
    // the expression holds the bound text somewhere, every character taken literally.
    virtual QString containsText(const QString& expression, const QString& placeholder) const = 0;
};

// The dialect of the engine the inventory is kept in.
const SqlDialect& sqlDialect();
