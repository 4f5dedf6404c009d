#include "core/xml/XmlEncodingDetector.h"

#include "core/xml/Utf8Sequence.h"
#include "core/xml/XmlStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A declaration is short; one that does not end within this many bytes is not read.
constexpr size_t kDeclarationWindow = 256;
// The block in which the rest of a file is checked for UTF-8.
constexpr size_t kCheckBlock = 1 << 20;

bool isXmlBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

uint8_t lowered(uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

// UTF-16 without a byte-order mark shows by the zero bytes of its ASCII, all on one parity
// (odd offsets: little-endian). Nothing else counts: line ends and tabs of 8-bit text on even
// lines would otherwise pass for those zeros.
int32_t utf16ByZeroBytes(const uint8_t* bytes, size_t length) {
    int zeros[2] = {1, 1};
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            continue;
        }
        const int parity = static_cast<int>(i & 1);
        if (++zeros[parity] / zeros[parity ^ 1] > 16) {
            return parity == 1 ? kXmlEncodingUtf16Le : kXmlEncodingUtf16Be;
        }
    }
    return kXmlEncodingNone;
}

// Whether the bytes and all that more delivers after them are UTF-8. The rest of the file is
// read block by block, and the check stops at the first byte that cannot be UTF-8.
bool isUtf8Throughout(const uint8_t* bytes, size_t length,
                      const XmlEncodingDetector::MoreBytes& more) {
    bool damaged = false;
    size_t carried = length - XmlEncodingDetector::utf8Prefix(bytes, length, damaged);
    if (damaged) {
        return false;
    }
    if (!more) {
        return carried == 0;
    }
    std::vector<uint8_t> block(kCheckBlock);
    std::memcpy(block.data(), bytes + length - carried, carried);
    for (;;) {
        const size_t got = more(block.data() + carried, block.size() - carried);
        if (got == 0) {
            return carried == 0; // a sequence cut off by the end of the file
        }
        const size_t filled = carried + got;
        const size_t whole = XmlEncodingDetector::utf8Prefix(block.data(), filled, damaged);
        if (damaged) {
            return false;
        }
        carried = filled - whole;
        std::memmove(block.data(), block.data() + whole, carried);
    }
}

} // namespace

int32_t XmlEncodingDetector::declaredEncoding(const uint8_t* bytes, size_t length) {
    const std::string name = declaredEncodingName(bytes, length);
    if (name == "utf-8" || name == "utf8") {
        return kXmlEncodingUtf8;
    }
    if (name.empty() || name.compare(0, 6, "utf-16") == 0 || name.compare(0, 3, "ucs") == 0) {
        return kXmlEncodingNone;
    }
    return kXmlEncodingAnsi;
}

std::string XmlEncodingDetector::declaredEncodingName(const uint8_t* bytes, size_t length) {
    std::string text;
    for (size_t i = 0; i < length && i < kDeclarationWindow; ++i) {
        text += static_cast<char>(lowered(bytes[i]));
    }
    size_t at = 0;
    while (at < text.size() && isXmlBlank(static_cast<uint8_t>(text[at]))) {
        ++at;
    }
    // "<?xml" must be 8-bit text: a byte-order mark or UTF-16 without one is not read here.
    if (text.compare(at, 5, "<?xml") != 0 || at + 5 >= text.size() ||
        !isXmlBlank(static_cast<uint8_t>(text[at + 5]))) {
        return std::string();
    }
    const size_t end = text.find("?>", at);
    if (end == std::string::npos) {
        return std::string();
    }
    // The pseudo-attributes as the parser reads them: white space before each, white space
    // allowed around '=', the value in either quote. Anything else is no declaration to go by.
    const std::string declaration = text.substr(at + 5, end - at - 5);
    size_t pos = 0;
    const auto skipBlanks = [&] {
        const size_t from = pos;
        while (pos < declaration.size() && isXmlBlank(static_cast<uint8_t>(declaration[pos]))) {
            ++pos;
        }
        return pos > from;
    };
    while (skipBlanks() && pos < declaration.size()) {
        const size_t nameStart = pos;
        while (pos < declaration.size() && declaration[pos] >= 'a' && declaration[pos] <= 'z') {
            ++pos;
        }
        const std::string name = declaration.substr(nameStart, pos - nameStart);
        skipBlanks();
        if (name.empty() || pos >= declaration.size() || declaration[pos] != '=') {
            return std::string();
        }
        ++pos;
        // As the parser reads it: a value without quotes only right after the '='.
        const bool spaced = skipBlanks();
        std::string value;
        if (pos < declaration.size() && (declaration[pos] == '"' || declaration[pos] == '\'')) {
            const size_t close = declaration.find(declaration[pos], pos + 1);
            if (close == std::string::npos) {
                return std::string();
            }
            value = declaration.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        } else if (!spaced) {
            const size_t valueStart = pos;
            while (pos < declaration.size() && !isXmlBlank(static_cast<uint8_t>(declaration[pos]))) {
                ++pos;
            }
            value = declaration.substr(valueStart, pos - valueStart);
        } else {
            return std::string();
        }
        if (name == "encoding") {
            return value;
        }
    }
    return std::string();
}

