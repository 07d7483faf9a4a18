#pragma once

#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Shows texts readably in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Each test process runs with its own settings file and per-user data directory in a
// temporary folder, so no test touches the user's real settings or inventory.
class TestEnvironment {
public:
    // Points XDG_CONFIG_HOME and XDG_DATA_HOME into a fresh temporary folder.
    // Call before the application object is made.
    static void install();
    static QString root();

    // Removes every setting.
    static void clearSettings();
    // Writes a settings value as the program stores it.
    static void writeSetting(const QString& name, const QVariant& value);
    static QVariant readSetting(const QString& name);
    static void removeSetting(const QString& name);
};

// A temporary folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
