/*
 * Holds the help folder path in a function-local static; empty means the "help" folder in the
 * program's directory.
 */
#include "core/HelpFile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString& folder()
{
    static QString value;
    return value;
}

} // namespace

QString defaultHelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

QString helpFile()
{
    // Setting an empty path restores the default.
    return folder().isEmpty() ? defaultHelpFile() : folder();
}

void setHelpFile(const QString& path)
{
    folder() = path;
}