size_t XmlEncodingDetector::utf8Prefix(const uint8_t* bytes, size_t length, bool& damaged) {
    damaged = false;
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + length;
    while (p < end) {
        // ASCII eight bytes at a time: most of a memory is markup.
        while (end - p >= 8) {
            uint32_t low;
            uint32_t high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + 4, 4);
            if (((low | high) & 0x80808080u) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            break;
        }
        const uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // Two- and three-byte sequences, most of a memory's other text, checked in place: a
        // lead of C2 or more is no overlong form, nor is E0 before A0 or more.
        if (lead >= 0xC2 && lead < 0xE0 && end - p >= 2) {
            if (!utf8sequence::isContinuation(p[1])) {
                damaged = true;
                break;
            }
            p += 2;
            continue;
        }
        if (lead >= 0xE0 && lead < 0xF0 && end - p >= 3) {
            if (!utf8sequence::isContinuation(p[1]) || !utf8sequence::isContinuation(p[2]) ||
                (lead == 0xE0 && p[1] < 0xA0)) {
                damaged = true;
                break;
            }
            p += 3;
            continue;
        }
        const ptrdiff_t need = utf8sequence::length(lead);
        if (need == 0) {
            damaged = true;
            break;
        }
        if (end - p < need) {
            break;
        }
        uint32_t codePoint = 0;
        if (!utf8sequence::isWellFormed(p, need, codePoint)) {
            damaged = true;
            break;
        }
        p += need;
    }
    return static_cast<size_t>(p - bytes);
}

bool XmlEncodingDetector::detect(const uint8_t* bytes, size_t length, const MoreBytes& more,
                                 int32_t& encoding, int32_t& bomLength) {
    bomLength = 0;
    if (length < 2) {
        return false;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        encoding = kXmlEncodingUtf16Le;
        bomLength = 2;
        return true;
    }
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
        encoding = kXmlEncodingUtf16Be;
        bomLength = 2;
        return true;
    }
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        encoding = kXmlEncodingUtf8;
        bomLength = 3;
        return true;
    }
    if (encoding != kXmlEncodingNone) {
        return true;
    }
    const int32_t declared = declaredEncoding(bytes, length);
    if (declared != kXmlEncodingNone) {
        encoding = declared;
        return true;
    }
    const int32_t utf16 = utf16ByZeroBytes(bytes, length < kSampleBytes ? length : kSampleBytes);
    if (utf16 != kXmlEncodingNone) {
        encoding = utf16;
        return true;
    }
    // XML without a declaration is UTF-8; only bytes that cannot be UTF-8 are the system's code
    // page. A sample would not do: many files hold nothing but ASCII for their first megabytes.
    encoding = isUtf8Throughout(bytes, length, more) ? kXmlEncodingUtf8 : kXmlEncodingAnsi;
    return true;
}
