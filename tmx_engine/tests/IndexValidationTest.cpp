/*
 * Checks how TmxIndex opens damaged index files. Most cases copy the small fixture without its
 * trailing 20 bytes of memory identity and checksum, apply one Mutation, stamp a fresh checksum
 * through openError and compare lastError with the expected code. The first test runs its table
 * twice, once with the full check at open and once with setFullCheckLimit(0), where damage must
 * show through damaged() after walkEverything. Other tests cover damage only the open check sees,
 * accepted aliases, reuse after a failed open, header-only opens, a trie whose shared nodes
 * multiply its paths, and missing or foreign files.
 */
#include "IndexTestSupport.h"
#include "core/tests/TestFiles.h"

#include "tmx_engine/Index.h"
#include "tmx_engine/TmxIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using indextest::set16;
using indextest::set32;
using Bytes = std::vector<uint8_t>;

// Offsets in the small fixture (see IndexFormatTest).
constexpr size_t kBucketTable = 120;
// Slot of bucket 557's root in the bucket table of 4-byte roots: 120 + 4 * 557 = 2348.
constexpr size_t kRoot557 = kBucketTable + 4 * 557;
// A node is the unit in 16 bits and the posting count in 16 bits, then the sibling at +4, the
// child at +8 and the postings from +12, as Layout::node writes it.
constexpr size_t kFrDollar = 4288;   // fr car|#$, posting 1
constexpr size_t kFrCarR = 4388;     // fr red|car, posting 1
constexpr size_t kDeCarDollar = 4528; // de car|#$, posting 0
constexpr size_t kDeRedCarR = 4632;  // de red|car, sibling -> 4648
constexpr size_t kDeRedCabB = 4648;  // last node, posting 2

// One damage case: a label for failure messages, a change applied to a fresh copy of the fixture,
// and the lastError the open must give.
struct Mutation {
    const char* what;
    std::function<void(Bytes&)> change;
    int expectedError;
};

std::function<void(Bytes&)> truncate(size_t size) {
    return [size](Bytes& d) { d.resize(size); };
}
// The write is deferred so that the tables can list changes before any copy of the bytes exists.
std::function<void(Bytes&)> put32(size_t at, uint32_t v) {
    return [at, v](Bytes& d) { set32(d, at, v); };
}
std::function<void(Bytes&)> put16(size_t at, uint16_t v) {
    return [at, v](Bytes& d) { set16(d, at, v); };
}
// Turns a node into an alias: its posting count becomes 0xFFFF and the slot of its first posting
// holds the target offset.
std::function<void(Bytes&)> alias(size_t node, uint32_t target) {
    return [node, target](Bytes& d) {
        set16(d, node + 2, 0xFFFF);
        set32(d, node + 12, target);
    };
}

// Opens the bytes as an index file, with the checksum of exactly these bytes after them unless
// stamp is false (then they go out as they are).
int openError(const testfiles::TempDir& dir, const Bytes& bytes, uint64_t tmxSize = UINT64_MAX, bool stamp = true) {
    // Every call overwrites the same m.idx in the directory, so cases in one loop do not pile up
    // files.
    const std::wstring path = dir.file(L"m.idx");
    EXPECT_TRUE(testfiles::writeFile(path, stamp ? indextest::withChecksum(bytes) : bytes));
    // A fresh index for each call, so no state of an earlier open carries over.
    TmxIndex index;
    index.setTmxSize(tmxSize);
    index.open(path, false);
    return index.lastError();
}

// Every lookup the fixture's terms allow, through aliases too.
void walkEverything(const TmxIndex& index) {
    const wchar_t* terms[] = {L"\uFF22red|car", L"\uFF22red|cab", L"\uFF22red|", L"\uFF22car|#$",
                              L"\uFF22cab|#$", L"\uFF23red|car", L"\uFF23car|#$"};
    // Passing true follows aliases, so an alias's target is read as well.
    for (const wchar_t* t : terms)
        index.postings(index.find(t), true);
    // One-unit starts make collect gather all entries below them, with a cap of 1000 far above the
    // fixture's four.
    for (const wchar_t* start : {L"\uFF22r", L"\uFF22c", L"\uFF23r", L"\uFF23c"}) {
        std::set<uint32_t> entries;
        index.collect(index.find(start), entries, true, 1000);
        for (uint32_t e : entries)
            EXPECT_LT(e, index.entryCount());
    }
}

