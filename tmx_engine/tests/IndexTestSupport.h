#pragma once

#include "core/util/Crc32c.h"
#include "tmx_engine/TmxIndexBuilder.h"
#include "tmx_engine/WordTokenizer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace indextest {

inline Segment segmentOf(const std::wstring& text) {
    Segment s;
    appendTokens(s, text);
    return s;
}

// The small index of the byte-exact fixture: two target languages, four entries.
inline void fillSmallBuilder(TmxIndexBuilder& b) {
    b.header().version = L"1.4";
    b.header().creationTool = L"T";
    b.header().creationToolVersion = L"1";
    b.header().creationDate = parsePackedDate(L"20240115T103045Z");
    b.header().oTmf = L"x";
    b.header().srcLang = L"en";
    PackedDate tmxDate;
    tmxDate.set(2024, 2, 3, 4, 5, 6);
    b.setTmxDate(tmxDate);
    b.setEncoding(3);
    b.addLanguage(L"de");
    b.addLanguage(L"fr");
    const wchar_t de = b.languagePrefix(L"de");
    const wchar_t fr = b.languagePrefix(L"fr");
    const Segment redCar = segmentOf(L"Red car");
    b.addEntry(L"en", redCar, de, 100);
    b.addEntry(L"en", redCar, fr, 100);
    b.addEntry(L"en", segmentOf(L"The red cab."), de, 300);
    b.addEntry(L"en", segmentOf(L"Red \U0001F697"), de, 500);
}

// Little-endian byte layout written field by field.
class Layout {
public:
    std::vector<uint8_t> data;

    size_t offset() const { return data.size(); }
    Layout& bytes(std::initializer_list<uint8_t> b) {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
    Layout& u16(uint16_t v) { return bytes({uint8_t(v), uint8_t(v >> 8)}); }
    Layout& u32(uint32_t v) { return bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    Layout& text(const std::wstring& s) {
        u16(static_cast<uint16_t>(s.size()));
        for (wchar_t c : s)
            u16(static_cast<uint16_t>(c));
        return *this;
    }
    Layout& date(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
        return u16(uint16_t(y)).bytes({uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s), 0});
    }
    Layout& entry(uint32_t tuOffset, uint16_t elements, uint16_t words) {
        return u32(tuOffset).u16(elements).u16(words);
    }
    Layout& zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Layout& node(wchar_t unit, std::initializer_list<uint32_t> postings, uint32_t sibling,
                 uint32_t child) {
        u32((uint32_t(postings.size()) << 16) | static_cast<uint16_t>(unit)).u32(sibling).u32(child);
        for (uint32_t p : postings)
            u32(p);
        return *this;
    }
    Layout& put32(size_t at, uint32_t v) {
        std::memcpy(&data[at], &v, 4);
        return *this;
    }
};

inline uint32_t get32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, &d[at], 4);
    return v;
}

inline void set32(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); }
inline void set16(std::vector<uint8_t>& d, size_t at, uint16_t v) { std::memcpy(&d[at], &v, 2); }

// An index file's bytes without what they end with: the memory's identity and the checksum.
inline std::vector<uint8_t> withoutChecksum(std::vector<uint8_t> file) {
    file.resize(file.size() >= 20 ? file.size() - 20 : 0);
    return file;
}
// Whether a written index holds only zeros from an offset on, up to the memory's identity, and
// ends with the checksum of every byte before it.
inline bool zerosThenChecksum(const std::vector<uint8_t>& file, size_t from) {
    if (file.size() < 20 || from > file.size() - 20)
        return false;
    for (size_t i = from; i < file.size() - 20; ++i)
        if (file[i] != 0)
            return false;
    return get32(file, file.size() - 4) == crc32c::compute(file.data(), file.size() - 4);
}

// The bytes with the identity of no memory (16 zero bytes) and the checksum after them, as a
// builder without a memory ends a file (nothing for no bytes): a file changed and then stamped so
// stands for what a faulty writer could produce, which only the structural checks can find.
inline std::vector<uint8_t> withChecksum(std::vector<uint8_t> content) {
    if (content.empty())
        return content;
    content.insert(content.end(), 16, 0);
    const uint32_t sum = crc32c::compute(content.data(), content.size());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&sum);
    content.insert(content.end(), p, p + 4);
    return content;
}

} // namespace indextest
