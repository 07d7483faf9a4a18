#pragma once

#include <QString>

// Per-user settings of Quarrin Vozi, kept in an INI file (organisation "Talvork",
// application "Quarrin Vozi"). Nothing is cached: every call reads the file afresh,
// so a changed value applies to the next window that is opened.

inline constexpr const char* kSettingsOrganisation = "Talvork";
inline constexpr const char* kSettingsApplication = "Quarrin Vozi";
inline constexpr const char* kApplicationTitle = "Quarrin Vozi";
inline constexpr const char* kVersionNumber = "1.0";

// The data directory named by "Network Directory". When the value is absent or empty
// the default data directory is written there and returned. Never empty.
QString GetDataDirectory();

// The inventory the program opened at start-up. Once it is set, the data module, the
// dialogs and the store libraries keep working on it for the program's whole life,
// whatever "Network Directory" is changed to meanwhile.
void SetOpenedInventory(const QString& directory);
// The opened inventory's directory, or GetDataDirectory() while none is set (tools, tests).
QString InventoryDirectory();

// The default data directory: the per-user data directory, with a trailing '/'.
QString DefaultDataDirectory();

// Lookup switches: true when absent; a stored integer is on when it is not 0.
bool ComputerLookupsEnabled();
bool PartLookupsEnabled();
bool ProductLookupsEnabled();
bool MediaLookupsEnabled();
bool ServiceLookupsEnabled();

// "Refresh Rate" in seconds, 1 when absent; not range-checked.
int GetRefreshRate();

QString EditionName();

// The maker's web site, opened from the Help menu: "Web Site", or our address when absent.
inline constexpr const char* kDefaultWebSite = "https://www.talvork.example/quarrin-vozi/";
QString GetWebSite();

// The folder in which running copies register themselves (the data directory's ".users/").
QString DefaultNetFileDir();

// Full path of the settings file, for messages and the README.
QString SettingsFilePath();

// The text of the version label of the splash and about windows.
QString VersionLabelText();