// The structural checks, the second line behind the checksum: each damaged file here carries the
// checksum of its damaged bytes.
TEST(IndexValidationTest, DamagedIndexesAreRejectedWithoutReadingOutsideTheView) {
    // 4678 content bytes; openError stamps each changed copy again, so only the structural checks
    // can refuse it.
    const Bytes fixture = indextest::withoutChecksum(testfiles::readFile(testfiles::dataPath(L"small.idx")));
    ASSERT_EQ(fixture.size(), 4678u);
    // The last node, at 4648, has one posting and ends at 4648 + 12 + 4 = 4664. A cut at 4664
    // loses only slack, while 4663 cuts its posting. The root 4670 leaves 8 bytes where a node
    // needs 12. For 62 entries the table would run from 88 to 584, and 584 + 4096 bucket bytes
    // comes to 4680, past 4678. A posting of 4 equals the fixture's entry count.
    const Mutation mutations[] = {
        {"empty file", truncate(0), IndexCannotOpen},
        {"cut inside the magic", truncate(6), IndexHeaderRejected},
        {"cut right after the magic", truncate(10), IndexDamaged},
        {"cut inside the version", truncate(12), IndexDamaged},
        {"cut inside the language records", truncate(40), IndexDamaged},
        {"cut inside the header strings", truncate(60), IndexDamaged},
        {"cut before E", truncate(86), IndexDamaged},
        {"cut inside the entry table", truncate(100), IndexDamaged},
        {"cut inside the bucket table", truncate(2000), IndexDamaged},
        {"cut before the nodes", truncate(4216), IndexDamaged},
        {"cut inside a node", truncate(4300), IndexDamaged},
        {"cut inside the last posting", truncate(4663), IndexDamaged},
        {"only the slack after the last node cut", truncate(4664), IndexOk},
        {"version of the format before", put32(10, 0x00010003), IndexHeaderRejected},
        {"version of a later format", put32(10, 0x00010005), IndexHeaderRejected},
        {"magic byte changed", [](Bytes& d) { d[0] = 0; }, IndexHeaderRejected},
        {"unknown encoding", put32(22, 9), IndexDamaged},
        {"language count past the end", put32(30, 0x7FFFFFFF), IndexDamaged},
        {"one language record too many", put32(30, 3), IndexDamaged},
        {"string length past the end", put16(50, 0xFFFF), IndexDamaged},
        {"entry count past the end", put32(84, 0x10000000), IndexDamaged},
        {"entry table leaves no room for the bucket table", put32(84, 62), IndexDamaged},
        {"bucket root beyond the file", put32(kRoot557, 0xFFFFFF00), IndexDamaged},
        {"bucket root inside the bucket table", put32(kRoot557, 200), IndexDamaged},
        {"bucket root without room for a node", put32(kRoot557, 4670), IndexDamaged},
        {"child beyond the file", put32(4216 + 8, 0x7FFFFFFF), IndexDamaged},
        {"child pointing at its own node", put32(4216 + 8, 4216), IndexDamaged},
        {"child pointing back to an earlier node", put32(4404 + 8, 4216), IndexDamaged},
        {"sibling pointing back: a cycle", put32(kDeRedCabB + 4, kDeRedCarR), IndexDamaged},
        {"posting count past the end", put16(kDeRedCabB + 2, 0x100), IndexDamaged},
        {"posting equal to E", put32(kFrDollar + 12, 4), IndexDamaged},
        {"posting far beyond E", put32(kFrDollar + 12, 0xFFFFFFFF), IndexDamaged},
        {"alias of a real node", alias(kFrDollar, kDeCarDollar), IndexOk},
        {"alias beyond the file", alias(kFrDollar, 0xFFFFFFF0), IndexDamaged},
        {"alias into the bucket table", alias(kFrDollar, 200), IndexDamaged},
        {"alias of an alias",
         [](Bytes& d) {
             alias(kFrDollar, kFrCarR)(d);
             alias(kFrCarR, kFrDollar)(d);
         },
         IndexDamaged},
    };
    // The same directory serves every case of both loops.
    testfiles::TempDir dir(L"idx_mutations");
    for (const Mutation& m : mutations) {
        Bytes bytes = fixture;
        m.change(bytes);
        EXPECT_EQ(openError(dir, bytes), m.expectedError) << m.what;
    }

    // An index too large for the check of every node at open is checked as lookups reach its
    // nodes: damage there is reported by damaged() instead, and nothing outside the view is read.
    for (const Mutation& m : mutations) {
        Bytes bytes = fixture;
        m.change(bytes);
        const std::wstring path = dir.file(L"lazy.idx");
        ASSERT_TRUE(testfiles::writeFile(path, indextest::withChecksum(bytes)));
        TmxIndex index;
        // A limit of 0 puts every file above it, so node damage is met only when lookups reach it.
        index.setFullCheckLimit(0);
        const bool opened = index.open(path, false);
        // Header errors and any damage the lazy open still finds must give the same code as
        // before. Only opens that succeed must stay undamaged until the walk.
        if (m.expectedError != IndexDamaged || !opened) {
            EXPECT_EQ(index.lastError(), m.expectedError) << "lazy: " << m.what;
            continue;
        }
        EXPECT_FALSE(index.damaged()) << m.what;
        walkEverything(index);
        EXPECT_TRUE(index.damaged()) << "lazy: " << m.what;
    }
}

