#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Works out the encoding of an XML file: the one rule for every file the programs read
// (memories, groups, documents, the filter's input), so that they all agree on what a file holds.
class XmlEncodingDetector {
public:
    // The bytes a detection looks at first: three for a byte-order mark, a hundred for the
    // declaration, and a sample in which UTF-16 shows by its zero bytes.
    static constexpr size_t kBomBytes = 3;
    static constexpr size_t kDeclarationBytes = 100;
    static constexpr size_t kStatisticsBytes = 20480;
    static constexpr size_t kSampleBytes = kBomBytes + kDeclarationBytes + kStatisticsBytes;

    // Copies up to room further bytes of the file to dest; returns how many, 0 at its end.
    using MoreBytes = std::function<size_t(uint8_t* dest, size_t room)>;

    // bytes are the first length bytes of a file; more delivers the bytes after them (empty:
    // the file ends there). encoding is the caller's expectation on entry (0: none) and the
    // result on success; bomLength is 0, 2 or 3. In order: a byte-order mark, the caller's
    // expectation, the declaration, UTF-16 by the zero bytes of its ASCII; otherwise the file
    // is UTF-8 when all its bytes are UTF-8 (plain ASCII included), and ANSI when they are not,
    // wherever the first byte that is not stands. False for fewer than two bytes.
    static bool detect(const uint8_t* bytes, size_t length, const MoreBytes& more, int32_t& encoding,
                       int32_t& bomLength);

    // The encoding that an XML declaration at the start of the bytes names, written as XML
    // allows (blanks around "=", either quote, any letter case): UTF-8 for "utf-8", ANSI for
    // any other single-byte name; 0 without a declaration, without a name, or for UTF-16.
    static int32_t declaredEncoding(const uint8_t* bytes, size_t length);
    // The encoding name that declaration gives, in lower case; empty without one.
    static std::string declaredEncodingName(const uint8_t* bytes, size_t length);

    // The bytes from the start that hold whole UTF-8 sequences as the reader decodes them; a
    // sequence that the bytes end inside is left out. damaged is set when a byte cannot be
    // UTF-8 (the count then stops before it).
    static size_t utf8Prefix(const uint8_t* bytes, size_t length, bool& damaged);
};
