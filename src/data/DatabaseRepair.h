#pragma once

#include "data/RepairProtocol.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace schema {
struct TableDef;
}

// Checking and repairing the inventory database through the repair library TBLSCN.so,
// and counting the copies of the program that use the inventory.

// File name of the repair library.
inline constexpr const char* kRepairLibraryName = "TBLSCN.so";
// The setting naming the folder of the repair library; when absent, the program's folder.
inline constexpr const char* kRepairLibrarySetting = "Repair Library Directory";

// The number of running copies of the program registered for the opened inventory, this
// one included. Registrations of copies that ended without removing theirs are not counted.
int CountDatabaseUsers();

// The refusal shown when other copies use the inventory: `others` is the number of them.
QString otherUsersMessage(int others);

// One value of a descriptor list as a structure procedure sends it: an integer or a short text.
using DescriptorValue = std::variant<int, QByteArray>;
using DescriptorList = std::vector<DescriptorValue>;

// The lists a table's structure procedure sends, in order: header, fields, indexes, required checks.
std::vector<DescriptorList> structureLists(const schema::TableDef& table);

// The folder CheckTables looks for the repair library in, from the setting.
QString repairLibraryDirectory();

// Runs the repair library over the inventory: `arguments` is the check arguments (a Boolean,
// true to only check and change nothing, then the data directory as long text). The session
// (may be null) receives the library's progress. Raises AppError with the library's message
// when it reports one, and with the loader's failure when the library cannot be used.
void CheckTables(std::span<const repair::Element> arguments, const repair::Session* session = nullptr);

// Test seam: loads a library by path (a bare file name: through the system's library search
// order) and returns its handle or null; an empty function restores dlopen.
using LibraryOpener = std::function<void*(const QByteArray& path)>;
void setRepairLibraryOpener(LibraryOpener opener);

// The check arguments for a data directory; the text is kept in `storage`.
std::vector<repair::Element> checkArguments(bool checkOnly, const QString& dataDirectory, QByteArray& storage);
