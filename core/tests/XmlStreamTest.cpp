/*
 * Tests the layer that turns bytes into 16-bit units for the parser. It covers XmlFileStream's
 * choice of encoding from a byte-order mark, a declaration or the bytes themselves, and
 * XmlEncodingDetector's rule applied block by block together with its utf8Prefix check. It also
 * covers how XmlMemoryStream decodes UTF-8, UTF-16 LE/BE and ANSI, with byte positions and an
 * error flag. Helpers drain a stream until getChar returns 0, build expected ANSI units through
 * the Windows code page, collect seg text through a small XmlParser subclass, and hand bytes over
 * in chosen block sizes so that sequences straddle seams. Data comes from TEST_DATA_DIR files,
 * temporary files and an optional shared corpus.
 */
#include "core/tests/XmlTestSupport.h"

#include "core/util/Utf8.h"
#include "core/xml/Utf8Sequence.h"
#include "core/xml/XmlEncodingDetector.h"
#include "core/xml/XmlFileStream.h"
#include "core/xml/XmlMemoryStream.h"
#include "core/xml/XmlParser.h"
#include "core/tests/TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using xmltest::BytesSupplier;
using xmltest::RecordingParser;

namespace {

// The path is TEST_DATA_DIR, then "/xml/", then the name. Widening copies each char into a
// wchar_t, so only ASCII paths come through unchanged.
std::wstring dataPath(const char* name) {
    const std::string path = std::string(TEST_DATA_DIR) + "/xml/" + name;
    return std::wstring(path.begin(), path.end());
}

using testfiles::TempFile;

// Every unit up to the first 0, with the position after each.
std::wstring drain(XmlStream& stream, std::vector<int32_t>* positions = nullptr) {
    // A 0 unit ends the result whether it means end of data or a stop on damage, so callers check
    // hadError separately. Each pushed position is the stream's position just after that unit.
    std::wstring units;
    for (;;) {
        const uint16_t unit = stream.getChar();
        if (unit == 0) {
            return units;
        }
        units += static_cast<wchar_t>(unit);
        if (positions != nullptr) {
            positions->push_back(stream.position());
        }
    }
}

// The ANSI code page depends on the machine: expectations convert byte by byte, as the
// stream does.
std::wstring ansiUnits(const std::string& bytes) {
    // Bytes below 0x80 pass as they are. Higher ones go through CP_ACP one byte at a time. A
    // failed conversion, like a zero unit, ends the result, the same way drain stops at 0.
    std::wstring units;
    for (const char byte : bytes) {
        wchar_t unit = static_cast<unsigned char>(byte);
        if (unit >= 0x80 && MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &byte, 1, &unit, 1) != 1) {
            unit = 0;
        }
        if (unit == 0) {
            break;
        }
        units += unit;
    }
    return units;
}

// The seg texts that every Unicode test file must yield, each followed by the '|' that
// SegmentCollector appends. The last one holds a surrogate pair, so UTF-16 decoding and UTF-8
// four-byte decoding must both produce two units.
const wchar_t kDocumentSegments[] =
    L"Gr\x00fc\x00df" L"e aus K\x00f6ln: Stra\x00df" L"e, \x00c4pfel, \x00d6l, \x00dc" L"bung|"
    L"D\x00e9j\x00e0 vu, gar\x00e7on, na\x00efve, cr\x00e8me br\x00fbl\x00e9" L"e, se\x00f1or, "
    L"caf\x00e9, o\x00f9, \x00ea" L"tre|"
    L"\x20ac 5 \x2013 \x201cok\x201d \xD83D\xDE00|";

// startElement sets inSeg from each element's name, so text is kept only while the element most
// recently opened is seg. Each seg end appends '|', which keeps the segments apart in one string.
class SegmentCollector : public XmlParser {
public:
    std::wstring segments;
    bool inSeg = false;
    void startElement(const std::wstring& name, const XmlAttributes&, bool) override {
        inSeg = name == L"seg";
    }
    void endElement(const std::wstring& name, bool) override {
        if (name == L"seg") {
            segments += L"|";
            inSeg = false;
        }
    }
    void characterData(const std::wstring& text) override {
        if (inSeg) {
            segments += text;
        }
    }
};

} // namespace

