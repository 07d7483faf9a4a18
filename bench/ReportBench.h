#pragma once

#include <QString>

// Figures of the detail reports on the inventory in the data directory.
void benchReports(const QString& dataDir);
