/*
 * Gives the test process one temporary root that holds its configuration and data folders, and
 * reaches the program's settings file through short-lived QSettings objects. Each of these helpers
 * syncs, so the file on disk matches before the call returns, and changes made by other processes
 * are picked up on read.
 */
#include "TestEnvironment.h"

#include "core/Settings.h"

#include <QDir>
#include <QSettings>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir>& rootDir()
{
    // Static, so the folder lives until the process ends and QTemporaryDir then deletes it; root()
    // needs install() to have run first.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QSettings settings()
{
    // With XDG_CONFIG_HOME pointed under the temporary root, this user-scope INI file lands there
    // too.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
}

} // namespace

void TestEnvironment::install()
{
    // QTemporaryDir replaces the trailing XXXXXX with a unique suffix, so parallel test processes
    // never share a folder.
    rootDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvozi-test-XXXXXX"));
    const QByteArray root = rootDir()->path().toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", QByteArray(root + "/config").constData(), 1);
    ::setenv("XDG_DATA_HOME", QByteArray(root + "/data").constData(), 1);
}

QString TestEnvironment::root()
{
    return rootDir()->path();
}

void TestEnvironment::clearSettings()
{
    QSettings s = settings();
    s.clear();
    s.sync();
}

void TestEnvironment::writeSetting(const QString& name, const QVariant& value)
{
    QSettings s = settings();
    s.setValue(name, value);
    s.sync();
}

QVariant TestEnvironment::readSetting(const QString& name)
{
    QSettings s = settings();
    // Syncing before reading picks up values that another process, such as the tool under test,
    // wrote meanwhile.
    s.sync();
    return s.value(name);
}

void TestEnvironment::removeSetting(const QString& name)
{
    QSettings s = settings();
    s.remove(name);
    s.sync();
}

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/qvozi-case-XXXXXX")) { }