// detectEncoding reports the encoding and the length of the byte-order mark, and the constructed
// stream must agree on the encoding. After the first '<', position() is the BOM length plus one
// unit's bytes. For a UTF-16 file with a BOM that is 2 + 2 = 4; for UTF-8 with a BOM it is 3 + 1 =
// 4.
TEST(XmlStreamTest, EncodingIsDetectedFromBomDeclarationOrBytes) {
    struct Case {
        const char* file;
        int32_t encoding;
        int32_t bomLength;
    };
    static const Case cases[] = {
        {"utf8_bom.xml", kXmlEncodingUtf8, 3},
        {"utf8_decl.xml", kXmlEncodingUtf8, 0},
        {"utf8_nodecl.xml", kXmlEncodingUtf8, 0},
        {"utf16le_bom.xml", kXmlEncodingUtf16Le, 2},
        {"utf16le_decl.xml", kXmlEncodingUtf16Le, 0},
        {"utf16le_nodecl.xml", kXmlEncodingUtf16Le, 0},
        {"utf16be_bom.xml", kXmlEncodingUtf16Be, 2},
        {"utf16be_decl.xml", kXmlEncodingUtf16Be, 0},
        {"utf16be_nodecl.xml", kXmlEncodingUtf16Be, 0},
        // Plain ASCII without a declaration is UTF-8, as XML has it.
        {"ansi_short.xml", kXmlEncodingUtf8, 0},
        {"ansi_decl.xml", kXmlEncodingAnsi, 0},
        {"utf8_single_quotes.xml", kXmlEncodingUtf8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int32_t encoding = 0;
        int32_t bomLength = -1;
        ASSERT_TRUE(XmlFileStream::detectEncoding(dataPath(c.file), encoding, bomLength));
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(bomLength, c.bomLength);

        XmlFileStream stream(dataPath(c.file));
        EXPECT_EQ(stream.encoding(), c.encoding);
        EXPECT_FALSE(stream.hadError());
        // fileSize is compared with the byte count of the whole file as read from disk, BOM
        // included.
        EXPECT_EQ(stream.fileSize(), static_cast<int32_t>(testfiles::readText(dataPath(c.file)).size()));
        EXPECT_EQ(stream.getChar(), '<');
        const int32_t unitBytes = c.encoding == kXmlEncodingUtf16Le || c.encoding == kXmlEncodingUtf16Be ? 2 : 1;
        EXPECT_EQ(stream.position(), c.bomLength + unitBytes);
    }
}

// Nine files in three encodings, each with a BOM, a declaration or neither, must all give the same
// kDocumentSegments.
TEST(XmlStreamTest, EveryUnicodeEncodingDeliversTheSameDocument) {
    for (const char* file : {"utf8_bom.xml", "utf8_decl.xml", "utf8_nodecl.xml", "utf16le_bom.xml",
                             "utf16le_decl.xml", "utf16le_nodecl.xml", "utf16be_bom.xml",
                             "utf16be_decl.xml", "utf16be_nodecl.xml"}) {
        SCOPED_TRACE(file);
        XmlFileStream stream(dataPath(file));
        SegmentCollector parser;
        EXPECT_TRUE(parser.parse(stream));
        EXPECT_EQ(parser.segments, kDocumentSegments);
    }
}

// Going by the first test's table, ansi_short.xml is itself detected as UTF-8. What is compared
// here is the drained units against a byte-by-byte conversion.
TEST(XmlStreamTest, AnsiFilesConvertByteByByte) {
    for (const char* file : {"ansi_short.xml", "ansi_decl.xml"}) {
        SCOPED_TRACE(file);
        XmlFileStream stream(dataPath(file));
        EXPECT_EQ(drain(stream), ansiUnits(testfiles::readText(dataPath(file))));
        EXPECT_FALSE(stream.hadError());
    }
}

// A UTF-8 file declared with single quotes, whose text beyond ASCII is all three-byte
// sequences: the guess alone would take it for ANSI.
TEST(XmlStreamTest, ASingleQuotedUtf8DeclarationIsReadAsUtf8) {
    XmlFileStream stream(dataPath("utf8_single_quotes.xml"));
    SegmentCollector parser;
    EXPECT_TRUE(parser.parse(stream));
    std::wstring expected;
    // Six repetitions of the same seven characters, each three bytes in UTF-8. That makes 42 units
    // before the closing '|'.
    for (int i = 0; i < 6; ++i)
        expected += L"\x20ac\x2013\x201c\x201d\x2018\x2019\x2026";
    EXPECT_EQ(parser.segments, expected + L"|");
}

// A caller's encoding replaces detection except where the file has a BOM. The UTF-16LE BOM wins
// over a requested UTF-8, but a declared UTF-8 file is opened as UTF-16BE when asked.
TEST(XmlStreamTest, CallerEncodingStandsUnlessTheFileHasABom) {
    XmlFileStream withBom(dataPath("utf16le_bom.xml"), kXmlEncodingUtf8);
    EXPECT_EQ(withBom.encoding(), kXmlEncodingUtf16Le);
    XmlFileStream declared(dataPath("utf8_decl.xml"), kXmlEncodingUtf16Be);
    EXPECT_EQ(declared.encoding(), kXmlEncodingUtf16Be);
    XmlFileStream ansi(dataPath("ansi_short.xml"), kXmlEncodingUtf8);
    EXPECT_EQ(ansi.encoding(), kXmlEncodingUtf8);
}

// A missing file and a one-byte file behave the same way: hadError is set, the encoding is none,
// the size is 0 and getChar gives 0. A parser over a fresh stream of either file still succeeds,
// with only "done". Only the missing file makes detectEncoding itself return false.
TEST(XmlStreamTest, MissingAndTooShortFilesReadAsEmptyDocuments) {
    for (const std::wstring& path : {dataPath("no_such_file.xml"), dataPath("one_byte.xml")}) {
        XmlFileStream stream(path);
        EXPECT_TRUE(stream.hadError());
        EXPECT_EQ(stream.getChar(), 0);
        EXPECT_EQ(stream.encoding(), kXmlEncodingNone);
        EXPECT_EQ(stream.fileSize(), 0);
        XmlFileStream again(path);
        RecordingParser parser;
        EXPECT_TRUE(parser.parse(again));
        EXPECT_EQ(parser.joined(), L"done");
    }
    int32_t encoding = 0;
    int32_t bomLength = 0;
    EXPECT_FALSE(XmlFileStream::detectEncoding(dataPath("no_such_file.xml"), encoding, bomLength));
}

TEST(XmlStreamTest, ZeroBytesTellUtf16AndEveryByteTellsUtf8FromAnsi) {
    // Zero bytes on one parity mark UTF-16; short of that the file is UTF-8 when every byte of it
    // is, however many sequences stand before a byte that is not.
    const std::string padding(103, 'x');
    // 2000 pairs of a zero byte followed by a letter, 4000 bytes in all. After the 103 bytes of
    // padding the zeros fall at odd offsets (103, 105, ...), the high byte of little-endian units.
    // One more 'x' moves them to even offsets, giving big-endian.
    std::string zeroFirst;
    for (int i = 0; i < 2000; ++i) {
        zeroFirst += '\0';
        zeroFirst += static_cast<char>('a' + i % 26);
    }
    std::string pairs10 = padding;
    std::string pairs11 = padding;
    std::string threeByte11 = padding;
    // pairs10 ends with ten "é " groups, 133 bytes in all. pairs11 adds an eleventh é with no
    // blank. threeByte11 holds ten three-byte sequences and then a four-byte one. A lone 0xE9
    // after any of them makes the file ANSI, however many good sequences came first.
    for (int i = 0; i < 10; ++i) {
        pairs10 += "\xC3\xA9 ";
        pairs11 += "\xC3\xA9 ";
        threeByte11 += "\xE2\x82\xAC";
    }
    pairs11 += "\xC3\xA9";
    threeByte11 += "\xF0\x9F\x98\x80";
    struct Case {
        const char* label;
        std::string bytes;
        int32_t encoding;
    };
    const Case cases[] = {
        {"zero bytes at odd offsets", padding + zeroFirst, kXmlEncodingUtf16Le},
        {"zero bytes at even offsets", padding + "x" + zeroFirst, kXmlEncodingUtf16Be},
        {"ten pairs, then a byte UTF-8 lacks", pairs10 + "\xE9", kXmlEncodingAnsi},
        {"eleven pairs, then a byte UTF-8 lacks", pairs11 + "\xE9", kXmlEncodingAnsi},
        {"ten three-byte and a four-byte sequence, then a stray byte", threeByte11 + "\xE9", kXmlEncodingAnsi},
        {"ten three-byte and a four-byte sequence", threeByte11, kXmlEncodingUtf8},
        {"ten pairs and nothing else", pairs10, kXmlEncodingUtf8},
        {"declaration in capitals", "<?xml version=\"1.0\" ENCODING=\"UTF-8\"?>", kXmlEncodingUtf8},
        {"declaration in single quotes", "<?xml version=\"1.0\" encoding='UTF-8'?>", kXmlEncodingUtf8},
        {"declaration with blanks around =", "<?xml version=\"1.0\" encoding = \"UTF-8\"?>", kXmlEncodingUtf8},
        {"encoding= not in a declaration", std::string(101, ' ') + "encoding=\"utf-8\" caf\xE9", kXmlEncodingAnsi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.bytes);
        int32_t encoding = 0;
        int32_t bomLength = -1;
        ASSERT_TRUE(XmlFileStream::detectEncoding(file.path(), encoding, bomLength));
        EXPECT_EQ(encoding, c.encoding);
        // None of these byte strings starts with a byte-order mark, so every case expects a BOM
        // length of 0.
        EXPECT_EQ(bomLength, 0);
    }
}

namespace {

// Detects the encoding of bytes handed over as a file's first sample and then in small blocks,
// so that sequences stand across every kind of seam.
int32_t detectInBlocks(const std::string& bytes, size_t block) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The first call gives detect at most kSampleBytes. The lambda then copies at most `block`
    // bytes per request from `at`, which it captures by reference, so successive calls move
    // through the data. It returns 0 once everything is handed over.
    const size_t head = std::min(bytes.size(), XmlEncodingDetector::kSampleBytes);
    size_t at = head;
    const XmlEncodingDetector::MoreBytes more = [&](uint8_t* dest, size_t room) -> size_t {
        const size_t n = std::min({room, block, bytes.size() - at});
        std::copy(data + at, data + at + n, dest);
        at += n;
        return n;
    };
    int32_t encoding = 0;
    int32_t bomLength = -1;
    // -1 is no encoding constant used in these tests, so a failed detect cannot pass as any
    // expected encoding.
    if (!XmlEncodingDetector::detect(data, head, more, encoding, bomLength)) {
        return -1;
    }
    return encoding;
}

} // namespace

