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

// The folder in which running copies register themselves (the data directory's ".users/").
QString DefaultNetFileDir();

// Full path of the settings file, for messages and the README.
QString SettingsFilePath();

// The text of the version label of the splash and about windows.
QString VersionLabelText();