// Damage that leaves every reference inside the view, so that a lookup cannot tell: a trie that
// has lost nodes or shares them, entries that point elsewhere, languages that do not add up. Only
// the check at open finds it; the TMX file is taken to be 600 bytes long.
TEST(IndexValidationTest, DamageThatLookupsCannotSeeIsFoundAtOpen) {
    const Bytes fixture = indextest::withoutChecksum(testfiles::readFile(testfiles::dataPath(L"small.idx")));
    ASSERT_EQ(fixture.size(), 4678u);
    // Entry 2 sits at 88 + 16 = 104 and entry 3 at 112.
    constexpr size_t kEntries = 88;      // entry i at kEntries + 8 i: offset, elements, words
    constexpr size_t kRoot572 = kBucketTable + 4 * 572;
    constexpr size_t kRoot588 = kBucketTable + 4 * 588;
    // Zeros leave every reference inside the view, so only the full check at open can find the
    // lost nodes.
    auto zeroRange = [](size_t from, size_t size) {
        return [from, size](Bytes& d) { std::fill(d.begin() + from, d.begin() + from + size, 0); };
    };
    const Mutation mutations[] = {
        {"as written", [](Bytes&) {}, IndexOk},
        {"a bucket root zeroed: its nodes are lost", put32(kRoot557, 0), IndexDamaged},
        {"the last bucket root zeroed", put32(kRoot588, 0), IndexDamaged},
        {"two bucket roots swapped",
         [](Bytes& d) {
             // Swapping keeps both roots valid offsets but files each subtree under the wrong
             // bucket.
             const uint32_t a = indextest::get32(d, kRoot557);
             set32(d, kRoot557, indextest::get32(d, kRoot572));
             set32(d, kRoot572, a);
         },
         IndexDamaged},
        {"two buckets with one root", put32(kRoot557, 4304), IndexDamaged},
        {"a run of zeros over nodes", zeroRange(4404, 100), IndexDamaged},
        {"a sibling zeroed", put32(kDeRedCarR + 4, 0), IndexDamaged},
        {"a child zeroed", put32(4216 + 8, 0), IndexDamaged},
        {"a child into the middle of a node", put32(4216 + 8, 4232), IndexDamaged},
        {"a child that is another bucket's root", put32(4276 + 8, 4304), IndexDamaged},
        {"a sibling into the middle of a node", put32(kDeRedCarR + 4, kDeRedCabB + 4), IndexDamaged},
        {"bytes after the last node", [](Bytes& d) { d.insert(d.end(), 16, 0); }, IndexDamaged},
        {"an alias into the middle of a node", alias(kFrDollar, kDeCarDollar + 4), IndexDamaged},
        {"two entry offsets swapped",
         [](Bytes& d) {
             // The fixture's offsets run 100, 100, 300, 500. Writing 500 then 300 makes them fall.
             set32(d, kEntries + 16, 500);
             set32(d, kEntries + 24, 300);
         },
         IndexDamaged},
        {"an entry offset at the TMX file's end", put32(kEntries + 24, 600), IndexDamaged},
        {"the last entry's four elements just inside the TMX file", put32(kEntries + 24, 596), IndexOk},
        {"the last entry's four elements past the TMX file's end", put32(kEntries + 24, 597), IndexDamaged},
        {"an entry of as many elements as its unit has bytes", put16(kEntries + 20, 200), IndexOk},
        {"an entry of more elements than its unit has bytes", put16(kEntries + 20, 201), IndexDamaged},
        {"an entry of no elements", put16(kEntries + 4, 0), IndexDamaged},
        {"an entry of more words than elements", put16(kEntries + 6, 4), IndexDamaged},
        {"pair mode 0", put16(26, 0), IndexDamaged},
        {"pair mode 4", put16(26, 4), IndexDamaged},
        {"pair mode 3", put16(26, 3), IndexOk},
        {"language mode 3", put16(28, 3), IndexDamaged},
        {"two languages of one code",
         [](Bytes& d) {
             set16(d, 44, 'd');
             set16(d, 46, 'e');
         },
         IndexDamaged},
        {"languages out of order",
         [](Bytes& d) {
             set16(d, 36, 'g');
             set16(d, 38, 'a');
         },
         IndexDamaged},
        {"two languages of one prefix", put16(48, 0xFF22), IndexDamaged},
        {"two languages of one prefix in the one-prefix mode",
         [](Bytes& d) {
             set16(d, 28, 2);
             set16(d, 48, 0xFF22);
         },
         IndexOk},
    };
    testfiles::TempDir dir(L"idx_hidden_damage");
    for (const Mutation& m : mutations) {
        Bytes bytes = fixture;
        m.change(bytes);
        EXPECT_EQ(openError(dir, bytes, 600), m.expectedError) << m.what;
        // Damaged after it was written, the file no longer matches its checksum: refused, also
        // where the structure would pass.
        Bytes written = indextest::withChecksum(fixture);
        // The change goes onto bytes that already carry the fixture's checksum, so any change
        // breaks it. The unchanged "as written" case must still open.
        m.change(written);
        const bool changed = written != indextest::withChecksum(fixture);
        // With stamp false the bytes go out unstamped, keeping the old checksum.
        EXPECT_EQ(openError(dir, written, 600, false), changed ? IndexDamaged : IndexOk) << "unstamped: " << m.what;
    }
}

