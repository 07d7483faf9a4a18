/*
 * Drives the repair library over the inventory and tells it the structure of every inventory
 * table. CheckTables loads the library, finds its "DEF" and "GET" entry points and, while
 * `currentDef()` holds "DEF", sends four kinds of list: a session list, the caller's check
 * arguments, one list for each table pairing a structure procedure with the table's file name, and
 * an end list. A structure procedure called while CheckTables runs turns its table's description,
 * built by structureLists, into elements and sends them through the same "DEF". Afterwards "GET"
 * fills a length-prefixed message, and that message is raised before any exception caught during
 * sending.
 */
#include "data/DatabaseRepair.h"

#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Schema.h"
#include "data/SessionRegistry.h"
#include "records/StoreLibrary.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <utility>

int CountDatabaseUsers()
{
    // Counts the sessions registered in the network file directory, this copy's own among them.
    return countSessions(DefaultNetFileDir());
}

QString otherUsersMessage(int others)
{
    // The lines are separated by "\r\n", not "\n".
    return QStringLiteral("Databases not repaired.\r\nThere are currently ") + QString::number(others) +
        QStringLiteral(" other applications using the Quarrin databases.") +
        QStringLiteral(" To repair the databases please ensure that all other applications") +
        QStringLiteral(" are closed first.");
}

// ---- Descriptor lists ----

std::vector<DescriptorList> structureLists(const schema::TableDef& table)
{
    // Lists come out in a fixed order: one header list, one field list per field, one index list
    // per index, and one required list per required field.
    const QByteArray empty;
    std::vector<DescriptorList> lists;
    // The header list holds the file name, an empty text, the language driver, the counts of
    // fields, indexes and required fields, then two zeros.
    lists.push_back({repair::kHeaderList, QByteArray(table.fileName), empty, QByteArray(table.languageDriver),
        int(table.fields.size()), int(table.indexes.size()), table.requiredCount(), 0, 0});
    for (const schema::FieldDef& field : table.fields)
        lists.push_back({repair::kFieldList, QByteArray(field.name), int(field.type), 0, field.size, 0});
    for (std::size_t i = 0; i < table.indexes.size(); ++i) {
        const schema::IndexDef& index = table.indexes[i];
        DescriptorList list{repair::kIndexList, QByteArray(index.name), empty, empty, empty};
        for (int key : index.keyFields)
            list.push_back(key);
        // After the key field numbers come -1, the index number, the count of key fields, fixed
        // integers and the index options.
        list.insert(list.end(), {-1, table.indexNumber(i), int(index.keyFields.size()), 0, 2048, index.options()});
        lists.push_back(std::move(list));
    }
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        const schema::FieldDef& field = table.fields[i];
        if (!field.required)
            continue;
        // Field numbers here start at 1: the second field (i = 1) is sent as 2.
        DescriptorList list{repair::kRequiredList, int(i) + 1, 2};
        const bool number = field.type == schema::FieldType::LongInt || field.type == schema::FieldType::AutoInc;
        // A LongInt or AutoInc field sends four integers for each of the three values and any
        // other field sends one; each value is followed by -1.
        for (int value = 0; value < 3; ++value) { // minimum, maximum, default
            if (number)
                list.insert(list.end(), {0, 0, 0, 128});
            else
                list.push_back(0);
            list.push_back(-1);
        }
        list.insert(list.end(), {empty, empty, 0});
        lists.push_back(std::move(list));
    }
    return lists;
}

namespace {

// A short text as the library reads it: one length byte, then the characters.
using ShortText = std::array<unsigned char, 256>;

ShortText shortText(const QByteArray& text)
{
    ShortText buffer{};
    // Texts longer than 255 bytes are cut. A 300-byte name sends a length byte of 255 and its
    // first 255 bytes; the zero-filled buffer leaves the rest zero.
    const int length = int(std::min<qsizetype>(text.size(), 255));
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer.data() + 1, text.constData(), std::size_t(length));
    return buffer;
}

