/*
 * Builds TMX memories of many shapes and encodings and checks that filtering each on three threads
 * in pieces matches a one-thread pass exactly. body and document assemble wide text, which
 * utf16le, filtertest::utf8 or testfiles::inCodePage turn into file bytes. cases gathers these as
 * named inputs, and threads fills the threading settings for either kind of run. For each case,
 * target and props choice, the test runs the one-thread baseline once, then compares three piece
 * sizes against it.
 */
#include "core/tests/CodePageText.h"
#include "core/tests/TestFiles.h"
#include "filter_tool/TmxFilter.h"
#include "filter_tool/tests/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Units with what a copy has to carry over exactly: kept and dropped variants, props and notes,
// comments, CDATA, references, inline tags, a unit with one variant only, an empty unit.
std::wstring body(int count) {
    // Cycles through five unit shapes by i % 5, so count 30 gives six of each, while count 1 gives
    // only the case 0 unit.
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        switch (i % 5) {
        case 0:
            text += L"<tu tuid=\"" + n + L"\"><prop type=\"x\">p" + n + L"</prop><tuv xml:lang=\"en-US\"><seg>One &amp; "
                    L"<ph x=\"1\"/> two " + n + L"</seg></tuv><tuv xml:lang=\"de-DE\"><seg>Eins \u00FC</seg></tuv>"
                    L"<tuv xml:lang=\"fr-FR\"><seg>un</seg></tuv></tu>\n";
            break;
        case 1:
            text += L"<!-- between " + n + L" -->\n<tu><note>n</note><tuv xml:lang=\"en-US\"><seg><![CDATA[a <b> c]]>"
                    L"</seg></tuv><tuv xml:lang=\"it-IT\"><seg>i</seg></tuv></tu>\n";
            break;
        case 2:
            // The line break inside the start tag puts the tuid attribute on its own line.
            text += L"<tu\n  tuid=\"" + n + L"\"><tuv xml:lang=\"de-DE\"><seg>nur <g id=\"1\">deutsch</g></seg></tuv></tu>\n";
            break;
        case 3:
            // An empty tu element comes first, then a unit whose language codes differ only in
            // letter case from en-US and de-DE. The character reference names a code point above
            // U+FFFF.
            text += L"<tu/><tu><tuv xml:lang=\"EN-us\"><seg>&#x1F600; &lt;x&gt;</seg></tuv><tuv xml:lang=\"de-de\">"
                    L"<seg>d</seg></tuv></tu>\n";
            break;
        default:
            text += L"<tu><tuv xml:lang=\"en-US\"><seg>plain " + n + L"</seg></tuv><tuv xml:lang=\"de-DE\"><seg>schlicht"
                    L"</seg></tuv></tu>\n";
            break;
        }
    }
    return text;
}

std::wstring document(const std::wstring& units) {
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"t\" "
           L"srclang=\"en-US\"/>\n<body>\n" + units + L"</body>\n</tmx>\n";
}

