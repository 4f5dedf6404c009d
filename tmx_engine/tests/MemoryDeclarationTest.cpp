#include "core/tests/CodePageText.h"
#include "core/tests/TestFiles.h"
#include "core/tests/XmlDeclarations.h"
#include "core/util/Utf8.h"
#include "tmx_engine/ParallelTmxParser.h"
#include "tmx_engine/SegmentRenderer.h"
#include "tmx_engine/TmxEntry.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/tests/TmxFileTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// A memory's XML declaration is read as XML writes it (white space around '=' and between its
// parts, either quote), by the index build in one pass and in pieces and by the entry reader,
// which reads the DOCTYPE after the declaration for the memory's own entities.

namespace {

using testfiles::TempDir;

// One pass, or in pieces on three threads (small pieces, so that a small memory is cut too).
void readBy(TmxFile& file, bool pieces) {
    ParallelTmxParser::Options options;
    options.threads = pieces ? 3 : 1;
    options.pieceBytes = 300;
    options.minFileBytes = 0;
    file.setParallelOptions(options);
}

// Everything an entry shows: its tuid, source language and each variant's segment as markup.
std::wstring entryText(const TmxEntry& entry) {
    std::wstring text = entry.tuid + L"|" + entry.sourceLanguage;
    for (const auto& item : entry.segments)
        text += L"|" + item.first + L"=" + renderSegmentXml(item.second.segment);
    return text;
}

std::vector<std::wstring> allEntries(TmxFile& file) {
    std::vector<std::wstring> entries;
    for (uint32_t id = 0; id < file.entryCount(); ++id) {
        const TmxEntry* entry = file.readEntry(id);
        entries.push_back(entry ? entryText(*entry) : L"(unreadable)");
    }
    return entries;
}

// A KOI8-R memory (the code page only the declaration names) with a DOCTYPE that declares an
// entity: each declaration that XML allows gives the entries of the plain one, by both readings,
// and the word of the page finds the units that hold it; one that XML refuses is no memory.
TEST(MemoryDeclarationTest, DeclarationsWithWhiteSpaceReadAsThePlainOne) {
    const std::wstring word = L"\u041F\u0440\u0438\u0432\u0435\u0442";
    std::string body;
    std::string scanned;
    for (int i = 1; i <= 24; ++i) {
        const std::wstring source = L"Line " + std::to_wstring(i) + (i % 4 == 0 ? L" " + word : L" plain");
        if (i % 4 == 0)
            scanned += (scanned.empty() ? "" : " ") + std::to_string(i);
        body += "<tu tuid=\"" + std::to_string(i) + "\"><tuv xml:lang=\"en\"><seg>" +
                testfiles::inCodePage(source, 20866) + "</seg></tuv><tuv xml:lang=\"de\"><seg>Zeile &prod; " +
                std::to_string(i) + "</seg></tuv></tu>\n";
    }
    const std::string rest = "\n<!DOCTYPE tmx [\n<!ENTITY prod \"Acme\">\n]>\n<tmx version=\"1.4\">\n"
                             "<header creationtool=\"t\" srclang=\"en\"/>\n<body>\n" + body + "</body>\n</tmx>\n";
    TempDir dir(L"declaration");
    const std::wstring tmx = dir.file(L"koi8.tmx");

    std::vector<std::wstring> expected;
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("KOI8-R")) {
        ASSERT_TRUE(testfiles::writeText(tmx, c.declaration + rest));
        for (bool pieces : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (pieces ? ", read in pieces" : ", one pass"));
            DeleteFileW((tmx + L".idx").c_str());
            TmxFile file;
            readBy(file, pieces);
            if (!c.read) {
                EXPECT_EQ(file.load(tmx), kLoadIndexFailed);
                continue;
            }
            ASSERT_EQ(file.load(tmx), kLoaded);
            ASSERT_EQ(file.entryCount(), 24u);
            const std::vector<std::wstring> entries = allEntries(file);
            if (expected.empty()) {
                // The plain declaration, first in the table: what each entry must show.
                expected = entries;
                EXPECT_EQ(entries[3], L"4|en|de=Zeile &amp;prod; 4|en=Line 4 " + word);
            }
            EXPECT_EQ(entries, expected);
            EXPECT_EQ(tmxtest::foundUnits(file, word, L"de"), scanned);
        }
    }
}

