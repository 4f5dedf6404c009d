#include "filter_tool/tests/FilterTestSupport.h"

#include "core/tests/CodePageText.h"
#include "core/tests/XmlDeclarations.h"
#include "core/xml/XmlFileStream.h"
#include "core/xml/XmlParser.h"
#include "filter_tool/TmxFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using filtertest::dataPath;
using testfiles::exists;
using filtertest::readBackFile;
using testfiles::readText;
using filtertest::ReadBack;
using filtertest::ScratchFolder;

TEST(TmxFilterTest, FiltersAFileAndReportsProgress) {
    ScratchFolder folder;
    const std::wstring out = folder.file(L"out.tmx");
    for (const bool removeProps : {false, true}) {
        std::vector<unsigned> percents;
        const TmxFilterResult result = filterTmxFile(dataPath(L"utf16.tmx"), out, L" DE ", removeProps,
                                                     [&](unsigned p) { percents.push_back(p); });
        ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
        EXPECT_TRUE(result.errorMessage.empty());
        EXPECT_EQ(result.unitsWritten, 2);
        EXPECT_EQ(result.inputBytes, 1820u);

        const std::string bytes = readText(out);
        EXPECT_EQ(result.outputBytes, bytes.size());
        // A UTF-16 input with its declaration: the copy is UTF-8 without byte-order mark and says so.
        EXPECT_EQ(bytes.compare(0, 39, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"), 0);
        ReadBack back;
        ASSERT_EQ(readBackFile(out, back), 0);
        EXPECT_EQ(back.declaredEncoding, L"utf-8");
        EXPECT_EQ(back.languages, (std::vector<std::wstring>{L"en-US", L"de-DE", L"en-us", L"DE-at"}));
        ASSERT_EQ(back.segments.size(), 4u);
        EXPECT_EQ(back.segments[0], L"Hello \"world\"");
        EXPECT_EQ(back.segments[1], L"Hallo Welt \x2013 gr\xFCn");
        EXPECT_EQ(back.segments[2], L"Tags <b>bold</b> & more");
        EXPECT_EQ(back.props, removeProps ? 0 : 3);

        ASSERT_FALSE(percents.empty());
        for (size_t i = 1; i < percents.size(); ++i)
            EXPECT_GT(percents[i], percents[i - 1]);
        EXPECT_LE(percents.back(), 100u);
    }
}

// Without a declaration the output would hold too few non-ASCII bytes for the detector to call
// it UTF-8, and it would be read back as ANSI.
TEST(TmxFilterTest, OutputAlwaysDeclaresUtf8) {
    ScratchFolder folder;
    const std::wstring out = folder.file(L"out.tmx");
    const TmxFilterResult result = filterTmxFile(dataPath(L"no-declaration.tmx"), out, L"it", false);
    ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
    EXPECT_EQ(result.unitsWritten, 1);
    int32_t encoding = 0;
    int32_t bomLength = -1;
    ASSERT_TRUE(XmlFileStream::detectEncoding(out, encoding, bomLength));
    EXPECT_EQ(encoding, kXmlEncodingUtf8);
    EXPECT_EQ(bomLength, 0);
    ReadBack back;
    ASSERT_EQ(readBackFile(out, back), 0);
    ASSERT_EQ(back.segments.size(), 2u);
    EXPECT_EQ(back.segments[0], L"Caf\xE9 cr\xE8me");
}

TEST(TmxFilterTest, FourByteCharactersRoundTrip) {
    ScratchFolder folder;
    const std::wstring out = folder.file(L"out.tmx");
    const TmxFilterResult result = filterTmxFile(dataPath(L"astral.tmx"), out, L"ja", false);
    ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
    const std::string bytes = readText(out);
    EXPECT_NE(bytes.find("Smile \xF0\x9F\x98\x80 and \xF0\xA0\xAE\xB7"), std::string::npos);
    ReadBack back;
    ASSERT_EQ(readBackFile(out, back), 0);
    ASSERT_EQ(back.segments.size(), 2u);
    EXPECT_EQ(back.segments[1], L"\xD842\xDFB7\x91CE\x5BB6 \xD83D\xDE00");
}

TEST(TmxFilterTest, FailuresAreReported) {
    ScratchFolder folder;
    const std::wstring out = folder.file(L"out.tmx");
    ASSERT_TRUE(testfiles::writeText(out, "an earlier output"));

    TmxFilterResult result = filterTmxFile(dataPath(L"bad-utf8.tmx"), out, L"de", false);
    EXPECT_EQ(result.errorCode, kXmlErrorUnsupportedEncoding);
    EXPECT_EQ(result.unitsWritten, 1);
    EXPECT_GT(result.errorPosition, 0);
    EXPECT_EQ(result.errorMessage, L"(" + std::to_wstring(result.errorPosition) + L") Unsupported encoding");
    // A failed run replaces nothing and leaves nothing beside the output.
    EXPECT_EQ(readText(out), "an earlier output");
    EXPECT_EQ(folder.names(), std::vector<std::wstring>{L"out.tmx"});

    result = filterTmxFile(folder.file(L"missing.tmx"), folder.file(L"never.tmx"), L"de", false);
    EXPECT_EQ(result.errorCode, kXmlErrorIo);
    EXPECT_FALSE(result.errorMessage.empty());
    EXPECT_FALSE(exists(folder.file(L"never.tmx")));

    result = filterTmxFile(dataPath(L"astral.tmx"), folder.file(L"no-such-folder\\out.tmx"), L"ja", false);
    EXPECT_EQ(result.errorCode, kXmlErrorIo);
}

// The filter must never empty its own input, however the output path is spelled.
TEST(TmxFilterTest, OutputNamingTheInputIsRefused) {
    ScratchFolder folder;
    const std::wstring input = folder.file(L"in.tmx");
    const std::string original = readText(dataPath(L"astral.tmx"));
    ASSERT_TRUE(testfiles::writeText(input, original));
    std::wstring forward = input;
    for (wchar_t& c : forward) {
        if (c == L'\\')
            c = L'/';
    }
    const std::wstring dotted = folder.file(L".\\in.tmx");
    for (const std::wstring& output : {input, forward, dotted, toLowerCase(input)}) {
        const TmxFilterResult result = filterTmxFile(input, output, L"ja", false);
        EXPECT_EQ(result.errorCode, kXmlErrorIo) << testing::PrintToString(output);
        EXPECT_EQ(readText(input), original) << testing::PrintToString(output);
    }
}

// Inputs that once came out broken: a document type with an internal subset (the copy began with
// a stray "]&gt;" and was no XML), and a plain-ASCII memory of even-length lines without a
// declaration (taken for UTF-16 and written as CJK characters).
TEST(TmxFilterTest, KeepsAnInternalSubsetAndReadsAsciiLinesAsAscii) {
    struct Case {
        const wchar_t* file;
        const char* head; // what the copy begins with
        int units;
        std::vector<std::wstring> firstSegments;
    };
    const Case cases[] = {
        {L"internal-dtd-subset.tmx",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE tmx SYSTEM \"tmx14.dtd\" [\n"
         "  <!ENTITY product \"Acme Writer\">\n]>\n<tmx version=\"1.4\">\n",
         2,
         {L"Open the file", L"Datei \xF6" L"ffnen", L"Close the file", L"Datei schlie\xDF" L"en"}},
        {L"ascii-even-lines-nodecl.tmx", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tmx version=\"1.4\">\n", 32,
         {L"Open the file number 0", L"Datei Nummer 0 oeffnen"}},
    };
    ScratchFolder folder;
    const std::wstring out = folder.file(L"out.tmx");
    for (const Case& c : cases) {
        SCOPED_TRACE(filtertest::utf8(c.file));
        const TmxFilterResult result = filterTmxFile(dataPath(c.file), out, L"de", false);
        ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
        EXPECT_EQ(result.unitsWritten, c.units);
        const std::string bytes = readText(out);
        EXPECT_EQ(bytes.compare(0, std::strlen(c.head), c.head), 0) << bytes.substr(0, 200);
        EXPECT_EQ(bytes.find("]&gt;"), std::string::npos);
        ReadBack back;
        ASSERT_EQ(readBackFile(out, back), 0);
        ASSERT_GE(back.segments.size(), c.firstSegments.size());
        EXPECT_EQ(back.segments.size(), static_cast<size_t>(2 * c.units));
        for (size_t i = 0; i < c.firstSegments.size(); ++i)
            EXPECT_EQ(back.segments[i], c.firstSegments[i]);
    }
}

// A memory that declares a single-byte code page is read in it, as documents are, and copied in
// UTF-8 that says so: the copy holds the characters the memory's bytes stand for. A name the
// system does not know keeps the ANSI page (windows-1252 here).
TEST(TmxFilterTest, AMemoryIsReadInTheSingleByteCodePageItDeclares) {
    ScratchFolder folder;
    const std::wstring in = folder.file(L"in.tmx");
    const std::wstring out = folder.file(L"out.tmx");
    for (const auto& c : testfiles::kDeclaredCodePages) {
        SCOPED_TRACE(c.declared);
        const std::string declaration = std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\n";
        ASSERT_TRUE(testfiles::writeText(
            in, declaration + "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n<tu><tuv xml:lang=\"en\"><seg>" +
                    testfiles::inCodePage(std::wstring(L"Message ") + c.word + c.more, c.codePage) +
                    "</seg></tuv><tuv xml:lang=\"de\"><seg>" + testfiles::inCodePage(std::wstring(c.word) + c.more, c.codePage) +
                    "</seg></tuv></tu>\n</body></tmx>\n"));
        const TmxFilterResult result = filterTmxFile(in, out, L"de", false);
        ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
        EXPECT_EQ(result.unitsWritten, 1);
        ReadBack back;
        ASSERT_EQ(readBackFile(out, back), 0);
        EXPECT_EQ(back.declaredEncoding, L"utf-8");
        ASSERT_EQ(back.segments.size(), 2u);
        EXPECT_EQ(back.segments[0], std::wstring(L"Message ") + c.word + c.more);
        EXPECT_EQ(back.segments[1], std::wstring(c.word) + c.more);
    }
}

// A declaration with white space around '=' and between its parts, as XML writes it, is read as
// the plain one, by one pass and in pieces: the copy is the plain declaration's byte for byte, in
// the code page that only the declaration names. One that XML refuses is "Invalid format".
TEST(TmxFilterTest, DeclarationsWithWhiteSpaceReadAsThePlainOne) {
    ScratchFolder folder;
    const std::wstring in = folder.file(L"in.tmx");
    std::string units;
    for (int i = 1; i <= 20; ++i)
        units += "<tu><tuv xml:lang=\"en\"><seg>" + testfiles::inCodePage(L"Line \u041F\u0440\u0438\u0432\u0435\u0442 " + std::to_wstring(i), 20866) +
                 "</seg></tuv><tuv xml:lang=\"de\"><seg>Zeile &prod; " + std::to_string(i) + "</seg></tuv></tu>\n";
    const std::string rest = "\n<!DOCTYPE tmx [\n<!ENTITY prod \"Acme\">\n]>\n<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n" +
                             units + "</body></tmx>\n";
    std::string plain;
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("KOI8-R")) {
        ASSERT_TRUE(testfiles::writeText(in, c.declaration + rest));
        for (uint32_t threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.label) + (threads == 1 ? ", one pass" : ", in pieces"));
            TmxFilterThreads threading;
            threading.threads = threads;
            threading.pieceBytes = 256;
            threading.minFileBytes = 0;
            filtertest::MemorySink sink;
            const TmxFilterResult result = filterTmxInto(in, sink, L"de", false, {}, threading);
            if (!c.read) {
                EXPECT_EQ(result.errorCode, kXmlErrorInvalidFormat);
                EXPECT_NE(result.errorMessage.find(L"Invalid format"), std::wstring::npos);
                continue;
            }
            ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
            EXPECT_EQ(result.unitsWritten, 20);
            if (plain.empty()) {
                plain = sink.bytes;
                ReadBack back;
                ASSERT_EQ(filtertest::readBackBytes(plain, back), 0);
                ASSERT_EQ(back.segments.size(), 40u);
                EXPECT_EQ(back.segments[2], L"Line \u041F\u0440\u0438\u0432\u0435\u0442 2");
            }
            EXPECT_TRUE(sink.bytes == plain);
        }
    }
}

