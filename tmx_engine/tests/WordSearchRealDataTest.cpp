#include "core/tests/TestFiles.h"
#include "core/util/Utf8.h"

#include "tmx_engine/SearchQuery.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/tests/QueryWords.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

// Searches on the real memories, judged by a plain reading of the file's text that knows nothing
// of the parser, the tokenizer or the index: every unit whose source holds the query as a phrase
// of its own is found, and every unit found holds each word of the query.

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::wstring lowerAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

// The value of name="..." in one start tag; empty when absent.
std::string attribute(const std::string& tag, const std::string& name) {
    const size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

// The text of a seg element's content: tags dropped, character references and the five entities
// decoded.
std::wstring plainText(const std::string& xml) {
    std::string text;
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '<') {
            i = xml.find('>', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        text += xml[i];
    }
    const std::wstring wide = testfiles::fromUtf8(text);
    std::wstring out;
    for (size_t i = 0; i < wide.size(); ++i) {
        const size_t semi = wide[i] == L'&' ? wide.find(L';', i) : std::wstring::npos;
        if (semi == std::wstring::npos || semi - i > 10) {
            out += wide[i];
            continue;
        }
        const std::wstring name = wide.substr(i + 1, semi - i - 1);
        static const std::map<std::wstring, wchar_t> named = {
            {L"amp", L'&'}, {L"lt", L'<'}, {L"gt", L'>'}, {L"quot", L'"'}, {L"apos", L'\''}};
        if (named.count(name))
            out += named.at(name);
        else if (name.size() > 2 && name[0] == L'#' && (name[1] == L'x' || name[1] == L'X'))
            out += static_cast<wchar_t>(std::wcstoul(name.c_str() + 2, nullptr, 16));
        else if (name.size() > 1 && name[0] == L'#')
            out += static_cast<wchar_t>(std::wcstoul(name.c_str() + 1, nullptr, 10));
        else
            out += name;
        i = semi;
    }
    return out;
}

struct PlainUnit {
    std::wstring source;           // ASCII letters lower-cased
    std::set<std::string> targets; // languages (lower-cased) of the other variants with a seg
};

// A language as a TMX file names it: "xml:lang", or "lang" (TMX 1.1) where that is absent.
std::string variantLanguage(const std::string& tag) {
    return lowerAscii(tag.find(" xml:lang=\"") != std::string::npos ? attribute(tag, "xml:lang") : attribute(tag, "lang"));
}

// Every tu element of the memory by the offset of its "<", read with plain string searches.
std::map<uint32_t, PlainUnit> plainUnits(const std::string& bytes) {
    std::map<uint32_t, PlainUnit> units;
    const size_t header = bytes.find("<header");
    const std::string sourceLanguage =
        lowerAscii(attribute(bytes.substr(header, bytes.find('>', header) - header), "srclang"));
    for (size_t at = bytes.find("<tu"); at != std::string::npos; at = bytes.find("<tu", at + 3)) {
        const char after = bytes[at + 3];
        if (after != ' ' && after != '>' && after != '\n' && after != '\t' && after != '\r')
            continue;
        const size_t end = bytes.find("</tu>", at);
        PlainUnit& unit = units[static_cast<uint32_t>(at)];
        // The source is the first variant exactly in the srclang, else the first whose language
        // begins with the srclang's two letters ("en" or "en-gb" beside no "en-us"); every other
        // variant is a target, whatever its language.
        std::vector<std::pair<std::string, std::wstring>> variants;
        size_t source = std::string::npos;
        for (size_t v = bytes.find("<tuv", at); v < end; v = bytes.find("<tuv", v + 4)) {
            const size_t tagEnd = bytes.find('>', v);
            const size_t variantEnd = bytes.find("</tuv>", v);
            const size_t seg = bytes.find("<seg", tagEnd);
            if (seg > variantEnd)
                continue;
            const std::string language = variantLanguage(bytes.substr(v, tagEnd - v));
            const size_t open = bytes.find('>', seg);
            const size_t close = bytes[open - 1] == '/' ? open + 1 : bytes.find("</seg>", open);
            variants.emplace_back(language, lowerAscii(plainText(bytes.substr(open + 1, close - open - 1))));
            if (language == sourceLanguage && (source == std::string::npos || variants[source].first != sourceLanguage))
                source = variants.size() - 1;
            else if (source == std::string::npos && language.size() >= 2 && sourceLanguage.size() >= 2 &&
                     language.compare(0, 2, sourceLanguage, 0, 2) == 0)
                source = variants.size() - 1;
        }
        for (size_t i = 0; i < variants.size(); ++i) {
            if (i == source)
                unit.source = variants[i].second;
            else
                unit.targets.insert(variants[i].first);
        }
        at = end;
    }
    return units;
}

// The phrase stands in the text as words of their own: after the start, a blank or an opening
// mark, and before the end, a blank or a closing mark. A dot or an apostrophe after it counts
// only where no letter follows, since "only.txt" and "file’s" are other words.
bool standsAlone(const std::wstring& text, const std::wstring& phrase) {
    const wchar_t* const opening = L" \t\r\n([{\"'`/=,:;-\u201C\u2018\u00AB\u2014";
    const wchar_t* const closing = L" \t\r\n)]}\"'`/=,:;!?-\u2026\u201D\u00BB\u2014";
    for (size_t at = text.find(phrase); at != std::wstring::npos; at = text.find(phrase, at + 1)) {
        const size_t end = at + phrase.size();
        const bool startOk = at == 0 || std::wcschr(opening, text[at - 1]) != nullptr;
        bool endOk = end == text.size() || std::wcschr(closing, text[end]) != nullptr;
        if (!endOk && (text[end] == L'.' || text[end] == L'\u2019')) {
            const wchar_t next = end + 1 < text.size() ? text[end + 1] : L' ';
            endOk = next < 0x80 && !std::iswalnum(next);
        }
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Searches the split query in one target language: every expected unit is found, and every unit
// found has a variant in that language and holds each of the words in its source. Returns how
// many units were found.
size_t expectFound(TmxFile& file, const std::map<uint32_t, PlainUnit>& units, const std::string& language,
                   const SearchQuery& split, const std::vector<std::wstring>& words,
                   const std::set<uint32_t>& expected) {
    SearchResults results;
    bool strong = false;
    file.search(testfiles::widen(language.c_str()), split.includeWords, split.excludeWords, split.perWordBudget,
                strong, results);
    std::set<uint32_t> found;
    for (const SearchResult& r : results) {
        const uint32_t offset = file.entryOffset(r.entryId);
        const auto unit = units.find(offset);
        if (unit == units.end()) {
            ADD_FAILURE() << "entry " << r.entryId << " at " << offset << " is no unit";
            continue;
        }
        EXPECT_TRUE(unit->second.targets.count(language)) << "unit at " << offset;
        for (const std::wstring& w : words)
            EXPECT_NE(unit->second.source.find(w), std::wstring::npos)
                << "unit at " << offset << " lacks \"" << toUtf8(w) << "\": " << toUtf8(unit->second.source);
        found.insert(offset);
    }
    for (const uint32_t offset : expected)
        EXPECT_TRUE(found.count(offset)) << "missed the unit at " << offset << ": " << toUtf8(units.at(offset).source);
    return found.size();
}

struct MemoryCase {
    const wchar_t* file;
    std::vector<const wchar_t*> queries;
};

// Searches each query in each target language whose units hold it and compares the units found
// with the plain reading; returns how many units the queries found over all languages.
size_t expectPlainMatches(const MemoryCase& memory, const testfiles::TempDir& dir) {
    const std::wstring tmx = dir.file(memory.file);
    EXPECT_TRUE(CopyFileW(testfiles::corpusPath(memory.file).c_str(), tmx.c_str(), FALSE));
    SetFileAttributesW(tmx.c_str(), FILE_ATTRIBUTE_NORMAL);
    TmxFile file;
    EXPECT_EQ(file.load(tmx), 1);

    const std::map<uint32_t, PlainUnit> units = plainUnits(testfiles::readText(tmx));
    size_t foundInAll = 0;
    for (const wchar_t* queryText : memory.queries) {
        const std::wstring query = queryText;
        const std::wstring phrase = lowerAscii(query);
        const std::vector<std::wstring> words = lettersOnly(query);
        std::map<std::string, std::set<uint32_t>> expectedIn; // by target language
        for (const auto& u : units)
            if (standsAlone(u.second.source, phrase))
                for (const std::string& language : u.second.targets)
                    expectedIn[language].insert(u.first);
        // Each query was taken from the memory: the comparison is not an empty one.
        EXPECT_FALSE(expectedIn.empty()) << toUtf8(query);

        // A budget that no word of these memories exhausts, so that every hit is kept.
        const SearchQuery split = SearchQuery::split(query, 1u << 24);
        // Where no unit holds all the words, the search offers the units that hold some of them,
        // best first; so only the languages whose units hold the words together are searched.
        for (const auto& e : expectedIn) {
            const std::string& language = e.first;
            const std::set<uint32_t>& expected = e.second;
            SCOPED_TRACE(toUtf8(query) + " in " + language);
            foundInAll += expectFound(file, units, language, split, words, expected);
        }
    }
    return foundInAll;
}

class WordSearchRealDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testfiles::exists(testfiles::corpusPath(L"README.md"))) {
            std::printf("SKIPPED: no real memories (../shared/corpus is absent)\n");
            GTEST_SKIP() << "no ../shared/corpus";
        }
    }
};