TEST(IndexValidationTest, AcceptedVariantsAnswerFromInsideTheView) {
    const Bytes fixture = testfiles::readFile(testfiles::dataPath(L"small.idx"));
    testfiles::TempDir dir(L"idx_variants");

    // Same alias as in the mutation table: fr car|#$ at 4288 now refers to de car|#$ at 4528.
    Bytes aliased = indextest::withoutChecksum(fixture);
    alias(kFrDollar, kDeCarDollar)(aliased);
    const std::wstring path = dir.file(L"alias.idx");
    ASSERT_TRUE(testfiles::writeFile(path, indextest::withChecksum(aliased)));
    TmxIndex index;
    ASSERT_TRUE(index.open(path, false));
    walkEverything(index);
    EXPECT_FALSE(index.damaged());
    const uint32_t node = index.find(L"\uFF23car|#$");
    // Without following the alias, the aliased node has no postings of its own. Following it gives
    // the de node's posting 0.
    EXPECT_EQ(index.postings(node, false).count, 0u);
    const Index::Postings shared = index.postings(node, true);
    ASSERT_EQ(shared.count, 1u);
    EXPECT_EQ(shared.at(0), 0u);
    std::set<uint32_t> viaAlias, withoutAlias;
    // collect under fr car| reaches entry 0 only through the alias.
    index.collect(index.find(L"\uFF23car|"), viaAlias, true, 10);
    index.collect(index.find(L"\uFF23car|"), withoutAlias, false, 10);
    EXPECT_EQ(viaAlias, std::set<uint32_t>({0}));
    EXPECT_TRUE(withoutAlias.empty());

    // A rejected open leaves the index closed, so it can open another file afterwards.
    Bytes damaged = fixture;
    // A cut inside a node, written without a new checksum.
    damaged.resize(4300);
    const std::wstring damagedPath = dir.file(L"damaged.idx");
    ASSERT_TRUE(testfiles::writeFile(damagedPath, damaged));
    TmxIndex reused;
    EXPECT_FALSE(reused.open(damagedPath, false));
    EXPECT_EQ(reused.lastError(), IndexDamaged);
    EXPECT_FALSE(reused.isOpen());
    EXPECT_EQ(reused.entryCount(), 0u);
    EXPECT_TRUE(reused.open(testfiles::dataPath(L"small.idx"), false));
    EXPECT_EQ(reused.entryCount(), 4u);

    // The header-only open looks no further than the entry table.
    TmxIndex headerOnly;
    // The header-only open of the 4300-byte file succeeds because the cut lies past the entry
    // table. A cut at 100 falls inside the table, which spans 88 to 120.
    EXPECT_TRUE(headerOnly.open(damagedPath, true));
    damaged.resize(100);
    ASSERT_TRUE(testfiles::writeFile(damagedPath, damaged));
    EXPECT_FALSE(headerOnly.open(damagedPath, true));
    EXPECT_EQ(headerOnly.lastError(), IndexDamaged);
}

