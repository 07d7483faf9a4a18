#pragma once

#include <QString>

// The whole inventory exported to a workbook, against libxlsxwriter and openpyxl writing
// the same cells; prints the figures.
void benchExport(const QString& dataDir);