std::string utf16le(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Concatenates count copies of unit; a count of zero returns an empty string.
std::wstring repeated(const std::wstring& unit, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// Pairs the label shown by SCOPED_TRACE with the exact bytes written to the input file.
struct Case {
    const char* name;
    std::string bytes;
};

std::vector<Case> cases() {
    // Thirty units are built once and shared by most cases below.
    const std::wstring units = body(30);
    // Besides the encodings, the cases include a DOCTYPE whose internal subset holds an entity
    // value with '>', and references to entities declared there. They put "<tu>" in a comment, a
    // processing instruction and CDATA, where a plain tag scan would see a unit start. They also
    // include an unclosed unit and two files cut short. Each result only has to equal the one-pass
    // result, error or not.
    std::vector<Case> result = {
        {"UTF-8", filtertest::utf8(document(units))},
        {"UTF-16LE", utf16le(document(units))},
        {"one unit", filtertest::utf8(document(body(1)))},
        {"a document type with an internal subset",
         filtertest::utf8(L"<?xml version=\"1.0\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\" [\n  <!ENTITY e \"x>y\">\n]>\n"
                          L"<tmx version=\"1.4\">\n<header srclang=\"en-US\"/>\n<body>\n" + units +
                          L"</body>\n</tmx>\n")},
        {"a memory in the single-byte code page it declares",
         testfiles::inCodePage(L"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<tmx version=\"1.4\">\n<header srclang=\"en-US\"/>\n"
                    L"<body>\n" + units + repeated(L"<tu><tuv xml:lang=\"en-US\"><seg>\u0141\u00F3d\u017A</seg></tuv>"
                                                   L"<tuv xml:lang=\"de-DE\"><seg>\u0141\u00F3d\u017A \u0151</seg></tuv></tu>\n", 30) +
                    L"</body>\n</tmx>\n", 28592)},
        {"references to the entities of its own subset",
         filtertest::utf8(L"<?xml version=\"1.0\"?>\n<!DOCTYPE tmx [\n  <!ENTITY copy \"Copyright Acme\">\n"
                          L"  <!ENTITY product-name \"Acme Writer\">\n]>\n<tmx version=\"1.4\">\n<header srclang=\"en-US\"/>\n"
                          L"<body>\n" + units + repeated(L"<tu tuid=\"&product-name; &amp; 1\"><tuv xml:lang=\"en-US\"><seg>&copy; "
                                                         L"&product-name; &lt;b&gt;</seg></tuv><tuv xml:lang=\"de-DE\"><seg>"
                                                         L"&copy;</seg></tuv></tu>\n", 30) +
                          L"</body>\n</tmx>\n")},
        {"a tu tag in a comment", filtertest::utf8(document(units + L"<!-- <tu> -->\n" + units))},
        {"processing instructions between and in units",
         filtertest::utf8(document(units + L"<?sid 1?>\n<tu><?sid in?><tuv xml:lang=\"en-US\"><seg>p<?m?>i</seg></tuv>"
                                           L"</tu>\n<?note <tu> ?>\n" + units))},
        {"a tu tag in CDATA", filtertest::utf8(document(units + L"<tu><tuv xml:lang=\"en-US\"><seg><![CDATA[<tu>]]>"
                                                                L"</seg></tuv></tu>\n" + units))},
        {"a unit never closed", filtertest::utf8(document(units + L"<tu><tuv xml:lang=\"en-US\"><seg>x</seg></tuv>\n" + units))},
        {"a file cut off in a unit", filtertest::utf8(L"<?xml version=\"1.0\"?><tmx><header srclang=\"en-US\"/><body>" + units +
                                                      L"<tu><tuv xml:lang=\"en-US\"><seg>cut")},
        {"a file cut off after a unit", filtertest::utf8(L"<tmx><header srclang=\"en-US\"/><body>" + units)},
    };
    // Doubling the units gives the search below a middle point that falls well inside unit text.
    std::string damaged = filtertest::utf8(document(units + units));
    // Finds the first "<seg>" at or after the middle and inserts just after it a 0xC3 lead byte
    // followed by '(' rather than a continuation byte. This makes an invalid UTF-8 sequence inside
    // a segment.
    damaged.insert(damaged.find("<seg>", damaged.size() / 2) + 5, "\xC3(");
    result.push_back({"a byte that is no UTF-8", damaged});
    return result;
}

// Builds the settings from the thread count and piece size, with minFileBytes set to zero.
TmxFilterThreads threads(uint32_t count, uint32_t pieceBytes) {
    TmxFilterThreads threading;
    threading.threads = count;
    threading.pieceBytes = pieceBytes;
    threading.minFileBytes = 0;
    return threading;
}

} // namespace

// Read in pieces on several threads, a file is copied byte for byte as one pass copies it, with
// the same result, the same error and its position, whatever the size of the pieces; the
// progress only rises.
TEST(TmxFilterPiecesTest, PiecesCopyWhatOnePassCopies) {
    testfiles::TempDir folder;
    const std::wstring input = folder.file(L"in.tmx");
    // Every case overwrites the same in.tmx before it is filtered.
    for (const Case& c : cases()) {
        ASSERT_TRUE(testfiles::writeText(input, c.bytes));
        for (const wchar_t* target : {L"de-DE", L""}) {
            for (bool removeProps : {false, true}) {
                filtertest::MemorySink one;
                // The baseline uses one thread, pieceBytes 0 and an empty progress callback. It
                // runs once per target and props choice, before the piece sizes.
                const TmxFilterResult expected = filterTmxInto(input, one, target, removeProps, {}, threads(1, 0));
                // A size of 1 places a piece boundary between every pair of bytes. The larger
                // sizes put boundaries at varying offsets inside units and markup.
                for (uint32_t pieceBytes : {1u, 200u, 4096u}) {
                    SCOPED_TRACE(std::string(c.name) + ", target " + filtertest::utf8(target) +
                                 (removeProps ? ", no props" : "") + ", pieces of " + std::to_string(pieceBytes));
                    filtertest::MemorySink pieces;
                    std::vector<unsigned> percents;
                    const TmxFilterResult got = filterTmxInto(input, pieces, target, removeProps,
                                                              [&](unsigned p) { percents.push_back(p); },
                                                              threads(3, pieceBytes));
                    // The output must match byte for byte, not just have the same length or unit
                    // count.
                    EXPECT_TRUE(pieces.bytes == one.bytes);
                    EXPECT_EQ(got.errorCode, expected.errorCode);
                    EXPECT_EQ(got.errorPosition, expected.errorPosition);
                    EXPECT_EQ(got.errorMessage, expected.errorMessage);
                    EXPECT_EQ(got.unitsWritten, expected.unitsWritten);
                    EXPECT_EQ(got.outputBytes, expected.outputBytes);
                    // Each progress report must be strictly greater than the one before, so
                    // repeats fail too. A run with zero or one report passes this check.
                    for (size_t i = 1; i < percents.size(); ++i)
                        EXPECT_GT(percents[i], percents[i - 1]);
                }
            }
        }
    }
}