TEST_F(WordSearchRealDataTest, HyphenatedWordsFindTheUnitsThatHoldBothHalves) {
    testfiles::TempDir dir(L"word_search_real");
    const MemoryCase memories[] = {
        {L"fr-small.tmx", {L"comma-separated", L"no-clobber", L"ignore-case", L"from-file", L"if-modified"}},
        {L"multi-b.tmx",
         {L"read-only", L"self-signed", L"non-zero", L"colon-separated", L"user-id", L"cd-rom", L"apt-get"}},
    };
    for (const MemoryCase& memory : memories) {
        SCOPED_TRACE(toUtf8(memory.file));
        EXPECT_GT(expectPlainMatches(memory, dir), 0u);
    }
}

// Software messages quote with a backtick (`dirs', `--help'): the word after it is a word of its
// own. The plain reading must see such units, or the comparison would not show the quoting.
TEST_F(WordSearchRealDataTest, WordsQuotedWithABacktickAreFound) {
    testfiles::TempDir dir(L"word_search_backtick");
    const MemoryCase memories[] = {
        {L"fr-small.tmx", {L"quiet"}},
        {L"multi-b.tmx", {L"dirs", L"pushd", L"popd", L"declare"}},
    };
    for (const MemoryCase& memory : memories) {
        SCOPED_TRACE(toUtf8(memory.file));
        const std::map<uint32_t, PlainUnit> units = plainUnits(testfiles::readText(testfiles::corpusPath(memory.file)));
        for (const wchar_t* query : memory.queries) {
            size_t quoted = 0;
            for (const auto& u : units)
                quoted += u.second.source.find(L"`" + std::wstring(query)) != std::wstring::npos ? 1 : 0;
            EXPECT_GT(quoted, 0u) << toUtf8(query);
        }
        EXPECT_GT(expectPlainMatches(memory, dir), 0u);
    }
}

