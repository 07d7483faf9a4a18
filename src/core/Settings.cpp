/*
 * Reads the per-user INI settings afresh on each call through openSettings, and derives the
 * program's directories from them. Integer settings go through readInteger, which falls back to a
 * default when the file cannot be read or the key is absent, and raises AppError on text that is
 * not a whole number. GetDataDirectory writes the default data directory into the file when it
 * finds none. SetOpenedInventory pins the directory for the run; InventoryDirectory and
 * DefaultNetFileDir prefer it over the setting.
 */
#include "core/Settings.h"

#include "core/AppError.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
    settings->sync(); // pick up changes made by other processes since the last read
    return settings;
}

bool settingsReadable(const QSettings& settings)
{
    return settings.status() == QSettings::NoError;
}

// Reads an integer value stored as text; absent gives the default, unreadable text raises.
int readInteger(const char* name, int absent)
{
    const auto settings = openSettings();
    if (!settingsReadable(*settings))
        return absent;
    const QVariant value = settings->value(QLatin1String(name));
    if (!value.isValid())
        return absent;
    // Trimmed first, so " 5 " reads as 5, while "1.5" or "5x" raise.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    // The message names the setting, its stored text and the settings file.
    if (!ok)
        throw AppError(QStringLiteral(
            "Invalid data type for setting '%1': \"%2\" is not a 32-bit whole number (settings file %3).")
                           .arg(QLatin1String(name), value.toString(), settings->fileName()));
    return number;
}

bool readSwitch(const char* name)
{
    // Absent or unreadable gives 1, so switches are on by default; any non-zero number, negatives
    // included, is on.
    return readInteger(name, 1) != 0;
}

} // namespace

namespace {

QString& openedInventory()
{
    // Empty until SetOpenedInventory is called; empty means not pinned.
    static QString directory;
    return directory;
}

} // namespace

void SetOpenedInventory(const QString& directory)
{
    openedInventory() = directory;
}

QString InventoryDirectory()
{
    const QString& opened = openedInventory();
    // Until pinned this falls back to the setting, which may write the default directory into the
    // file.
    return opened.isEmpty() ? GetDataDirectory() : opened;
}

QString DefaultDataDirectory()
{
    // The home-based fallback covers a platform where Qt reports no writable location.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // cleanPath drops doubled and trailing slashes before one '/' is appended, e.g. base
    // "/home/u/.local/share/" gives "/home/u/.local/share/<organisation>/<application>/".
    return QDir::cleanPath(
               base + u'/' + QLatin1String(kSettingsOrganisation) + u'/' + QLatin1String(kSettingsApplication)) +
        u'/';
}

QString GetDataDirectory()
{
    const auto settings = openSettings();
    const QString name = QStringLiteral("Network Directory");
    const QVariant value = settings->value(name);
    // An INI value with unquoted commas reads back as a list; anything that is not a string is
    // refused rather than joined.
    if (value.isValid() && value.typeId() != QMetaType::QString)
        throw AppError(QStringLiteral("Invalid data type for setting 'Network Directory': it cannot be read as one "
                                      "directory name (a name holding commas must be written in double quotes; "
                                      "settings file %1).")
                           .arg(settings->fileName()));
    QString directory = value.toString();
    // Absent or empty: the default is stored and synced at once, so later reads and other
    // processes see the same directory.
    if (directory.isEmpty()) {
        directory = DefaultDataDirectory();
        settings->setValue(name, directory);
        settings->sync();
    }
    return directory;
}

bool ComputerLookupsEnabled()
{
    return readSwitch("Computer Lookups");
}
bool PartLookupsEnabled()
{
    return readSwitch("Part Lookups");
}
bool ProductLookupsEnabled()
{
    return readSwitch("Product Lookups");
}
bool MediaLookupsEnabled()
{
    return readSwitch("Media Lookups");
}
bool ServiceLookupsEnabled()
{
    return readSwitch("Service Lookups");
}

int GetRefreshRate()
{
    return readInteger("Refresh Rate", 1);
}

QString EditionName()
{
    return QStringLiteral("Vozi");
}

QString GetWebSite()
{
    const auto settings = openSettings();
    if (!settingsReadable(*settings))
        return QLatin1String(kDefaultWebSite);
    const QString address = settings->value(QStringLiteral("Web Site")).toString().trimmed();
    // A blank or whitespace-only address gives the default.
    return address.isEmpty() ? QLatin1String(kDefaultWebSite) : address;
}

QString DefaultNetFileDir()
{
    // e.g. inventory "/data/inv" gives "/data/inv/.users/"; filePath adds the separator, so a
    // trailing '/' on the inventory is not doubled.
    return QDir(InventoryDirectory()).filePath(QStringLiteral(".users")) + u'/';
}

QString SettingsFilePath()
{
    return openSettings()->fileName();
}

QString VersionLabelText()
{
    // The \r\n splits the label into two lines: the first word, then the edition name and version.
    return QStringLiteral("Quarrin\r\n") + EditionName() + QStringLiteral(" Version ") + QLatin1String(kVersionNumber);
}