// XML without a declaration is UTF-8: bytes that are UTF-8 read as UTF-8, plain ASCII included,
// however few and however long their sequences; bytes that cannot be UTF-8 stay with the
// system's code page.
TEST(XmlStreamTest, BytesThatAreUtf8ReadAsUtf8) {
    // Five three-byte sequences between "<r>" and "</r>": 22 bytes, which decode to 12 units.
    const std::string japanese = "<r>\xE7\x84\xA1\xE5\x8A\xB9\xE3\x81\xAA\xE6\x96\x87\xE5\xAD\x97</r>";
    const std::string padding(200, 'x');
    // A sequence that the first sample ends inside.
    const std::string sampleEnd =
        japanese + std::string(XmlEncodingDetector::kSampleBytes - japanese.size() - 1, 'x') + "\xE7\x84\xA1";
    struct Case {
        const char* label;
        std::string bytes;
        int32_t encoding;
    };
    // A declared code page wins over bytes that are UTF-8. A declared UTF-16 in 8-bit bytes, or a
    // declaration without an encoding, leaves the decision to the bytes. A BOM wins over any
    // declaration. A sequence cut off by the end of the file counts against UTF-8, but one cut by
    // the end of the sample does not.
    const Case cases[] = {
        {"only three-byte sequences, short", japanese, kXmlEncodingUtf8},
        {"only three-byte sequences, after the declaration's room", padding + japanese, kXmlEncodingUtf8},
        {"one three-byte sequence", "<r>\xE2\x82\xAC 5</r>", kXmlEncodingUtf8},
        {"one four-byte sequence", padding + "\xF0\x9F\x98\x80", kXmlEncodingUtf8},
        {"one two-byte sequence in a short file", "<r>caf\xC3\xA9</r>", kXmlEncodingUtf8},
        {"a lone surrogate as the programs write it", "<r>\xED\xA0\x80</r>", kXmlEncodingUtf8},
        {"a sequence across the end of the first sample", sampleEnd, kXmlEncodingUtf8},
        {"a sequence cut off by the end of the file", japanese + "\xE7\x84", kXmlEncodingAnsi},
        {"plain ASCII", padding, kXmlEncodingUtf8},
        {"a code-page letter", "<r>caf\xE9</r>", kXmlEncodingAnsi},
        {"UTF-8 and then a code-page letter", japanese + "caf\xE9", kXmlEncodingAnsi},
        {"code-page letters that look like a lead", "<r>\xE9t\xE9</r>", kXmlEncodingAnsi},
        {"an overlong form", "<r>\xC0\xAF</r>", kXmlEncodingAnsi},
        {"above U+10FFFF", "<r>\xF4\x90\x80\x80</r>", kXmlEncodingAnsi},
        {"a continuation byte alone", "<r>\x80</r>", kXmlEncodingAnsi},
        {"declared UTF-8 with blanks and single quotes", "<?xml version='1.0' encoding = 'utf-8' ?><r>caf\xE9</r>",
         kXmlEncodingUtf8},
        {"blanks before the declaration", "\r\n <?xml version='1.0' encoding='UTF-8'?><r/>", kXmlEncodingUtf8},
        {"declared code page wins over UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + japanese,
         kXmlEncodingAnsi},
        {"declared UTF-16 in 8-bit bytes: the bytes decide", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + japanese,
         kXmlEncodingUtf8},
        {"no encoding in the declaration: the bytes decide", "<?xml version=\"1.0\"?>" + japanese, kXmlEncodingUtf8},
        {"a byte-order mark wins over the declaration", "\xFF\xFE<?xml version=\"1.0\" encoding=\"utf-8\"?>",
         kXmlEncodingUtf16Le},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Blocks of 1, 2 and 5 bytes, and one of 1 MiB, put the seams at different places within
        // the sequences. The answer must not depend on where they fall.
        for (const size_t block : {size_t{1}, size_t{2}, size_t{5}, size_t{1} << 20}) {
            EXPECT_EQ(detectInBlocks(c.bytes, block), c.encoding) << "blocks of " << block;
        }
    }

    // The file stream asks the same rule, and the Japanese text then reads as written.
    TempFile file(padding + japanese);
    XmlFileStream stream(file.path());
    EXPECT_EQ(stream.encoding(), kXmlEncodingUtf8);
    const std::wstring units = drain(stream);
    // Skipping the 200 ASCII units, one per padding byte, leaves the 12 units decoded from
    // japanese.
    EXPECT_EQ(units.substr(padding.size()), L"<r>\x7121\x52b9\x306a\x6587\x5b57</r>");
    EXPECT_FALSE(stream.hadError());
}

