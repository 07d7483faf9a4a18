#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <map>

// Fills a freshly made inventory with a realistic sample: vendors, machines with
// components and installations, spare parts, products with media, service logs,
// machine and part templates and custom field values. The same options give the
// same data.

struct DemoOptions {
    int machines = 150;
    quint64 seed = 1;
    QDate today = QDate::currentDate(); // service dates are placed around this day
    std::function<void(int machinesDone, int machinesTotal)> progress;
};

// Rows written, by table name.
using DemoCounts = std::map<QString, long long>;

// Raises AppError when the directory holds no database or one that already has rows;
// writes nothing then, and nothing at all when any row fails.
DemoCounts fillDemoInventory(const QString& dataDirectory, const DemoOptions& options);
