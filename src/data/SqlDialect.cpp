/*
 * Provides the only dialect, SQLite, returned by sqlDialect() as one function-local static shared
 * by every caller. Each method returns an SQL fragment or statement that callers splice into
 * queries they build. Pattern matching uses GLOB rather than LIKE so that case counts, so
 * patternValue rewrites LIKE-style wildcards into GLOB syntax.
 */
#include "data/SqlDialect.h"

namespace {

class SqliteDialect : public SqlDialect {
public:
    QString caseInsensitive(const QString& expression) const override
    {
        return expression + QStringLiteral(" COLLATE NOCASE");
    }
    QString inStorageOrder() const override { return QStringLiteral(" NOT INDEXED"); }
    // IS treats NULL as equal to NULL, which "=" does not, so a blank column matches a blank bound
    // value.
    QString nullSafeEquals(const QString& column) const override { return column + QStringLiteral(" IS ?"); }
    QString changeCounterQuery() const override { return QStringLiteral("PRAGMA data_version"); }
    QStringList singlePassReading() const override
    {
        // A negative cache_size is in kibibytes, so -2048 limits the page cache to about 2 MiB.
        return {QStringLiteral("PRAGMA mmap_size=0"), QStringLiteral("PRAGMA cache_size=-2048")};
    }
    // LIKE ignores the case of Latin letters here; GLOB does not, and has no escape character,
    // so its own wildcards are written as one-character sets.
    QString matchesPattern(const QString& expression, const QString& placeholder) const override
    {
        return expression + QStringLiteral(" GLOB ") + placeholder;
    }
    // Example: "a_b%*" becomes "a?b*[*]": the LIKE wildcards map to GLOB ones, and a literal GLOB
    // wildcard is wrapped in a one-character set.
    QString patternValue(const QString& pattern) const override
    {
        QString glob;
        glob.reserve(pattern.size() + 8);
        for (const QChar c : pattern) {
            if (c == u'%')
                glob += u'*';
            else if (c == u'_')
                glob += u'?';
            else if (c == u'*' || c == u'?' || c == u'[')
                glob += u'[' + QString(c) + u']';
            else
                glob += c;
        }
        return glob;
    }
    QString containsText(const QString& expression, const QString& placeholder) const override
    {
        // instr returns the 1-based position of the first occurrence and 0 when absent, and gives
        // no character a special meaning.
        return QStringLiteral("instr(%1, %2) > 0").arg(expression, placeholder);
    }
};

} // namespace

const SqlDialect& sqlDialect()
{
    static const SqliteDialect sqlite;
    return sqlite;
}
