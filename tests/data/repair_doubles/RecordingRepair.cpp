// A stand-in for the repair library that writes down every descriptor list it is given
// (to the file named by QV_REPAIR_RECORD, one list a line) and answers "GET" with the text
// of QV_REPAIR_ANSWER. Registered structure procedures are called at once, as the real
// library does, so their lists arrive nested inside the registration.

#include "data/RepairProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string& record()
{
    static std::string text;
    return text;
}

std::string describe(const repair::Element& e)
{
    switch (e.tag) {
    case repair::TagInteger:
        return std::to_string(e.value.integer);
    case repair::TagBoolean:
        return e.value.integer ? "true" : "false";
    case repair::TagShortText: {
        const auto* text = static_cast<const unsigned char*>(e.value.address);
        return '"' + std::string(reinterpret_cast<const char*>(text + 1), text[0]) + '"';
    }
    case repair::TagPointer:
        return e.value.address ? "ptr" : "null";
    case repair::TagLongText:
        return "long:" + std::string(static_cast<const char*>(e.value.address));
    default:
        return "tag" + std::to_string(int(e.tag));
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void DEF(const repair::Element* first, int lastIndex)
{
    std::string line;
    for (int i = 0; i <= lastIndex; ++i)
        line += (i ? ", " : "") + describe(first[i]);
    record() += line + '\n';
    if (first[0].tag == repair::TagPointer && lastIndex == 1)
        reinterpret_cast<repair::StructureProcedure>(const_cast<void*>(first[0].value.address))();
    if (first[0].tag == repair::TagInteger && first[0].value.integer == 0 && lastIndex == 0) {
        if (const char* path = std::getenv("QV_REPAIR_RECORD")) {
            if (FILE* f = std::fopen(path, "w")) {
                std::fputs(record().c_str(), f);
                std::fclose(f);
            }
        }
        record().clear();
    }
}

extern "C" __attribute__((visibility("default"))) void GET(unsigned char* buffer, int capacity)
{
    const char* answer = std::getenv("QV_REPAIR_ANSWER");
    const std::size_t length = answer ? std::min<std::size_t>(std::strlen(answer), std::size_t(capacity)) : 0;
    buffer[0] = static_cast<unsigned char>(length);
    if (length)
        std::memcpy(buffer + 1, answer, length);
}
