#include "PlainEntries.h"
#include "core/tests/TestFiles.h"
#include "core/util/LanguageCode.h"
#include "core/util/Utf8.h"

#include "tmx_engine/SearchQuery.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TermList.h"
#include "tmx_engine/TmxEntry.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/TmxIndex.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Which variant of a unit is its source, and what the index and the entry reader make of the
// others: a table of small memories, each with the languages and entries it must give.

namespace {

using indextest::PlainEntries;

TEST(UnitSourceTest, SourceRankTakesTheExactCodeBeforeOtherFormsOfTheLanguage) {
    const struct {
        const wchar_t* language;
        const wchar_t* srcLang;
        const wchar_t* unitSrcLang;
        int rank;
    } cases[] = {
        {L"en-US", L"en-US", L"", 2}, {L"en", L"en", L"", 2},      {L"en-GB", L"en-US", L"", 1},
        {L"en", L"en-US", L"", 1},    {L"en-US", L"en", L"", 1},   {L"fr", L"en-US", L"", 0},
        {L"", L"", L"", 0},           {L"e", L"e", L"", 0},       {L"en", L"", L"", 0},
        {L"en_gb", L"en-US", L"", 1},
        // The srclang in another spelling is the srclang itself.
        {L"en_us", L"en-US", L"", 2}, {L"en-US", L"en_us", L"", 2}, {L"de_at", L"*all*", L"de-AT", 3},
        // Three-letter languages are no forms of two-letter ones.
        {L"fil-PH", L"fi-FI", L"", 0}, {L"fi", L"fi-FI", L"", 1},  {L"kok", L"ko", L"", 0},
        {L"ko-KR", L"kok", L"", 0},
        // The unit's srclang counts only under *all*: there it ranks above any other variant.
        {L"de", L"en", L"de", 0},      {L"de", L"*all*", L"", 1},  {L"*all*", L"*all*", L"", 1},
        {L"de", L"*all*", L"de", 3},   {L"de-AT", L"*all*", L"de", 2}, {L"fr", L"*all*", L"de", 1},
        {L"de", L"*all*", L"*all*", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sourceRank(c.language, c.srcLang, c.unitSrcLang), c.rank)
            << toUtf8(c.language) << " under " << toUtf8(c.srcLang) << " and unit " << toUtf8(c.unitSrcLang);
}

std::string memory(const std::string& headerAttributes, const std::string& units) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"t\" " +
           headerAttributes + "/>\n<body>\n" + units + "</body>\n</tmx>\n";
}

std::string words(const Segment& segment) {
    std::string text;
    for (const SegmentElement& e : segment) {
        if (e.kind != SegmentElementKind::Word)
            continue;
        text += (text.empty() ? "" : " ") + toUtf8(e.extra);
    }
    return text;
}

struct Outcome {
    std::string languages; // "code=prefix - FF22" in the map's order
    std::vector<std::string> entries; // "unit number: target language < source language: source words"
};

// What the index of a memory holds, read back through the file: each entry's unit (by its
// offset), its target language (by the prefix of its terms), and its source as the entry reader
// gives it, whose words must be the words that the index took.
Outcome outcomeOf(const std::string& bytes) {
    Outcome outcome;
    testfiles::TempDir dir(L"unit_source");
    const std::wstring tmx = dir.file(L"m.tmx");
    EXPECT_TRUE(testfiles::writeText(tmx, bytes));
    TmxFile file;
    EXPECT_EQ(file.load(tmx), kLoaded);
    std::map<wchar_t, std::wstring> languageOf;
    for (const auto& l : file.languages()) {
        outcome.languages += (outcome.languages.empty() ? "" : " ") + toUtf8(l.first) + "=" +
                             std::to_string(static_cast<int>(l.second) - 0xFF22);
        languageOf[l.second] = l.first;
    }
    std::vector<uint32_t> units;
    for (size_t at = bytes.find("<tu"); at != std::string::npos; at = bytes.find("<tu", at + 1))
        if (bytes.compare(at, 4, "<tuv") != 0)
            units.push_back(static_cast<uint32_t>(at));
    PlainEntries plain;
    EXPECT_TRUE(plain.read(tmx, [&](uint32_t id, wchar_t prefix, const std::vector<SegmentElement>& segment) {
        const uint32_t offset = file.entryOffset(id);
        const size_t unit = std::find(units.begin(), units.end(), offset) - units.begin();
        const TmxEntry* entry = file.readEntry(id);
        if (!entry) {
            ADD_FAILURE() << "entry " << id << " cannot be read";
            return;
        }
        const std::string indexed = words(segment);
        EXPECT_EQ(words(findSegment(*entry, entry->sourceLanguage).segment), indexed) << "entry " << id;
        outcome.entries.push_back(std::to_string(unit) + ": " + toUtf8(languageOf[prefix]) + " < " +
                                  toUtf8(entry->sourceLanguage) + ": " + indexed);
    }));
    EXPECT_EQ(plain.count(), file.entryCount());
    return outcome;
}

TEST(UnitSourceTest, EachMemoryGivesItsLanguagesAndEntries) {
    const struct {
        const char* name;
        std::string tmx;
        Outcome expected;
    } cases[] = {
        {"an ordinary memory: source first, exactly the srclang",
         memory("srclang=\"en\"",
                "<tu><tuv xml:lang=\"en\"><seg>Open the file</seg></tuv><tuv xml:lang=\"de\"><seg>Datei</seg></tuv>"
                "<tuv xml:lang=\"fr\"><seg>Fichier</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"en\"><seg>Close it</seg></tuv><tuv xml:lang=\"fr\"><seg>Fermer</seg></tuv>"
                "<tuv xml:lang=\"es\"><seg>Cerrar</seg></tuv></tu>\n"),
         {"de=0 es=2 fr=1", {"0: de < en: open the file", "0: fr < en: open the file", "1: fr < en: close it",
                             "1: es < en: close it"}}},
        {"targets before the source",
         memory("srclang=\"en-GB\"",
                "<tu><tuv xml:lang=\"fr-FR\"><seg>Avant</seg></tuv><tuv xml:lang=\"de-DE\"><seg>Vor</seg></tuv>"
                "<tuv xml:lang=\"en-GB\"><seg>Target first</seg></tuv><tuv xml:lang=\"it\"><seg>Dopo</seg></tuv></tu>\n"),
         {"de-DE=1 fr-FR=0 it=2",
          {"0: fr-FR < en-GB: target first", "0: de-DE < en-GB: target first", "0: it < en-GB: target first"}}},
        {"en-US, en-GB, fr, sr: the regional variant is a target",
         memory("srclang=\"en-US\"",
                "<tu><tuv xml:lang=\"en-US\"><seg>Color settings</seg></tuv>"
                "<tuv xml:lang=\"en-GB\"><seg>Colour settings</seg></tuv><tuv xml:lang=\"fr\"><seg>Couleurs</seg></tuv>"
                "<tuv xml:lang=\"sr\"><seg>Boje</seg></tuv></tu>\n"),
         {"en-GB=0 fr=1 sr=2", {"0: en-GB < en-US: color settings", "0: fr < en-US: color settings",
                                "0: sr < en-US: color settings"}}},
        {"en under en-US stands in as the source",
         memory("srclang=\"en-US\"",
                "<tu><tuv xml:lang=\"de\"><seg>Datei öffnen</seg></tuv><tuv xml:lang=\"en\"><seg>Open file</seg></tuv></tu>\n"),
         {"de=0", {"0: de < en: open file"}}},
        {"the exact code wins over earlier forms, which become targets",
         memory("srclang=\"en-US\"",
                "<tu><tuv xml:lang=\"en-GB\"><seg>Colour</seg></tuv><tuv xml:lang=\"en\"><seg>Colour or color</seg></tuv>"
                "<tuv xml:lang=\"en-US\"><seg>Color</seg></tuv><tuv xml:lang=\"fr\"><seg>Couleur</seg></tuv></tu>\n"),
         {"en=1 en-GB=0 fr=2", {"0: en-GB < en-US: color", "0: en < en-US: color", "0: fr < en-US: color"}}},
        {"TMX 1.1 names languages with lang",
         "<?xml version=\"1.0\"?>\n<tmx version=\"1.1\"><header creationtool=\"old\" srclang=\"EN-US\"/><body>\n"
         "<tu><tuv lang=\"EN-US\"><seg>Print the page</seg></tuv><tuv lang=\"DE-DE\"><seg>Drucken</seg></tuv></tu>\n"
         "<tu><tuv lang=\"FR-FR\"><seg>Avant</seg></tuv><tuv lang=\"EN-US\" xml:lang=\"en-GB\"><seg>Save</seg></tuv>"
         "</tu>\n</body></tmx>\n",
         {"de-DE=0 fr-FR=1", {"0: de-DE < en-US: print the page", "1: fr-FR < en-GB: save"}}},
        {"mixed-case codes and blanks are normalised",
         memory("srclang=\" en-us \"",
                "<tu><tuv xml:lang=\"Fr-fR\"><seg>Oui</seg></tuv><tuv xml:lang=\"EN-us\"><seg>Yes</seg></tuv>"
                "<tuv xml:lang=\"DE\"><seg>Ja</seg></tuv><tuv xml:lang=\"fr-fr\"><seg>Ouais</seg></tuv></tu>\n"),
         {"de=1 fr-FR=0", {"0: fr-FR < en-US: yes", "0: de < en-US: yes", "0: fr-FR < en-US: yes"}}},
        {"a tuv without a seg is no variant: neither the source nor a target",
         memory("srclang=\"en-US\"",
                "<tu><tuv xml:lang=\"en-US\"/><tuv xml:lang=\"de\"><seg>Ja</seg></tuv><tuv xml:lang=\"nl\"></tuv>"
                "<tuv xml:lang=\"en-US\"><seg>Yes</seg></tuv></tu>\n"),
         {"de=0", {"0: de < en-US: yes"}}},
        {"a unit without its source enters its languages but gives no entry",
         memory("srclang=\"ja\"",
                "<tu><tuv xml:lang=\"en\"><seg>Hello</seg></tuv><tuv xml:lang=\"de\"><seg>Hallo</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"ja\"><seg>x</seg></tuv><tuv xml:lang=\"ko\"/></tu>\n"),
         {"de=1 en=0", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome got = outcomeOf(c.tmx);
        EXPECT_EQ(got.languages, c.expected.languages);
        EXPECT_EQ(got.entries, c.expected.entries);
    }
}

// What each entry of a memory shows: its target language and text (the variant it was made for)
// beside its source, read back through the index and the entry reader.
std::vector<std::string> entriesShown(const std::string& bytes) {
    std::vector<std::string> shown;
    testfiles::TempDir dir(L"unit_targets");
    const std::wstring tmx = dir.file(L"m.tmx");
    EXPECT_TRUE(testfiles::writeText(tmx, bytes));
    TmxFile file;
    EXPECT_EQ(file.load(tmx), kLoaded);
    std::map<wchar_t, std::wstring> languageOf;
    for (const auto& l : file.languages())
        languageOf[l.second] = l.first;
    PlainEntries plain;
    EXPECT_TRUE(plain.read(tmx, [&](uint32_t id, wchar_t prefix, const std::vector<SegmentElement>&) {
        const TmxEntry* entry = file.readEntry(id);
        if (!entry) {
            ADD_FAILURE() << "entry " << id << " cannot be read";
            return;
        }
        const std::wstring& target = languageOf[prefix];
        shown.push_back(toUtf8(entry->sourceLanguage) + ": " + words(findSegment(*entry, entry->sourceLanguage).segment) +
                        " > " + toUtf8(target) + ": " + words(findSegment(*entry, target).segment));
    }));
    EXPECT_EQ(plain.count(), file.entryCount());
    return shown;
}

TEST(UnitSourceTest, EachEntryShowsItsSourceAndTheTargetItWasMadeFor) {
    const struct {
        const char* name;
        std::string tmx;
        std::vector<std::string> entries;
    } cases[] = {
        {"*all*: the unit's own srclang, wherever it stands, else the first variant",
         memory("srclang=\"*all*\"",
                "<tu srclang=\"de\"><tuv xml:lang=\"en\"><seg>Open</seg></tuv><tuv xml:lang=\"de\"><seg>Oeffnen</seg></tuv>"
                "<tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"fr\"><seg>Fermer</seg></tuv><tuv xml:lang=\"en\"><seg>Close</seg></tuv></tu>\n"
                "<tu srclang=\"it\"><tuv xml:lang=\"es\"><seg>Guardar</seg></tuv><tuv xml:lang=\"en\"><seg>Save</seg></tuv></tu>\n"
                "<tu srclang=\"en\"><tuv xml:lang=\"de\"><seg>Drucken</seg></tuv><tuv xml:lang=\"en-GB\"><seg>Print</seg></tuv>"
                "</tu>\n"),
         {"de: oeffnen > en: open", "de: oeffnen > fr: ouvrir", "fr: fermer > en: close", "es: guardar > en: save",
          "en-GB: print > de: drucken"}},
        {"*all* in capitals and blanks is *all*",
         memory("srclang=\" *ALL* \"",
                "<tu><tuv xml:lang=\"ja\"><seg>x</seg></tuv><tuv xml:lang=\"en\"><seg>Cut</seg></tuv></tu>\n"),
         {"ja: x > en: cut"}},
        {"fil-PH under fi-FI is a target, not a form of Finnish",
         memory("srclang=\"fi-FI\"",
                "<tu><tuv xml:lang=\"fil-PH\"><seg>Buksan</seg></tuv><tuv xml:lang=\"fi\"><seg>Avaa</seg></tuv>"
                "<tuv xml:lang=\"de\"><seg>Oeffnen</seg></tuv></tu>\n"),
         {"fi: avaa > fil-ph: buksan", "fi: avaa > de: oeffnen"}},
        {"two de targets: each entry shows its own",
         memory("srclang=\"en\"",
                "<tu><tuv xml:lang=\"en\"><seg>Open the file</seg></tuv><tuv xml:lang=\"de\"><seg>Erste Fassung</seg></tuv>"
                "<tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv><tuv xml:lang=\"DE\"><seg>Zweite Fassung</seg></tuv></tu>\n"),
         {"en: open the file > de: erste fassung", "en: open the file > fr: ouvrir",
          "en: open the file > de: zweite fassung"}},
        {"two de targets around the source, the source not first",
         memory("srclang=\"en\"",
                "<tu><tuv xml:lang=\"de\"><seg>Eins</seg></tuv><tuv xml:lang=\"en\"><seg>One</seg></tuv>"
                "<tuv xml:lang=\"de\"><seg>Zwei</seg></tuv></tu>\n"),
         {"en: one > de: eins", "en: one > de: zwei"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entriesShown(c.tmx), c.entries);
    }
}

// What an index holds, as one number: its languages and prefixes, its entry records, and each
// entry's terms with their prefix, in entry order. (The builder's trie is the plain trie of those
// terms, as the differential test shows.)
class ContentDigest {
public:
    void add(const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
    }
    void add(const std::wstring& text) {
        add(text.data(), text.size() * sizeof(wchar_t));
        add(L"\0", sizeof(wchar_t));
    }
    template <class T> void addNumber(T n) { add(&n, sizeof n); }
    unsigned long long value() const { return value_; }

private:
    unsigned long long value_ = 0xCBF29CE484222325ull;
};

unsigned long long indexContent(const std::wstring& tmx, uint32_t& entries, size_t& languages) {
    TmxFile file;
    EXPECT_EQ(file.load(tmx), kLoaded);
    ContentDigest digest;
    for (const auto& l : file.languages()) {
        digest.add(l.first);
        digest.addNumber(static_cast<uint16_t>(l.second));
    }
    entries = file.entryCount();
    languages = file.languages().size();
    digest.addNumber(entries);
    for (uint32_t id = 0; id < entries; ++id) {
        const IndexEntry e = file.index()->entry(id);
        digest.addNumber(e.tuOffset);
        digest.addNumber(e.elementCount);
        digest.addNumber(e.wordCount);
    }
    PlainEntries plain;
    EXPECT_TRUE(plain.read(tmx, [&](uint32_t id, wchar_t prefix, const std::vector<SegmentElement>& segment) {
        digest.addNumber(id);
        for (const Term& t : buildTerms(segment, prefix, 0x4E).terms)
            digest.add(t.text);
    }));
    EXPECT_EQ(plain.count(), entries);
    return digest.value();
}

// Memories whose units hold their source first and no other form of the source language give
// the index they gave before the source was settled at the unit's end: the figures below are
// those of the build before that change, with today's word rules (the backtick a punctuation
// mark; dashes, quotation marks, braces and the bar joining no words). The entries and languages
// are those of a plain count of the units and their variants; the digest took its present value
// when punctuation stopped joining words, with every entry's word count equal to a separate
// count of the words in its source.
TEST(UnitSourceTest, RealMemoriesWithTheSourceFirstKeepTheirIndexContent) {
    if (!testfiles::exists(testfiles::corpusPath(L"README.md"))) {
        std::printf("SKIPPED: no real memories (../shared/corpus is absent)\n");
        GTEST_SKIP() << "no ../shared/corpus";
    }
    const struct {
        const wchar_t* file;
        uint32_t entries;
        size_t languages;
        unsigned long long digest;
    } cases[] = {
        {L"fr-small.tmx", 857, 1, 0xA51ABB648EFA042Full},
        {L"fr-small-utf16le.tmx", 857, 1, 0xE98C1661BF953E0Full},
        {L"multi-b.tmx", 59099, 16, 0x9D30625FDCF287B0ull},
    };
    testfiles::TempDir dir(L"unit_source_real");
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.file));
        const std::wstring tmx = dir.file(c.file);
        ASSERT_TRUE(CopyFileW(testfiles::corpusPath(c.file).c_str(), tmx.c_str(), FALSE));
        SetFileAttributesW(tmx.c_str(), FILE_ATTRIBUTE_NORMAL);
        uint32_t entries = 0;
        size_t languages = 0;
        const unsigned long long digest = indexContent(tmx, entries, languages);
        std::printf("  %s: %u entries, %zu languages, content 0x%016llX\n", toUtf8(c.file).c_str(), entries,
                    languages, digest);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(languages, c.languages);
        EXPECT_EQ(digest, c.digest);
    }
}

// The kinds of unit that other tools write and that a translator's memory must open whole: a
// target before its source, US and UK English side by side, TMX 1.1's lang, the source in another
// form of the language. In UTF-8 without a declaration and in UTF-16 of either byte order, with
// and without a byte-order mark, each unit gets one entry per target, and a word of its source
// finds it in each of its target languages.
TEST(UnitSourceTest, MemoriesOfEveryKindOpenWholeInEveryEncoding) {
    const std::string text =
        "<tmx version=\"1.4\"><header creationtool=\"kit\" srclang=\"en-US\"/><body>\n"
        "<tu tuid=\"1\"><tuv xml:lang=\"fr\"><seg>Avant</seg></tuv><tuv xml:lang=\"en-US\"><seg>alpha first</seg></tuv></tu>\n"
        "<tu tuid=\"2\"><tuv xml:lang=\"en-US\"><seg>bravo color</seg></tuv><tuv xml:lang=\"en-GB\"><seg>bravo colour</seg>"
        "</tuv><tuv xml:lang=\"fr\"><seg>couleur</seg></tuv></tu>\n"
        "<tu tuid=\"3\"><tuv lang=\"EN-US\"><seg>charlie print</seg></tuv><tuv lang=\"DE\"><seg>drucken</seg></tuv></tu>\n"
        "<tu tuid=\"4\"><tuv xml:lang=\"de\"><seg>Datei</seg></tuv><tuv xml:lang=\"en\"><seg>delta file \xC3\xA9t\xC3\xA9</seg>"
        "</tuv></tu>\n</body></tmx>\n";
    const std::wstring wide = testfiles::fromUtf8(text);
    const auto utf16 = [&](bool bigEndian, bool mark) {
        std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (wchar_t c : wide) {
            const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-8 without a declaration", text},
        {"UTF-16LE with a byte-order mark", utf16(false, true)},
        {"UTF-16BE with a byte-order mark", utf16(true, true)},
        {"UTF-16LE without a byte-order mark", utf16(false, false)},
        {"UTF-16BE without a byte-order mark", utf16(true, false)},
    };
    // Each unit's tuid, a word of its source, and its target languages.
    const struct {
        const wchar_t* tuid;
        const wchar_t* word;
        std::vector<const wchar_t*> targets;
    } units[] = {
        {L"1", L"alpha", {L"fr"}},
        {L"2", L"bravo", {L"en-GB", L"fr"}},
        {L"3", L"charlie", {L"de"}},
        {L"4", L"delta", {L"de"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        testfiles::TempDir dir(L"unit_source_kinds");
        const std::wstring tmx = dir.file(L"kit.tmx");
        ASSERT_TRUE(testfiles::writeText(tmx, f.bytes));
        TmxFile file;
        ASSERT_EQ(file.load(tmx), kLoaded);
        EXPECT_EQ(file.entryCount(), 5u);
        std::string languages;
        for (const auto& l : file.languages())
            languages += (languages.empty() ? "" : " ") + toUtf8(l.first);
        EXPECT_EQ(languages, "de en-GB fr");
        for (const auto& u : units) {
            for (const wchar_t* target : u.targets) {
                SCOPED_TRACE(toUtf8(u.word) + " in " + toUtf8(target));
                const SearchQuery query = SearchQuery::split(u.word, SearchQuery::budgetMaximum(25));
                bool strong = false;
                SearchResults results;
                file.search(target, query.includeWords, query.excludeWords, query.perWordBudget, strong, results);
                ASSERT_EQ(results.size(), 1u);
                const TmxEntry* entry = file.readEntry(results.begin()->entryId);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->tuid, u.tuid);
                EXPECT_NE(words(findSegment(*entry, entry->sourceLanguage).segment).find(toUtf8(u.word)),
                          std::string::npos);
            }
        }
        // The accented source reads in its characters, whatever the encoding.
        const TmxEntry* last = file.readEntry(4);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(words(findSegment(*last, last->sourceLanguage).segment), "delta file \xC3\xA9t\xC3\xA9");
    }
}

} // namespace
