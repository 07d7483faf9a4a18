#pragma once

#include <QString>

// Times checking the inventory through the repair library against SQLite's own integrity check.
void benchCheck(const QString& dataDir);
