#pragma once

#include "TestEnvironment.h"

#include <QVariant>
#include <memory>

class Connection;

// A new, empty inventory in a temporary folder that the settings name as the data
// directory, with a connection of its own that plays another user.
class TestInventory {
public:
    TestInventory();
    ~TestInventory();

    QString path() const { return m_dir.path(); }
    Connection& other() { return *m_other; }
    void sql(const QString& statement);
    // The first value of the first row of a query; null when there is none.
    QVariant scalar(const QString& query);
    int count(const QString& table, const QString& where = QStringLiteral("1"));

private:
    TempDir m_dir;
    std::unique_ptr<Connection> m_other;
};