// References to the entities that the memory's own subset declares are written back as
// references, in text and in attribute values, beside the subset the copy keeps; a name of the
// built-in table that the subset declares anew is no exception, and a literal "&amp;name;" stays
// escaped.
TEST(TmxFilterTest, ReferencesToTheMemorysOwnEntitiesStayReferences) {
    ScratchFolder folder;
    const std::wstring in = folder.file(L"in.tmx");
    const std::wstring out = folder.file(L"out.tmx");
    ASSERT_TRUE(testfiles::writeText(
        in, "<?xml version=\"1.0\"?>\n<!DOCTYPE tmx [\n<!ENTITY prod \"Acme Writer\">\n<!ENTITY copy \"Copyright Acme\">\n]>\n"
            "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n"
            "<tu tuid=\"&prod; &amp; 1\"><tuv xml:lang=\"en\"><seg>Start &prod; &amp;prod; &lt;&copy;&gt;</seg></tuv>"
            "<tuv xml:lang=\"de\"><seg>&copy; &reg;</seg></tuv></tu>\n</body></tmx>\n"));
    const TmxFilterResult result = filterTmxFile(in, out, L"de", false);
    ASSERT_TRUE(result.succeeded()) << testing::PrintToString(result.errorMessage);
    const std::string bytes = readText(out);
    EXPECT_NE(bytes.find("<!ENTITY copy \"Copyright Acme\">\n]>\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<tu tuid=\"&prod; &amp; 1\">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<seg>Start &prod; &amp;prod; &lt;&copy;&gt;</seg>"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<seg>&copy; \xC2\xAE</seg>"), std::string::npos) << bytes;
}