TEST(IndexValidationTest, NodesSharedByManyPathsCannotMakeTheCheckExplode) {
    // Forty nodes, each naming the next as both sibling and child: 2^40 paths through 40 nodes.
    indextest::Layout x;
    // Magic, current version and 8 zero bytes. Then encoding 1 at 22, pair mode 2 at 26, language
    // mode 1 at 28 and a language count of 0 at 30.
    x.bytes({0x8B, 'T', 'M', 'X', 'I', 'N', 'D', 'E', 'X', 0x9B}).u32(IndexFormat::kVersion).zeros(8);
    x.u32(1).u16(2).u16(1).u32(0);
    // Header strings with srclang "en", then E = 0 and 4 zero bytes that bring the entry table,
    // empty here, to offset 64.
    x.text(L"").text(L"").text(L"").zeros(8).text(L"").text(L"en").u32(0).zeros(4);
    const size_t table = x.offset();
    x.zeros(4096);
    const uint32_t first = static_cast<uint32_t>(x.offset());
    // Only the bucket of "ab" gets a root, the first node.
    x.put32(table + 4 * indexBucket(L"ab", 2), first);
    // Nodes of 12 bytes without postings. Node i names node i + 1 as both sibling and child, and
    // the last names 0.
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t next = i + 1 < 40 ? first + 12 * (i + 1) : 0;
        x.node(i == 0 ? L'a' : L'b', {}, next, next);
    }
    x.zeros(11);
    testfiles::TempDir dir(L"idx_shared");
    // A check that followed every path would visit 2^40 of them. The open must end with
    // IndexDamaged.
    EXPECT_EQ(openError(dir, x.data), IndexDamaged);
}

TEST(IndexValidationTest, MissingFilesAndFilesOfAnotherFormat) {
    testfiles::TempDir dir(L"idx_missing");
    TmxIndex index;
    EXPECT_FALSE(index.open(dir.file(L"absent.idx"), false));
    EXPECT_EQ(index.lastError(), IndexCannotOpen);
    // A directory path fails to open like an absent file, also for a header-only open.
    EXPECT_FALSE(index.open(dir.path(), true));
    EXPECT_EQ(index.lastError(), IndexCannotOpen);

    const std::wstring text = dir.file(L"text.idx");
    // 5000 bytes of 'x' cannot match the magic, so the header is rejected rather than reported
    // damaged.
    ASSERT_TRUE(testfiles::writeFile(text, Bytes(5000, 'x')));
    EXPECT_FALSE(index.open(text, true));
    EXPECT_EQ(index.lastError(), IndexHeaderRejected);
}

} // namespace