// The first bytes of a file up to its first line end, and the rest.
bool splitFirstLine(const std::string& bytes, size_t unitBytes, std::string& first, std::string& rest) {
    for (size_t at = 0; at + unitBytes <= bytes.size(); at += unitBytes) {
        if (bytes[at] == '\n' || (unitBytes == 2 && bytes[at + 1] == '\n' && bytes[at] == 0)) {
            first = bytes.substr(0, at);
            rest = bytes.substr(at);
            return true;
        }
    }
    return false;
}

// ASCII text as a file in UTF-16 little- or big-endian holds it.
std::string wideBytes(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

// Real memories with their declaration written with blanks, tabs and line ends around '=' read to
// the entries of the memory as it is, by both readings (UTF-16 ones too).
TEST(MemoryDeclarationTest, RealMemoriesWithADeclarationOfBlanksReadToTheSameEntries) {
    if (!testfiles::exists(testfiles::corpusPath(L"README.md"))) {
        std::printf("SKIPPED: no real memories (../shared/corpus is absent)\n");
        GTEST_SKIP() << "no ../shared/corpus";
    }
    const struct {
        const wchar_t* name;
        const char* encoding;
        size_t bom;   // bytes of the byte-order mark
        int unit;     // 0: 8-bit, 1: UTF-16LE, 2: UTF-16BE
    } memories[] = {
        {L"fr-small.tmx", "UTF-8", 0, 0},
        {L"fr-small-utf16le.tmx", "UTF-16", 2, 1},
        {L"fr-small-utf16be.tmx", "UTF-16", 2, 2},
        {L"multi-b.tmx", "UTF-8", 0, 0},
    };
    TempDir dir(L"declaration_real");
    for (const auto& m : memories) {
        const std::string bytes = testfiles::readText(testfiles::corpusPath(m.name));
        std::string first;
        std::string rest;
        ASSERT_TRUE(splitFirstLine(bytes.substr(m.bom), m.unit ? 2 : 1, first, rest)) << toUtf8(m.name);
        const std::string spaced = std::string("<?xml version = \"1.0\"\tencoding\r\n=\r\n'") + m.encoding + "' ?>";
        const std::string declaration = m.unit ? wideBytes(spaced, m.unit == 2) : spaced;
        const std::wstring original = dir.file(std::wstring(L"original-") + m.name);
        const std::wstring rewritten = dir.file(std::wstring(L"spaced-") + m.name);
        ASSERT_TRUE(testfiles::writeText(original, bytes));
        ASSERT_TRUE(testfiles::writeText(rewritten, bytes.substr(0, m.bom) + declaration + rest));
        for (bool pieces : {false, true}) {
            SCOPED_TRACE(toUtf8(m.name) + (pieces ? ", read in pieces" : ", one pass"));
            TmxFile asItIs;
            TmxFile spacedOut;
            readBy(asItIs, pieces);
            readBy(spacedOut, pieces);
            DeleteFileW((original + L".idx").c_str());
            DeleteFileW((rewritten + L".idx").c_str());
            ASSERT_EQ(asItIs.load(original), kLoaded);
            ASSERT_EQ(spacedOut.load(rewritten), kLoaded);
            ASSERT_GT(asItIs.entryCount(), 800u);
            EXPECT_EQ(spacedOut.entryCount(), asItIs.entryCount());
            EXPECT_TRUE(allEntries(spacedOut) == allEntries(asItIs));
            EXPECT_EQ(spacedOut.languages(), asItIs.languages());
        }
    }
}

} // namespace