repair::Element integerElement(std::int64_t value)
{
    // The element is zero-filled before its union member and tag are set, so no stray bytes go to
    // the library.
    repair::Element element{};
    element.value.integer = value;
    element.tag = repair::TagInteger;
    return element;
}

repair::Element addressElement(const void* address, repair::Tag tag)
{
    repair::Element element{};
    element.value.address = address;
    element.tag = tag;
    return element;
}

// "DEF" of the library that CheckTables has loaded; the structure procedures call it.
repair::DefEntry& currentDef()
{
    // A function-local static lets the captureless structure procedures reach "DEF". It is null
    // outside CheckTables.
    static repair::DefEntry def = nullptr;
    return def;
}

void define(const std::vector<repair::Element>& list)
{
    // The count passed is one less than the list's size: a three-element list passes 2.
    currentDef()(list.data(), int(list.size()) - 1);
}

// Sends one table's structure through the library's "DEF".
void sendStructure(const schema::TableDef& table)
{
    if (!currentDef())
        return; // only while CheckTables runs
    for (const DescriptorList& values : structureLists(table)) {
        std::vector<ShortText> texts;
        // Reserving the whole size means the later push_back calls never reallocate, so the
        // addresses stored in `list` stay valid until `define` returns.
        texts.reserve(values.size());
        std::vector<repair::Element> list;
        for (const DescriptorValue& value : values) {
            if (const int* number = std::get_if<int>(&value)) {
                list.push_back(integerElement(*number));
            } else {
                texts.push_back(shortText(std::get<QByteArray>(value)));
                list.push_back(addressElement(texts.back().data(), repair::TagShortText));
            }
        }
        define(list);
    }
}

// One structure procedure per table, made from the table's description.
template <std::size_t N> void structureProcedure()
{
    // Instantiation N sends the Nth inventory table.
    sendStructure(schema::inventoryTables()[N]);
}

template <std::size_t... N>
constexpr std::array<repair::StructureProcedure, sizeof...(N)> procedures(std::index_sequence<N...>)
{
    // One instantiation per index gives each table a distinct plain function pointer that carries
    // no state.
    return {&structureProcedure<N>...};
}

// The loop in CheckTables stops at the shorter of this count and the table list, so tables beyond
// it get no procedure.
constexpr std::size_t kTableCount = 12;
constexpr auto kStructureProcedures = procedures(std::make_index_sequence<kTableCount>());

LibraryOpener& opener()
{
    // Empty until setRepairLibraryOpener is called; an empty opener means dlopen is used.
    static LibraryOpener open;
    return open;
}

// The loaded library, unloaded when it goes.
struct LoadedLibrary {
    void* handle = nullptr;
    QString path;
    ~LoadedLibrary()
    {
        if (handle)
            dlclose(handle);
    }
};

void loadLibrary(LoadedLibrary& library)
{
    // The first attempt uses the configured folder and the second uses the bare name. A folder of
    // "/opt/q" tries "/opt/q/TBLSCN.so" first, then "TBLSCN.so", then raises "Could not find".
    const QString directory = repairLibraryDirectory();
    // The folder and the file name, joined as the folder is written; an empty folder means the root.
    QString path = directory;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += QLatin1String(kRepairLibraryName);
    for (;;) {
        const QByteArray native = QFile::encodeName(path);
        // RTLD_NOLOAD only finds a copy already loaded in this process. Finding one means it is in
        // use, so it is refused.
        if (void* loaded = dlopen(native.constData(), RTLD_NOW | RTLD_NOLOAD)) {
            // Drops the reference that the RTLD_NOLOAD lookup added.
            dlclose(loaded);
            throw AppError(QLatin1String(kRepairLibraryName) + QStringLiteral(" is busy"));
        }
        library.handle = opener() ? opener()(native) : dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
        if (library.handle) {
            library.path = path;
            return;
        }
        // Ends the loop once the bare name has been tried.
        if (path == QLatin1String(kRepairLibraryName))
            throw AppError(QStringLiteral("Could not find ") + QLatin1String(kRepairLibraryName));
        path = QLatin1String(kRepairLibraryName); // the system's library search order
    }
}

} // namespace

