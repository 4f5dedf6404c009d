#include "TmxFileTestSupport.h"
#include "core/tests/TestFiles.h"
#include "core/util/Crc32c.h"

#include "tmx_engine/Index.h"
#include "tmx_engine/MemoryIdentity.h"
#include "tmx_engine/SearchQuery.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/TmxIndex.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// An index belongs to its memory by the memory's time, size and both ends: memories with one
// time (unpacked from one archive, copied by a tool that keeps times) never take each other's.

namespace {

using testfiles::TempDir;

// A made-up word per number, of letters only: unit i's own word.
std::string wordOf(unsigned i) {
    std::string w = "ka";
    for (int n = 0; n < 4; ++n, i /= 26)
        w += static_cast<char>('a' + i % 26);
    return w;
}

// A memory of count units, each with its source "<first> <own word> common" (first "alpha"
// unless changed) and one German target; larger than two spans of the identity from 1,500 units.
std::string memoryOf(unsigned count, const std::string& firstWordOfUnit0 = "alpha",
                     const std::string& firstWordOfLast = "alpha", const std::string& extra = "") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
                       "<header creationtool=\"t\" srclang=\"en\"/>\n<body>\n";
    for (unsigned i = 0; i < count; ++i) {
        const std::string first = i == 0 ? firstWordOfUnit0 : i + 1 == count ? firstWordOfLast : "alpha";
        text += "<tu><tuv xml:lang=\"en\"><seg>" + first + " " + wordOf(i) +
                " common</seg></tuv><tuv xml:lang=\"de\"><seg>Ziel</seg></tuv></tu>\n";
    }
    text += extra + "</body>\n</tmx>\n";
    return text;
}

// Units whose source holds the word, by a plain scan of the memory's text.
size_t plainCount(const std::string& memory, const std::string& word) {
    size_t count = 0;
    for (size_t at = memory.find("<seg>"); at != std::string::npos; at = memory.find("<seg>", at + 1)) {
        const size_t end = memory.find("</seg>", at);
        const std::string seg = " " + memory.substr(at + 5, end - at - 5) + " ";
        if (memory.compare(at - 14, 14, "xml:lang=\"en\">") == 0 && seg.find(" " + word + " ") != std::string::npos)
            ++count;
    }
    return count;
}

size_t hits(TmxFile& file, const std::string& word) {
    const SearchQuery query = SearchQuery::split(testfiles::widen(word.c_str()), SearchQuery::budgetMaximum(25));
    bool strong = false;
    SearchResults results;
    file.search(L"de", query.includeWords, query.excludeWords, query.perWordBudget, strong, results);
    return results.size();
}

FILETIME fixedTime() {
    SYSTEMTIME st = {};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 14;
    st.wHour = 9;
    st.wMinute = 26;
    st.wSecond = 53;
    FILETIME time;
    SystemTimeToFileTime(&st, &time);
    return time;
}

TEST(MemoryIdentityTest, IsTheSizeAndTheChecksOfBothEnds) {
    TempDir dir(L"memory_identity");
    const struct {
        const char* name;
        size_t size;
    } cases[] = {
        {"empty", 0}, {"shorter than a span", 1000}, {"exactly a span", 65536}, {"two spans and a bit", 140001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.size);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
        const std::wstring path = dir.file(L"m.tmx");
        ASSERT_TRUE(testfiles::writeFile(path, bytes));
        MemoryIdentity identity;
        ASSERT_TRUE(readMemoryIdentity(path, identity));
        const size_t span = c.size < 65536 ? c.size : 65536;
        EXPECT_EQ(identity.size, c.size);
        EXPECT_EQ(identity.headCrc, crc32c::compute(bytes.data(), span));
        EXPECT_EQ(identity.tailCrc, crc32c::compute(bytes.data() + c.size - span, span));
        uint8_t stored[MemoryIdentity::kBytes];
        identity.toBytes(stored);
        EXPECT_EQ(MemoryIdentity::fromBytes(stored), identity);
        EXPECT_EQ(std::memcmp(stored, &identity.size, 8), 0);
    }
    MemoryIdentity none;
    EXPECT_FALSE(readMemoryIdentity(dir.file(L"absent.tmx"), none));
}

