// TBLSCN.so: the repair library. The program describes the data directory and each table's
// structure through "DEF" and collects the outcome through "GET". The tables are checked
// and repaired when the end list arrives.

#include "TableRepair.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <deque>
#include <exception>
#include <string>

namespace {

using repair::Element;

// Shared state of one run across the calls of DEF and GET. The session starts with its own size
// and null callbacks, so each report through a callback is skipped until a session list supplies
// one.
struct Run {
    repair::Session session{sizeof(repair::Session), nullptr, nullptr, nullptr, nullptr};
    // Set only by a list headed by a boolean; finish refuses to check without it.
    bool argumentsGiven = false;
    bool checkOnly = false;
    QString directory;
    // A deque, so the pointer in describing to the last table stays valid while later tables are
    // appended.
    std::deque<tablerepair::DescribedTable> tables;
    // Non-null only while registerTable runs a structure procedure; the header, field, index and
    // required readers refuse lists that arrive without it.
    tablerepair::DescribedTable* describing = nullptr;
    // DEF keeps only the first list fault, so the message names the earliest one.
    QString error; // a fault in the lists; nothing is checked then
    QString message; // the final message for "GET"
};

// One Run per loaded library, shared by DEF and GET; a session list and each GET replace it with a
// fresh one.
Run& run()
{
    static Run state;
    return state;
}

// A list that does not say what it should.
struct ListError {
    QString text;
};

class ListReader {
public:
    // Takes the index of the last element, so the count is one more: a lastIndex of -1 gives an
    // empty list, which define reports as a fault.
    ListReader(const Element* first, int lastIndex) : m_first(first), m_count(lastIndex + 1) { }
    int count() const { return m_count; }
    const Element& at(int i) const
    {
        // Only the upper bound is checked; callers pass fixed non-negative positions, and
        // readIndex advances one element at a time.
        if (i >= m_count)
            throw ListError{QStringLiteral("a descriptor list ended early")};
        return m_first[i];
    }
    // The element's integer is narrowed to int.
    int integer(int i) const
    {
        const Element& e = at(i);
        if (e.tag != repair::TagInteger)
            throw ListError{QStringLiteral("element %1 of a descriptor list is not an integer").arg(i + 1)};
        return int(e.value.integer);
    }
    // A short text is length-prefixed: the first byte is the count and that many bytes follow. For
    // example the bytes 3, 'a', 'b', 'c' give "abc", and no text can exceed 255 bytes.
    std::string shortText(int i) const
    {
        const Element& e = at(i);
        if (e.tag != repair::TagShortText || !e.value.address)
            throw ListError{QStringLiteral("element %1 of a descriptor list is not a short text").arg(i + 1)};
        const auto* text = static_cast<const unsigned char*>(e.value.address);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

private:
    const Element* m_first;
    int m_count;
};

// The table whose structure is being described. `what` names the kind of list in the fault when no
// structure procedure is running.
tablerepair::DescribedTable& describing(const char* what)
{
    if (!run().describing)
        throw ListError{QStringLiteral("a %1 came outside a table's structure").arg(QLatin1String(what))};
    return *run().describing;
}

// Element 1 holds the file name, 3 the language driver and 4 to 6 the counts of fields, indexes
// and required checks, which checkComplete later compares with what arrived.
void readHeader(const ListReader& list)
{
    auto& table = describing("table header");
    const std::string file = list.shortText(1);
    table.def.fileName = table.keep(file);
    table.def.languageDriver = table.keep(list.shortText(3));
    table.declaredFields = list.integer(4);
    table.declaredIndexes = list.integer(5);
    table.declaredChecks = list.integer(6);
}

// Element 1 holds the name, 2 the type code and 4 the size. The code is checked against the six
// accepted types before it is stored as a FieldType, so an unknown code rejects the list. A field
// starts as not required; readRequired marks it later.
void readField(const ListReader& list)
{
    auto& table = describing("field");
    const int code = list.integer(2);
    switch (schema::FieldType(code)) {
    case schema::FieldType::Alpha:
    case schema::FieldType::Date:
    case schema::FieldType::Memo:
    case schema::FieldType::LongInt:
    case schema::FieldType::Logical:
    case schema::FieldType::AutoInc:
        break;
    default:
        throw ListError{QStringLiteral("field %1 has the unknown type %2")
                            .arg(QString::fromStdString(list.shortText(1)))
                            .arg(code)};
    }
    table.def.fields.push_back({table.keep(list.shortText(1)), schema::FieldType(code), list.integer(4), false});
}

// Key field numbers start at element 5 and run until a -1, and the element two past that -1 must
// repeat their count. For example, elements 5 = 2, 6 = 1 and 7 = -1 need element 9 to be 2. Keys
// are 1-based field numbers that must name fields already read, so a table's fields have to arrive
// before its indexes.
void readIndex(const ListReader& list)
{
    auto& table = describing("index");
    schema::IndexDef index{table.keep(list.shortText(1)), {}};
    int i = 5;
    for (; list.integer(i) != -1; ++i)
        index.keyFields.push_back(list.integer(i));
    const int keyCount = list.integer(i + 2);
    // An index with no key fields is refused as well, even when its count says zero.
    if (keyCount != int(index.keyFields.size()) || index.keyFields.empty())
        throw ListError{QStringLiteral("an index of %1 names %2 key fields but lists %3")
                            .arg(QLatin1String(table.def.fileName))
                            .arg(keyCount)
                            .arg(index.keyFields.size())};
    for (int key : index.keyFields)
        if (key < 1 || key > int(table.def.fields.size()))
            throw ListError{QStringLiteral("an index of %1 names field %2, which it lacks")
                                .arg(QLatin1String(table.def.fileName))
                                .arg(key)};
    table.def.indexes.push_back(index);
}

// Element 1 is the 1-based number of a field already read. The field is marked required, and the
// mark is also counted against the header's declared checks.
void readRequired(const ListReader& list)
{
    auto& table = describing("required check");
    const int field = list.integer(1);
    if (field < 1 || field > int(table.def.fields.size()))
        throw ListError{QStringLiteral("a required check of %1 names field %2, which it lacks")
                            .arg(QLatin1String(table.def.fileName))
                            .arg(field)};
    table.def.fields[std::size_t(field - 1)].required = true;
    table.requiredFields.push_back(field);
}

// A table's description is complete when it has as many fields, indexes and checks as its header said.
void checkComplete(const tablerepair::DescribedTable& table, const std::string& registeredName)
{
    const QString name = QString::fromStdString(registeredName);
    // The name given at registration must equal the header's file name exactly, byte for byte.
    if (registeredName != table.def.fileName)
        throw ListError{
            QStringLiteral("the structure registered as %1 describes %2").arg(name, QLatin1String(table.def.fileName))};
    if (int(table.def.fields.size()) != table.declaredFields ||
        int(table.def.indexes.size()) != table.declaredIndexes ||
        int(table.requiredFields.size()) != table.declaredChecks)
        throw ListError{QStringLiteral("the structure of %1 is incomplete").arg(name)};
    // The first index must be the primary one; the field and index lists must not be empty.
    if (table.def.fields.empty() || table.def.indexes.empty() || !table.def.indexes.front().isPrimary())
        throw ListError{QStringLiteral("the structure of %1 lacks its fields or primary index").arg(name)};
}

// Element 0 carries the structure procedure and element 1 the name the table is registered under.
// An empty table is appended first so that the procedure's nested DEF calls fill it. When a fault
// is thrown, the table stays in the list, but DEF records the fault, so finish checks nothing.
void registerTable(const ListReader& list)
{
    Run& r = run();
    // Registration inside a running structure procedure is refused, so describing always points at
    // the table being filled.
    if (r.describing)
        throw ListError{QStringLiteral("a table was registered inside another table's structure")};
    const Element& procedure = list.at(0);
    const std::string name = list.shortText(1);
    if (!procedure.value.address)
        throw ListError{
            QStringLiteral("%1 was registered without a structure procedure").arg(QString::fromStdString(name))};
    r.tables.emplace_back();
    r.describing = &r.tables.back();
    try {
        // The procedure answers with the table's lists through nested calls of "DEF".
        reinterpret_cast<repair::StructureProcedure>(const_cast<void*>(procedure.value.address))();
    } catch (...) {
        // Cleared before the exception goes on, so later lists are not taken as part of this
        // table.
        r.describing = nullptr;
        throw;
    }
    r.describing = nullptr;
    // Completeness is checked only after the procedure has returned all its lists.
    checkComplete(r.tables.back(), name);
}

// Refuses in a fixed order: a list fault first, then a missing data directory, then an empty table
// list. Only when none of these applies are the tables checked and repaired. When nothing was
// found or changed, the message stays empty and GET returns an empty text.
void finish()
{
    Run& r = run();
    if (!r.error.isEmpty()) {
        r.message = QStringLiteral("Nothing was checked: %1.").arg(r.error);
        return;
    }
    if (!r.argumentsGiven || r.directory.isEmpty()) {
        r.message = QStringLiteral("Nothing was checked: no data directory was given.");
        return;
    }
    if (r.tables.empty()) {
        r.message = QStringLiteral("Nothing was checked: no tables were described.");
        return;
    }
    const tablerepair::Outcome outcome = tablerepair::checkInventory(r.directory, r.tables, r.checkOnly, r.session);
    // The outcome callback receives the number of changes and the number of problems, in that
    // order.
    if (r.session.outcome)
        r.session.outcome(r.session.context, int(outcome.changes.size()), int(outcome.problems.size()));
    QString text;
    const QString tables = outcome.touchedTables.join(QStringLiteral(", "));
    // A check-only run reports its problems and the affected tables; repair mode reports either
    // what could not be repaired or what was changed.
    if (r.checkOnly) {
        if (!outcome.problems.isEmpty())
            text = QStringLiteral("Found %1 problem(s)%2; nothing was changed. %3")
                       .arg(outcome.problems.size())
                       .arg(tables.isEmpty() ? QString() : QStringLiteral(" in ") + tables,
                           outcome.problems.join(QStringLiteral(" ")));
    } else if (!outcome.problems.isEmpty()) {
        text = QStringLiteral("Could not repair everything: %1").arg(outcome.problems.join(QStringLiteral(" ")));
        if (!outcome.changes.isEmpty())
            text += QStringLiteral(" Repaired %1 other problem(s).").arg(outcome.changes.size());
    } else if (!outcome.changes.isEmpty()) {
        text = QStringLiteral("Repaired %1 problem(s)%2.")
                   .arg(outcome.changes.size())
                   .arg(tables.isEmpty() ? QString() : QStringLiteral(" in ") + tables);
        // damagedCopy is set only when the whole file was rebuilt and replaced.
        if (!outcome.damagedCopy.isEmpty())
            text += QStringLiteral(" The damaged file was kept as %1.").arg(outcome.damagedCopy);
        text += u' ' + outcome.changes.join(QStringLiteral(" "));
    }
    r.message = text;
}

// Dispatches on the first element. A boolean starts the check arguments, a pointer registers a
// table, and anything else must be an integer naming the kind of list.
void define(const Element* first, int lastIndex)
{
    Run& r = run();
    const ListReader list(first, lastIndex);
    if (list.count() < 1) {
        r.error = QStringLiteral("an empty descriptor list was given");
        return;
    }
    const Element& head = list.at(0);
    if (head.tag == repair::TagBoolean) { // the check arguments
        r.argumentsGiven = true;
        // Only the low byte of the boolean counts.
        r.checkOnly = (head.value.integer & 0xff) != 0;
        const Element& dir = list.at(1);
        if (dir.tag != repair::TagLongText || !dir.value.address)
            throw ListError{QStringLiteral("the data directory is not a long text")};
        // The long text ends with a zero byte and is decoded as a local file name.
        r.directory = QFile::decodeName(static_cast<const char*>(dir.value.address));
        return;
    }
    if (head.tag == repair::TagPointer) {
        registerTable(list);
        return;
    }
    switch (list.integer(0)) {
    case repair::kSessionList: {
        // A new run begins: forget the last one.
        r = Run();
        const Element& session = list.at(1);
        if (session.tag == repair::TagPointer && session.value.address) {
            const auto* given = static_cast<const repair::Session*>(session.value.address);
            // Copies only as many bytes as both sides know: the smaller of the caller's declared
            // size and this library's. A caller's struct declaring fewer bytes leaves the later
            // callbacks null. The size is then set to this library's own.
            std::memcpy(&r.session, given, std::min<std::size_t>(std::size_t(given->size), sizeof(repair::Session)));
            r.session.size = sizeof(repair::Session);
        }
        break;
    }
    case repair::kHeaderList:
        readHeader(list);
        break;
    case repair::kFieldList:
        readField(list);
        break;
    case repair::kIndexList:
        readIndex(list);
        break;
    case repair::kRequiredList:
        readRequired(list);
        break;
    case repair::kEndList:
        finish();
        break;
    default:
        throw ListError{QStringLiteral("a descriptor list of unknown kind %1").arg(list.integer(0))};
    }
}

} // namespace

// No exception leaves the library. A list fault is kept only when none came before. Any other
// exception writes the message directly, and GET prefers the message over the list fault.
extern "C" __attribute__((visibility("default"))) void DEF(const Element* first, int lastIndex)
{
    Run& r = run();
    try {
        define(first, lastIndex);
    } catch (const ListError& e) {
        if (r.error.isEmpty())
            r.error = e.text;
    } catch (const std::exception& e) {
        r.message = QStringLiteral("The check stopped: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        r.message = QStringLiteral("The check stopped on an unexpected fault.");
    }
}

// Writes a length-prefixed text: byte 0 holds the length and up to min(capacity, 255) bytes
// follow. The buffer must therefore hold one byte more than capacity.
extern "C" __attribute__((visibility("default"))) void GET(unsigned char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return;
    Run& r = run();
    // A list fault with no message still gives the caller a reason.
    if (r.message.isEmpty() && !r.error.isEmpty())
        r.message = QStringLiteral("Nothing was checked: %1.").arg(r.error);
    QByteArray text = r.message.toUtf8();
    // Cuts a long message to fit. For example, a 300-byte message with a limit of 255 is cut to
    // 252 bytes. Trailing UTF-8 continuation bytes (10xxxxxx) and then the lead byte before them
    // are dropped, so no partial character remains, and the three dots bring it back to at most
    // 255.
    const int limit = std::min(capacity, 255);
    if (text.size() > limit) {
        // Cut on a character boundary and show that the message goes on.
        text.truncate(limit - 3);
        while (!text.isEmpty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.chop(1);
        if (!text.isEmpty() && (static_cast<unsigned char>(text.back()) & 0x80))
            text.chop(1);
        text += "...";
    }
    buffer[0] = static_cast<unsigned char>(text.size());
    std::memcpy(buffer + 1, text.constData(), std::size_t(text.size()));
    // Reading the result ends the run, so the next run starts clean.
    r = Run();
}