void setRepairLibraryOpener(LibraryOpener open)
{
    opener() = std::move(open);
}

QString repairLibraryDirectory()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
    const QVariant value = settings.value(QLatin1String(kRepairLibrarySetting));
    // Only a missing setting falls back to the program's folder. A setting that is present but
    // empty yields an empty folder, which loadLibrary treats as the root.
    if (!value.isValid())
        return StoreLibrary::directory();
    return value.toString();
}

std::vector<repair::Element> checkArguments(bool checkOnly, const QString& dataDirectory, QByteArray& storage)
{
    // The returned element points into `storage`, so `storage` must outlive the elements and stay
    // unchanged while they are used.
    storage = QFile::encodeName(dataDirectory);
    repair::Element flag{};
    // The Boolean travels in the integer member: 1 means only check.
    flag.value.integer = checkOnly ? 1 : 0;
    flag.tag = repair::TagBoolean;
    return {flag, addressElement(storage.constData(), repair::TagLongText)};
}

void CheckTables(std::span<const repair::Element> arguments, const repair::Session* session)
{
    // Only the first element is checked; the rest go to the library as given.
    if (arguments.empty() || arguments.front().tag != repair::TagBoolean)
        throw AppError(QStringLiteral("CheckTables invalid parameter"));
    // One byte longer than the capacity and zero-filled, so a GET that writes nothing leaves a
    // zero length byte, which means no message.
    std::array<unsigned char, repair::kMessageCapacity + 1> message{};
    std::exception_ptr failure;
    {
        // This scope unloads the library before anything is raised below.
        LoadedLibrary library;
        loadLibrary(library);
        // Stands in for a null session, so the library always receives a session list.
        static const repair::Session quiet{sizeof(repair::Session), nullptr, nullptr, nullptr, nullptr};
        const repair::Session* handle = session ? session : &quiet;

        auto def = reinterpret_cast<repair::DefEntry>(dlsym(library.handle, "DEF"));
        auto get = reinterpret_cast<repair::GetEntry>(dlsym(library.handle, "GET"));
        if (!def || !get) {
            // The message is cut to 255 bytes so its length fits the single length byte.
            const QByteArray text = (library.path + QStringLiteral(" invalid version")).toUtf8().left(255);
            message[0] = static_cast<unsigned char>(text.size());
            std::memcpy(message.data() + 1, text.constData(), std::size_t(text.size()));
        } else {
            currentDef() = def;
            // An exception is held rather than thrown at once, so "DEF" is cleared, "GET" still
            // runs and the library is unloaded first.
            try {
                define({integerElement(repair::kSessionList), addressElement(handle, repair::TagPointer)});
                def(arguments.data(), int(arguments.size()) - 1);
                const auto tables = schema::inventoryTables();
                // Reserved for the same reason as in sendStructure: the name addresses must stay
                // put until the end list is sent.
                std::vector<ShortText> names;
                names.reserve(tables.size());
                for (std::size_t i = 0; i < tables.size() && i < kStructureProcedures.size(); ++i) {
                    names.push_back(shortText(QByteArray(tables[i].fileName)));
                    define({addressElement(reinterpret_cast<const void*>(kStructureProcedures[i]), repair::TagPointer),
                        addressElement(names.back().data(), repair::TagShortText)});
                }
                define({integerElement(repair::kEndList)});
            } catch (...) {
                failure = std::current_exception();
            }
            currentDef() = nullptr;
            get(message.data(), repair::kMessageCapacity);
        }
    }
    // A message from the library takes precedence over an exception caught while sending.
    if (message[0] != 0)
        throw AppError(QString::fromUtf8(reinterpret_cast<const char*>(message.data() + 1), message[0]));
    if (failure)
        std::rethrow_exception(failure);
}