// The largest memory holds words before an ellipsis and a closing quotation mark ("installing
// updates…", "Manage Custom Sizes…", "APPLICATION [URI…]") besides its hyphenated words.
TEST_F(WordSearchRealDataTest, WordsBeforeAnEllipsisOrAClosingQuoteAreFoundInTheLargestMemory) {
    testfiles::TempDir dir(L"word_search_large");
    const MemoryCase memory = {L"pairs-b.tmx",
                               {L"updates", L"installing updates", L"custom sizes", L"other application",
                                L"sizes", L"uri", L"orange", L"pause", L"read-only", L"cherry-pick", L"e-mail",
                                L"non-zero", L"outdigit"}};
    EXPECT_GT(expectPlainMatches(memory, dir), 0u);
}

// Words written with the typographic apostrophe ("doesn’t", "file’s") are found by the straight
// spelling a user types, and the straight ones by the typographic: the forms are those most
// frequent in each memory's sources, read plainly, and each must find every unit that holds it
// in either spelling.
TEST_F(WordSearchRealDataTest, WordsWithATypographicApostropheAreFoundByTheStraightSpelling) {
    testfiles::TempDir dir(L"word_search_apostrophe");
    // (The other memories write the typographic apostrophe in their French targets only.)
    for (const wchar_t* name : {L"pairs-b.tmx"}) {
        SCOPED_TRACE(toUtf8(name));
        const std::wstring tmx = dir.file(name);
        ASSERT_TRUE(CopyFileW(testfiles::corpusPath(name).c_str(), tmx.c_str(), FALSE));
        SetFileAttributesW(tmx.c_str(), FILE_ATTRIBUTE_NORMAL);
        TmxFile file;
        ASSERT_EQ(file.load(tmx), 1);
        const std::map<uint32_t, PlainUnit> units = plainUnits(testfiles::readText(tmx));
        // Forms letters’letters, by how many units hold them.
        std::map<std::wstring, size_t> forms;
        for (const auto& u : units) {
            const std::wstring& text = u.second.source;
            std::set<std::wstring> inUnit;
            for (size_t at = text.find(L'\u2019'); at != std::wstring::npos; at = text.find(L'\u2019', at + 1)) {
                size_t from = at, to = at + 1;
                while (from > 0 && text[from - 1] >= L'a' && text[from - 1] <= L'z')
                    --from;
                while (to < text.size() && text[to] >= L'a' && text[to] <= L'z')
                    ++to;
                if (from < at && to > at + 1)
                    inUnit.insert(text.substr(from, to - from));
            }
            for (const std::wstring& f : inUnit)
                ++forms[f];
        }
        std::vector<std::pair<size_t, std::wstring>> frequent;
        for (const auto& f : forms)
            frequent.emplace_back(f.second, f.first);
        std::sort(frequent.rbegin(), frequent.rend());
        ASSERT_GE(frequent.size(), 5u);
        frequent.resize(8 < frequent.size() ? 8 : frequent.size());
        size_t foundInAll = 0;
        for (const auto& f : frequent) {
            const std::wstring curly = f.second;
            std::wstring straight = curly;
            straight[straight.find(L'\u2019')] = L'\'';
            std::map<std::string, std::set<uint32_t>> expectedIn;
            for (const auto& u : units)
                if (standsAlone(u.second.source, curly) || standsAlone(u.second.source, straight))
                    for (const std::string& language : u.second.targets)
                        expectedIn[language].insert(u.first);
            const std::vector<std::wstring> words = lettersOnly(straight);
            for (const std::wstring& query : {straight, curly}) {
                const SearchQuery split = SearchQuery::split(query, 1u << 24);
                // Three target languages of each form: enough to show it, and quick on the largest.
                size_t languages = 0;
                for (const auto& e : expectedIn) {
                    if (++languages > 3)
                        break;
                    SCOPED_TRACE(toUtf8(query) + " in " + e.first);
                    foundInAll += expectFound(file, units, e.first, split, words, e.second);
                }
            }
            std::printf("  %s: %zu units hold the form\n", toUtf8(curly).c_str(), f.first);
        }
        EXPECT_GT(foundInAll, 0u);
    }
}