namespace {

// A memory of ASCII units whose lines all have the same even length: line feeds at one parity.
std::string evenLinesMemory() {
    // The 32 tu lines use the two-digit numbers 10 to 41, so every tu line has the same length and
    // all of the text is ASCII.
    std::string text = "<tmx version=\"1.4\">\n<header srclang=\"en\"/>\n<body>\n";
    for (int i = 0; i < 32; ++i) {
        const std::string n = std::to_string(10 + i);
        text += "<tu><tuv xml:lang=\"en\"><seg>Open the file number " + n + "</seg></tuv></tu>\n";
    }
    return text + "</body>\n</tmx>\n";
}

// Each ASCII char becomes two bytes, the zero first for big-endian and second for little-endian.
// No BOM is written.
std::string utf16Of(const std::string& ascii, bool bigEndian) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

} // namespace

// Whole files without a byte-order mark or a declared encoding: the answer is the same wherever
// the first byte outside ASCII stands, and the text reads back as written.
TEST(XmlStreamTest, UndeclaredFilesReadTheSameWhereverTheirFirstNonAsciiByteStands) {
    const std::string e = "\xC3\xA9";           // é
    const std::string euro = "\xE2\x82\xAC";     // €
    const size_t checkBlock = size_t{1} << 20;  // the detection's block after its first sample
    const auto ascii = [](size_t n) { return std::string(n, 'a'); };
    struct Case {
        const char* label;
        std::string bytes;
        int32_t encoding;
        std::wstring tail; // the last units read
    };
    // 3 + 65532 bytes put é's lead at byte 65535 and its continuation at 65536. 3 + 65531 put the
    // three-byte euro at bytes 65534 to 65536. The blocks case puts the euro's lead at the last
    // byte of the first block after the sample. With 2 MiB of 'a' between the leading é and the
    // code-page byte, the file is still ANSI.
    const Case cases[] = {
        {"UTF-8 whose first sequence lies past 64 KB", "<r>" + ascii(70000) + "caf" + e + "</r>", kXmlEncodingUtf8,
         L"caf\x00e9</r>"},
        {"a two-byte sequence across byte 65,536", "<r>" + ascii(65535 - 3) + e + "</r>", kXmlEncodingUtf8,
         L"a\x00e9</r>"},
        {"a three-byte sequence across byte 65,536", "<r>" + ascii(65534 - 3) + euro + "</r>", kXmlEncodingUtf8,
         L"a\x20ac</r>"},
        {"a sequence across the detection's blocks",
         "<r>" + ascii(XmlEncodingDetector::kSampleBytes + checkBlock - 1 - 3) + euro + "</r>", kXmlEncodingUtf8,
         L"a\x20ac</r>"},
        {"pure ASCII", "<r>" + ascii(100) + "</r>", kXmlEncodingUtf8, L"aa</r>"},
        {"ASCII lines of one even length", evenLinesMemory(), kXmlEncodingUtf8, L"</body>\n</tmx>\n"},
        {"UTF-8, then a code-page byte past 2 MB", "<r>" + e + ascii(2u << 20) + "caf\xE9</r>", kXmlEncodingAnsi,
         ansiUnits("caf\xE9</r>")},
        {"UTF-16LE without a byte-order mark", utf16Of("<r>" + ascii(300) + "</r>", false), kXmlEncodingUtf16Le,
         L"aa</r>"},
        {"UTF-16BE without a byte-order mark", utf16Of("<r>" + ascii(300) + "</r>", true), kXmlEncodingUtf16Be,
         L"aa</r>"},
    };
    // Each case writes a temporary file, opens it without a caller encoding and compares the last
    // units read with the expected tail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.bytes);
        XmlFileStream stream(file.path());
        EXPECT_EQ(stream.encoding(), c.encoding);
        const std::wstring units = drain(stream);
        EXPECT_FALSE(stream.hadError());
        // Checked before substr, which would throw if the tail were longer than the units read.
        ASSERT_GE(units.size(), c.tail.size());
        EXPECT_EQ(units.substr(units.size() - c.tail.size()), c.tail);
    }
}

