#pragma once

#include <QStringList>

// "qvozi report": one record's detail report written as a PDF file.
extern const char* const kReportHelp;
int runReport(const QStringList& args);
