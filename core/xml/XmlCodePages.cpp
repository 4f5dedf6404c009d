/*
 * Maps a lower-case encoding name from an XML declaration to a Windows code page, trying fixed
 * aliases first and then prefixes whose number gives the page. singleByteCodePageNamed keeps a
 * page only when the system has it with one byte per character.
 */
#include "core/xml/XmlCodePages.h"

#include <windows.h>

#include <cstdlib>

namespace {

// Names that carry their number: "<prefix>N" is code page base + N for N in [low, high].
const struct {
    const char* prefix;
    uint32_t base;
    int low;
    int high;
} kNumberedNames[] = {
    {"iso-8859-", 28590, 1, 15},
    {"iso8859-", 28590, 1, 15},
    {"iso_8859-", 28590, 1, 15},
    {"windows-", 0, 1250, 1258},
    {"cp", 0, 1250, 1258},
    {"x-cp", 0, 1250, 1258},
};

const struct {
    const char* name;
    uint32_t codePage;
} kOtherNames[] = {
    {"us-ascii", 20127}, {"ascii", 20127},  {"latin1", 28591}, {"l1", 28591},
    {"latin2", 28592},   {"l2", 28592},     {"latin-9", 28605}, {"latin9", 28605},
    {"koi8-r", 20866},   {"koi8-u", 21866}, {"cp437", 437},    {"ibm437", 437},
    {"cp850", 850},      {"ibm850", 850},   {"cp866", 866},    {"ibm866", 866},
};

// 0 means no name matched, so it is refused before the system is asked; MaxCharSize 1 leaves out
// UTF-8 and the multi-byte pages.
bool isSingleByteCodePage(uint32_t codePage) {
    CPINFO info;
    return codePage != 0 && IsValidCodePage(codePage) && GetCPInfo(codePage, &info) &&
           info.MaxCharSize == 1;
}

uint32_t codePageOfName(const std::string& name) {
    // Exact names come first, so "cp437" and "cp850" match here before the "cp" prefix, whose
    // range would refuse them.
    for (const auto& entry : kOtherNames) {
        if (name == entry.name)
            return entry.codePage;
    }
    for (const auto& entry : kNumberedNames) {
        const size_t prefixLength = std::char_traits<char>::length(entry.prefix);
        if (name.size() <= prefixLength || name.compare(0, prefixLength, entry.prefix) != 0)
            continue;
        const std::string digits = name.substr(prefixLength);
        // At most four decimal digits: atoi cannot overflow, and signs or blanks are refused.
        if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int number = std::atoi(digits.c_str());
        if (number >= entry.low && number <= entry.high)
            return entry.base + static_cast<uint32_t>(number);
    }
    return 0;
}

} // namespace

uint32_t singleByteCodePageNamed(const std::string& name) {
    const uint32_t codePage = codePageOfName(name);
    return isSingleByteCodePage(codePage) ? codePage : 0;
}