// Inputs that the programs once read in the wrong encoding.
TEST(XmlStreamTest, FuzzFoundUndeclaredFilesAreUtf8) {
    // When the shared folder is absent, a line is printed and the test is marked skipped rather
    // than failed.
    const std::wstring folder = testfiles::sharedPath(L"fuzz-found/encoding/");
    if (!testfiles::exists(folder)) {
        std::printf("SKIPPED: no ../shared/fuzz-found/encoding\n");
        GTEST_SKIP() << "no ../shared/fuzz-found/encoding";
    }
    for (const char* name : {"ascii-64k-then-utf8-nodecl.xlf", "utf8-sequence-across-64k-nodecl.xlf",
                             "ascii-even-lines-nodecl.tmx"}) {
        SCOPED_TRACE(name);
        const std::wstring path = folder + testfiles::widen(name);
        XmlFileStream stream(path);
        EXPECT_EQ(stream.encoding(), kXmlEncodingUtf8);
        const std::wstring units = drain(stream);
        EXPECT_FALSE(stream.hadError());
        // Every byte decoded: the text is as long as the file's UTF-8 says.
        EXPECT_EQ(units, testfiles::fromUtf8(testfiles::readText(path)));
    }
}

TEST(XmlStreamTest, Utf8SequencesOfOneToFourBytes) {
    // The UTF-8 sequences run from one to four bytes. The last two bytes before 'z', C1 81, are
    // expected to come out as 'A'.
    const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xC1\x81z";
    XmlMemoryStream stream(bytes.data(), kXmlEncodingUtf8, static_cast<int32_t>(bytes.size()));
    std::vector<int32_t> positions;
    EXPECT_EQ(drain(stream, &positions), L"a\x00e9\x20ac\xD83D\xDE00\xDBFF\xDFFF" L"Az");
    // The positions come after each unit. Both units of a surrogate pair report the end of their
    // four bytes (10, 10 and 14, 14); C1 81 ends at 16 and 'z' at 17.
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 6, 10, 10, 14, 14, 16, 17}));
    EXPECT_FALSE(stream.hadError());
}

