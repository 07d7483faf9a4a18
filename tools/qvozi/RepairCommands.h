#pragma once

#include <QStringList>

// "qvozi check DIR" and "qvozi repair DIR": the repair library run from the command line.

extern const char* const kCheckHelp;
extern const char* const kRepairHelp;

int runCheck(const QStringList& args);
int runRepair(const QStringList& args);
