/*
 * Builds a fresh inventory in its own temporary folder and names that folder as the data directory
 * in the settings. It also keeps a second connection under another user name, which tests use to
 * read and change data as someone else would.
 */
#include "TestInventory.h"

#include "data/Database.h"

TestInventory::TestInventory()
{
    TestEnvironment::clearSettings();
    TestEnvironment::writeSetting(QStringLiteral("Network Directory"), m_dir.path());
    createInventory(m_dir.path());
    m_other = std::make_unique<Connection>(m_dir.path(), QStringLiteral("other-user"));
}

TestInventory::~TestInventory()
{
    m_other.reset();
    Connection::closeShared();
}

void TestInventory::sql(const QString& statement)
{
    m_other->exec(statement);
}

QVariant TestInventory::scalar(const QString& query)
{
    const QVariantList column = m_other->column(query);
    return column.isEmpty() ? QVariant() : column.front();
}

int TestInventory::count(const QString& table, const QString& where)
{
    // The table name is quoted and the condition inserted as given; count("Computers") runs SELECT
    // count(*) FROM "Computers" WHERE 1.
    return scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
}