// The index ends with the memory's size, the check of its first bytes, the check of its last
// bytes (little-endian) and the checksum of all before.
TEST(MemoryIdentityTest, TheIndexEndsWithTheIdentityOfItsMemory) {
    TempDir dir(L"memory_identity_tail");
    const std::wstring tmx = dir.file(L"m.tmx");
    const std::string text = memoryOf(1500);
    ASSERT_GT(text.size(), 2u * MemoryIdentity::kSpan);
    ASSERT_TRUE(testfiles::writeText(tmx, text));
    TmxFile file;
    ASSERT_EQ(file.load(tmx), kLoaded);
    const std::vector<uint8_t> index = testfiles::readFile(tmx + L".idx");
    ASSERT_GT(index.size(), 20u);
    const uint8_t* tail = index.data() + index.size() - 20;
    uint64_t size;
    uint32_t head, last, checksum;
    std::memcpy(&size, tail, 8);
    std::memcpy(&head, tail + 8, 4);
    std::memcpy(&last, tail + 12, 4);
    std::memcpy(&checksum, tail + 16, 4);
    EXPECT_EQ(size, text.size());
    EXPECT_EQ(head, crc32c::compute(text.data(), 65536));
    EXPECT_EQ(last, crc32c::compute(text.data() + text.size() - 65536, 65536));
    EXPECT_EQ(checksum, crc32c::compute(index.data(), index.size() - 4));
    EXPECT_EQ(file.index()->storedIdentity().size, text.size());
}

// A memory replaced by another one with the same time keeps no index of the one before: each of
// these is rebuilt and finds what a plain scan of its text finds.
TEST(MemoryIdentityTest, AMemoryWithTheTimeOfAnotherGetsItsOwnIndex) {
    const std::string before = memoryOf(1500);
    const struct {
        const char* name;
        std::string after;
        const char* word; // in the memory after, not before
    } cases[] = {
        {"another size", memoryOf(1500, "alpha", "alpha",
                                  "<tu><tuv xml:lang=\"en\"><seg>zephyr</seg></tuv><tuv xml:lang=\"de\"><seg>Z</seg></tuv></tu>\n"),
         "zephyr"},
        {"the same size, other first bytes", memoryOf(1500, "omega"), "omega"},
        {"the same size, other last bytes", memoryOf(1500, "alpha", "omega"), "omega"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.after == before, false);
        TempDir dir(L"memory_identity_pairs");
        const std::wstring tmx = dir.file(L"m.tmx");
        ASSERT_TRUE(testfiles::writeText(tmx, before));
        ASSERT_TRUE(tmxtest::setWriteTime(tmx, fixedTime()));
        {
            TmxFile first;
            ASSERT_EQ(first.load(tmx), kLoaded);
            EXPECT_EQ(hits(first, c.word), 0u);
        }
        ASSERT_TRUE(testfiles::writeText(tmx, c.after));
        ASSERT_TRUE(tmxtest::setWriteTime(tmx, fixedTime()));
        MemoryIdentity identity;
        ASSERT_TRUE(readMemoryIdentity(tmx, identity));
        TmxFile file;
        ASSERT_EQ(file.load(tmx), kLoaded);
        EXPECT_EQ(file.index()->storedIdentity(), identity);
        EXPECT_EQ(hits(file, c.word), plainCount(c.after, c.word));
        EXPECT_EQ(hits(file, c.word), 1u);
        EXPECT_EQ(hits(file, "kaaaaa"), plainCount(c.after, "kaaaaa"));
        const size_t last = c.after.rfind("<tu>");
        const TmxEntry* entry = file.readEntry(file.entryCount() - 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(file.entryOffset(file.entryCount() - 1), last);
    }
}

} // namespace
