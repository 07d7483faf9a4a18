#include "data/SqlDialect.h"

namespace {

class SqliteDialect : public SqlDialect {
public:
    QString caseInsensitive(const QString& expression) const override
    {
        return expression + QStringLiteral(" COLLATE NOCASE");
    }
    QString inStorageOrder() const override { return QStringLiteral(" NOT INDEXED"); }
    QString nullSafeEquals(const QString& column) const override { return column + QStringLiteral(" IS ?"); }
    QString changeCounterQuery() const override { return QStringLiteral("PRAGMA data_version"); }
    QStringList singlePassReading() const override
    {
        return {QStringLiteral("PRAGMA mmap_size=0"), QStringLiteral("PRAGMA cache_size=-2048")};
    }
};

} // namespace

const SqlDialect& sqlDialect()
{
    static const SqliteDialect sqlite;
    return sqlite;
}