// A word of the source that every reading takes alike: ASCII letters only, at least four, with
// only blanks, the ends of the text or plain punctuation around it (no dot, hyphen, apostrophe or
// other letter, which the tokenizer may join to it).
bool plainBoundary(const std::wstring& text, size_t at) {
    return at >= text.size() || std::wcschr(L" \t\r\n,;:()!?\"", text[at]) != nullptr;
}

std::vector<std::wstring> plainWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < text.size()) {
        if (!(text[i] >= L'a' && text[i] <= L'z')) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] >= L'a' && text[end] <= L'z')
            ++end;
        if (end - i >= 4 && (i == 0 || plainBoundary(text, i - 1)) && plainBoundary(text, end))
            words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

bool holdsPlainWord(const std::wstring& text, const std::wstring& word) {
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1))
        if ((at == 0 || plainBoundary(text, at - 1)) && plainBoundary(text, at + word.size()))
            return true;
    return false;
}

// For each memory and each of its target languages (regional forms of the source language
// among them), a few words drawn from the sources of that language's units: every unit whose
// source holds the word, by the plain reading, is found in that language, and every unit found
// has a variant in it.
TEST_F(WordSearchRealDataTest, SourceWordsAreFoundInEveryTargetLanguageRegionalVariantsIncluded) {
    testfiles::TempDir dir(L"word_search_targets");
    const struct {
        const wchar_t* file;
        size_t wordsPerLanguage;
    } memories[] = {{L"fr-small.tmx", 12}, {L"multi-b.tmx", 6}, {L"pairs-b.tmx", 2}};
    size_t regionalSearches = 0;
    for (const auto& memory : memories) {
        SCOPED_TRACE(toUtf8(memory.file));
        const std::wstring tmx = dir.file(memory.file);
        ASSERT_TRUE(CopyFileW(testfiles::corpusPath(memory.file).c_str(), tmx.c_str(), FALSE));
        SetFileAttributesW(tmx.c_str(), FILE_ATTRIBUTE_NORMAL);
        const std::string bytes = testfiles::readText(tmx);
        const std::map<uint32_t, PlainUnit> units = plainUnits(bytes);
        const size_t header = bytes.find("<header");
        const std::string sourceLanguage =
            lowerAscii(attribute(bytes.substr(header, bytes.find('>', header) - header), "srclang"));
        std::map<std::string, std::vector<uint32_t>> unitsOf; // by target language
        for (const auto& u : units)
            for (const std::string& language : u.second.targets)
                unitsOf[language].push_back(u.first);
        TmxFile file;
        ASSERT_EQ(file.load(tmx), 1);
        EXPECT_EQ(file.languages().size(), unitsOf.size());

        size_t searches = 0;
        for (const auto& l : unitsOf) {
            const std::string& language = l.first;
            const bool regional = language.compare(0, 2, sourceLanguage, 0, 2) == 0;
            // More words for the regional forms, the units that a variant taken for a second
            // source lost.
            const size_t wanted = regional ? 3 * memory.wordsPerLanguage : memory.wordsPerLanguage;
            std::set<std::wstring> tried;
            for (const uint32_t offset : l.second) {
                if (tried.size() >= wanted)
                    break;
                for (const std::wstring& word : plainWords(units.at(offset).source)) {
                    if (tried.size() >= wanted || !tried.insert(word).second)
                        continue;
                    std::set<uint32_t> expected;
                    for (const uint32_t candidate : l.second)
                        if (holdsPlainWord(units.at(candidate).source, word))
                            expected.insert(candidate);
                    // A term in more entries than the index keeps for it finds nothing.
                    if (expected.size() > 4000)
                        continue;
                    SCOPED_TRACE(toUtf8(word) + " in " + language);
                    expectFound(file, units, language, SearchQuery::split(word, 1u << 24), {word}, expected);
                    ++searches;
                    regionalSearches += regional ? 1 : 0;
                }
            }
        }
        std::printf("  %s: %zu units, %zu target languages, %zu searches\n", toUtf8(memory.file).c_str(),
                    units.size(), unitsOf.size(), searches);
        EXPECT_GE(searches, unitsOf.size());
    }
    // pairs-b holds en-GB, en-CA, en-AU and en-NZ beside en-US.
    EXPECT_GE(regionalSearches, 4u);
}

} // namespace
