#pragma once

#include <cstdint>

// What the program and the repair library TBLSCN.so exchange. The program describes the
// data directory and the structure of every table through "DEF", one descriptor list per
// call; the library checks and repairs the tables and leaves its final message for "GET".

namespace repair {

// Kinds of descriptor element.
enum Tag : std::uint8_t {
    TagInteger = 0, // signed 32-bit integer
    TagBoolean = 1, // 0 false, 1 true
    TagShortText = 4, // address of a length-prefixed text (one length byte, at most 255 characters)
    TagPointer = 5, // an address
    TagLongText = 11, // address of a zero-terminated text
};

// One element of a descriptor list: an 8-byte value, then the tag byte and padding.
struct Element {
    union {
        std::int64_t integer;
        const void* address;
    } value;
    std::uint8_t tag;
    std::uint8_t padding[7];
};
static_assert(sizeof(Element) == 16, "a descriptor element takes 16 bytes");

// The first values of the lists the program sends.
inline constexpr int kSessionList = 3040; // then the session as a pointer
inline constexpr int kEndList = 0;
inline constexpr int kHeaderList = 1;
inline constexpr int kFieldList = 2;
inline constexpr int kIndexList = 3;
inline constexpr int kRequiredList = 4;

// "DEF": one descriptor list, given by its first element and the index of its last.
using DefEntry = void (*)(const Element* first, int lastIndex);
// "GET": the library's final message, length-prefixed, into a buffer of capacity + 1 bytes;
// an empty message means that all went well.
using GetEntry = void (*)(unsigned char* buffer, int capacity);
// A table's structure procedure: describes the table through "DEF" when the library calls it.
using StructureProcedure = void (*)();

inline constexpr int kMessageCapacity = 255;

// The session the program hands over in its first list: how the library reports progress.
// Any member may be null.
struct Session {
    int size; // sizeof(Session), so that later members can be added
    // Called now and then while a table's rows are read: the table, rows read, rows in all.
    void (*progress)(void* context, const char* table, std::int64_t done, std::int64_t total);
    // Called once per step the library takes or finding it reports, as it goes.
    void (*note)(void* context, const char* text);
    // Called once at the end: how many problems were repaired, and how many were found but
    // not repaired (when only checking, every problem found).
    void (*outcome)(void* context, int repaired, int unrepaired);
    void* context;
};

} // namespace repair
