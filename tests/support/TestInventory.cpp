#include "TestInventory.h"

#include "data/Database.h"

#include <QSqlQuery>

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
    QSqlQuery q = m_other->prepare(query);
    execPrepared(q);
    return q.next() ? q.value(0) : QVariant();
}

int TestInventory::count(const QString& table, const QString& where)
{
    return scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
}