TEST(XmlStreamTest, DamagedUtf8StopsWithTheErrorFlagAtTheBadSequence) {
    struct Case {
        std::string bytes;
        int32_t position;
    };
    // Each damaged sequence starts at byte 2: a code point too high, a lead that cannot start a
    // sequence, a stray continuation, a lead followed by ASCII, or data ending mid-sequence. In
    // every case, decoding stops before it.
    const Case cases[] = {
        {"ab\xF4\x90\x80\x80" "cd", 2}, // above U+10FFFF
        {"ab\xF5\x80\x80\x80", 2},
        {"ab\x80" "c", 2},
        {"ab\xC3" "c", 2},
        {"ab\xE2\x82" "c", 2},
        {"ab\xF0\x9F\x98" "c", 2},
        {"ab\xE2\x82", 2},   // cut off by the end of the data
        {"ab\xF0\x9F\x98", 2},
        {"ab\xC3", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        XmlMemoryStream stream(c.bytes.data(), kXmlEncodingUtf8, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(drain(stream), L"ab");
        EXPECT_TRUE(stream.hadError());
        EXPECT_EQ(stream.position(), c.position);
        // Once stopped, the stream keeps returning 0 and its position does not move.
        EXPECT_EQ(stream.getChar(), 0);
        EXPECT_EQ(stream.position(), c.position);
    }
}

TEST(XmlStreamTest, Utf16AndAnsiUnits) {
    // Nine bytes: 'A' 0, then 3C 00, then the little-endian pair D83D DE00, then a lone 7F.
    // Positions step by 2, to 8.
    const std::string le("A\0\x3C\0\x3D\xD8\x00\xDE\x7F", 9);
    XmlMemoryStream littleEndian(le.data(), kXmlEncodingUtf16Le, 9);
    std::vector<int32_t> positions;
    EXPECT_EQ(drain(littleEndian, &positions), L"A<\xD83D\xDE00");
    EXPECT_EQ(positions, (std::vector<int32_t>{2, 4, 6, 8}));
    EXPECT_FALSE(littleEndian.hadError()); // the odd last byte is dropped
    EXPECT_EQ(littleEndian.position(), 8);

    const std::string be("\0A\x20\xAC", 4);
    XmlMemoryStream bigEndian(be.data(), kXmlEncodingUtf16Be, 4);
    EXPECT_EQ(drain(bigEndian), L"A\x20ac");

    const std::string ansi = "x<y";
    XmlMemoryStream plain(ansi.data(), kXmlEncodingAnsi, 3);
    EXPECT_EQ(drain(plain), L"x<y");
    EXPECT_EQ(plain.position(), 3);

    // kXmlEncodingNone, like the unknown value 7, yields no units and position 0. encoding() still
    // reports 7 as given.
    XmlMemoryStream nothing(ansi.data(), kXmlEncodingNone, 3);
    EXPECT_EQ(nothing.getChar(), 0);
    EXPECT_EQ(nothing.position(), 0);
    XmlMemoryStream unknown(ansi.data(), 7, 3);
    EXPECT_EQ(unknown.getChar(), 0);
    EXPECT_EQ(unknown.encoding(), 7);
}

TEST(XmlStreamTest, SequencesSplitAcrossBlocksDecodeWithFilePositions) {
    // The lead byte is the last of the first block, or the first two bytes are.
    for (int before : {XmlMemoryStream::kBlockSize - 1, XmlMemoryStream::kBlockSize - 2,
                       XmlMemoryStream::kBlockSize - 3}) {
        SCOPED_TRACE(before);
        const std::string bytes = std::string(static_cast<size_t>(before), 'a') + "\xE2\x82\xAC" +
                                  "\xF0\x9F\x98\x80" + "b";
        // The supplier's largest read of 1<<30, 7 or 1 bytes varies how each block is filled, on
        // top of the block seam.
        for (int32_t largestRead : {1 << 30, 7, 1}) {
            BytesSupplier supplier(bytes, largestRead);
            XmlMemoryStream stream(kXmlEncodingUtf8, &supplier);
            std::vector<int32_t> positions;
            const std::wstring units = drain(stream, &positions);
            ASSERT_EQ(units.size(), static_cast<size_t>(before) + 4);
            EXPECT_EQ(units.substr(static_cast<size_t>(before)), L"\x20ac\xD83D\xDE00" L"b");
            // The position after the last 'a' is `before`; after the three-byte unit it is before
            // + 3. The first surrogate reports before + 7, the end of the four bytes, and 'b' ends
            // at before + 8.
            EXPECT_EQ(positions[static_cast<size_t>(before) - 1], before);
            EXPECT_EQ(positions[static_cast<size_t>(before)], before + 3);
            EXPECT_EQ(positions[static_cast<size_t>(before) + 1], before + 7);
            EXPECT_EQ(positions.back(), before + 8);
            EXPECT_FALSE(stream.hadError());
        }
    }
}

TEST(XmlStreamTest, Utf16UnitSplitAcrossBlocks) {
    std::string bytes;
    // kBlockSize + 3 bytes alternate a letter and a zero. Dropping the first letter leaves
    // kBlockSize + 2 bytes that begin with zero, which read as big-endian (0, letter) units.
    for (int i = 0; i < XmlMemoryStream::kBlockSize + 3; ++i) {
        bytes += static_cast<char>(i % 2 == 0 ? 'a' + (i / 2) % 26 : 0);
    }
    BytesSupplier supplier(bytes.substr(1), 1 << 30); // odd start: every unit straddles a block
    XmlMemoryStream stream(kXmlEncodingUtf16Be, &supplier);
    std::vector<int32_t> positions;
    const std::wstring units = drain(stream, &positions);
    // Unit k comes from original bytes 2k+1 and 2k+2, so its letter is 'a' + (k + 1) % 26. For k =
    // kBlockSize/2 - 1 that is 'a' + (kBlockSize/2) % 26. The last position is the full kBlockSize
    // + 2 bytes.
    EXPECT_EQ(units.size(), static_cast<size_t>(XmlMemoryStream::kBlockSize / 2 + 1));
    EXPECT_EQ(positions.back(), XmlMemoryStream::kBlockSize + 2);
    EXPECT_EQ(units[XmlMemoryStream::kBlockSize / 2 - 1], L'a' + (XmlMemoryStream::kBlockSize / 2) % 26);
}

namespace {

// The rule as the decoder states it, one sequence at a time: what utf8Prefix must agree with.
size_t referenceUtf8Prefix(const uint8_t* bytes, size_t length, bool& damaged) {
    // The walk is one sequence at a time. An ASCII byte steps one, and a lead for which length()
    // gives 0 marks damage. A sequence that the data cuts short ends the prefix without damage,
    // and one that is not well formed marks damage. The result is the count of bytes accepted.
    damaged = false;
    size_t at = 0;
    while (at < length) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const ptrdiff_t need = utf8sequence::length(bytes[at]);
        uint32_t codePoint = 0;
        if (need == 0) {
            damaged = true;
            break;
        }
        // A short tail is not damage: more data could complete it, as the block tests need.
        if (length - at < static_cast<size_t>(need)) {
            break;
        }
        if (!utf8sequence::isWellFormed(bytes + at, need, codePoint)) {
            damaged = true;
            break;
        }
        at += static_cast<size_t>(need);
    }
    return at;
}

void expectSamePrefix(const std::string& bytes, const std::string& label) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    bool damaged = false;
    bool referenceDamaged = false;
    // The byte count and the damaged flag must both match the reference.
    const size_t got = XmlEncodingDetector::utf8Prefix(data, bytes.size(), damaged);
    EXPECT_EQ(got, referenceUtf8Prefix(data, bytes.size(), referenceDamaged)) << label;
    EXPECT_EQ(damaged, referenceDamaged) << label;
}

} // namespace

