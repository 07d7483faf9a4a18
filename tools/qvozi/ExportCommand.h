#pragma once

#include <QStringList>

// "qvozi export DIR --xlsx FILE": the whole inventory into one workbook, as the program's
// export does, with progress on a terminal.
extern const char* const kExportHelp;
int runExport(const QStringList& args);