// The detection's check of whole files takes shortcuts over ASCII and the common sequences; on
// every sequence form and on the real memories and documents it finds what the sequence rule
// finds, also where a damaged byte or the end of the data cuts into them.
TEST(XmlStreamTest, Utf8CheckAgreesWithTheSequenceRule) {
    // Each form stands alone, between "abc" and between runs of 13 'x'. It is then cut at every
    // length from 0 to whole, so each truncation point is compared too.
    const char* const forms[] = {
        "\xC1\xBF", "\xC2\x80", "\xC2\x7F", "\xDF\xBF", "\xE0\x9F\xBF", "\xE0\xA0\x80", "\xE0\xA0\x7F",
        "\xED\xA0\x80", "\xED\xBF\xBF", "\xEF\xBF\xBF", "\xEF\x80", "\xF0\x8F\xBF\xBF", "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xBF", "\xFF",
    };
    for (const char* form : forms) {
        for (const std::string& around : {std::string(), std::string("abc"), std::string(13, 'x')}) {
            const std::string bytes = around + form + around;
            for (size_t cut = 0; cut <= bytes.size(); ++cut)
                expectSamePrefix(bytes.substr(0, cut), "form " + testing::PrintToString(bytes.substr(0, cut)));
        }
    }

    const std::wstring corpus = testfiles::corpusPath(L"");
    if (!testfiles::exists(corpus)) {
        // Without the corpus the test returns after printing instead of skipping, so the checks of
        // the forms above still count.
        std::printf("SKIPPED the real files: no ../shared/corpus\n");
        return;
    }
    for (const wchar_t* name : {L"fr-small.tmx", L"fr-small-utf16le.tmx", L"multi-b.tmx", L"pairs-b.tmx",
                                L"xliff/grep-en-ja.xlf", L"xliff/diffutils-en-ru-partial.xlf"}) {
        std::string bytes = testfiles::readText(corpus + name);
        const std::string label = toUtf8(name);
        ASSERT_FALSE(bytes.empty()) << label;
        expectSamePrefix(bytes, label);
        // Cut and damaged at a few places: inside the first and last sequences and in between.
        const size_t first = bytes.find_first_of(std::string("\x80\xC3\xD0\xE3\xE6", 5));
        const size_t last = bytes.find_last_of(std::string("\x80\xC3\xD0\xE3\xE6", 5));
        for (const size_t at : {first, first + 1, bytes.size() / 2, last, last + 1}) {
            // This skips a place outside the data, which happens when no listed byte is found or
            // when last + 1 is the end.
            if (at >= bytes.size())
                continue;
            expectSamePrefix(bytes.substr(0, at), label + " cut at " + std::to_string(at));
            // Each bad byte is written at the place, compared, and then the kept byte is put back,
            // so the next damage starts from the unchanged file.
            for (const char bad : {'\xC0', '\x80', '\xE0', '\xF8'}) {
                const char kept = bytes[at];
                bytes[at] = bad;
                expectSamePrefix(bytes, label + " damaged at " + std::to_string(at));
                bytes[at] = kept;
            }
        }
    }
}
