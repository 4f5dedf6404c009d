#include "core/tests/TestFiles.h"
#include "core/util/Utf8.h"

#include "tmx_engine/SearchQuery.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/tests/QueryWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// Punctuation never joins words: a word beside a dash, a quotation mark, the typographic
// apostrophe, an ellipsis, a guillemet, a brace or a bar is found on its own, and a word written
// with the typographic apostrophe is found by the straight one and the other way round. Judged by
// the text: the units whose source holds every word of the query.

namespace {

struct Unit {
    std::wstring tuid;
    std::wstring source;
};

// The tuids of the units found in German for a query.
std::set<std::wstring> found(TmxFile& file, const std::wstring& query) {
    const SearchQuery split = SearchQuery::split(query, 1u << 20);
    bool strong = false;
    SearchResults results;
    file.search(L"de", split.includeWords, split.excludeWords, split.perWordBudget, strong, results);
    std::set<std::wstring> tuids;
    for (const SearchResult& r : results) {
        const TmxEntry* entry = file.readEntry(r.entryId);
        if (entry)
            tuids.insert(entry->tuid);
    }
    return tuids;
}

// The units whose source holds every word of the query, each as a word of its own.
std::set<std::wstring> plainScan(const std::vector<Unit>& units, const std::wstring& query) {
    std::set<std::wstring> tuids;
    for (const Unit& u : units) {
        const std::vector<std::wstring> words = lettersOnly(u.source);
        bool all = true;
        for (const std::wstring& w : lettersOnly(query))
            all = all && std::find(words.begin(), words.end(), w) != words.end();
        if (all)
            tuids.insert(u.tuid);
    }
    return tuids;
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

TEST(SeparatorSearchTest, WordsBesideEverySeparatorAreFoundOnTheirOwn) {
    // Each separator stands between two made-up words of its own unit; the straight apostrophe,
    // which always separated words, is the control.
    const struct {
        const char* name;
        const wchar_t* separator;
        const wchar_t* otherSpelling; // the joined form written otherwise, which must find it too
    } separators[] = {
        {"straight apostrophe (control)", L"'", L"\u2019"},
        {"typographic apostrophe", L"\u2019", L"'"},
        {"figure dash", L"\u2012", nullptr},
        {"en dash", L"\u2013", nullptr},
        {"em dash", L"\u2014", nullptr},
        {"left single quotation mark", L"\u2018", nullptr},
        {"single low-9 quotation mark", L"\u201A", nullptr},
        {"single high-reversed-9 quotation mark", L"\u201B", nullptr},
        {"left double quotation mark", L"\u201C", nullptr},
        {"right double quotation mark", L"\u201D", nullptr},
        {"double low-9 quotation mark", L"\u201E", nullptr},
        {"double high-reversed-9 quotation mark", L"\u201F", nullptr},
        {"ellipsis", L"\u2026", L"..."},
        {"left guillemet", L"\u00AB", nullptr},
        {"right guillemet", L"\u00BB", nullptr},
        {"left brace", L"{", nullptr},
        {"bar", L"|", nullptr},
        {"right brace", L"}", nullptr},
        {"full-width bar", L"\uFF5C", nullptr},
        {"double angle brackets", L"\u300A", nullptr},
        {"double angle bracket, closing", L"\u300B", nullptr},
        {"white corner brackets", L"\u300E", nullptr},
        {"white corner bracket, closing", L"\u300F", nullptr},
        {"black lenticular brackets", L"\u3010", nullptr},
        {"black lenticular bracket, closing", L"\u3011", nullptr},
        {"white lenticular brackets", L"\u3016", nullptr},
        {"white lenticular bracket, closing", L"\u3017", nullptr},
        {"white tortoise shell bracket", L"\u3018", nullptr},
        {"white square brackets", L"\u301A", nullptr},
        {"white square bracket, closing", L"\u301B", nullptr},
        {"Greek question mark", L"\u037E", nullptr},
        {"Greek ano teleia", L"\u0387", nullptr},
    };
    std::vector<Unit> units;
    std::string body;
    const char* const syllables[] = {"ka", "zo", "mi", "ru", "te", "vo", "li", "ne", "pa", "su"};
    auto madeUp = [&](size_t n) {
        std::string w;
        for (int i = 0; i < 4; ++i, n /= 10)
            w += syllables[n % 10];
        return w;
    };
    for (size_t i = 0; i < sizeof separators / sizeof separators[0]; ++i) {
        const std::string a = madeUp(2 * i + 11), b = madeUp(2 * i + 1012);
        const std::wstring source = L"Plain text " + testfiles::widen(a.c_str()) + separators[i].separator +
                                    testfiles::widen(b.c_str()) + L" end";
        units.push_back(Unit{std::to_wstring(i + 1), source});
        body += "<tu tuid=\"" + std::to_string(i + 1) + "\"><tuv xml:lang=\"en\"><seg>" + xmlEscaped(toUtf8(source)) +
                "</seg></tuv><tuv xml:lang=\"de\"><seg>Ziel</seg></tuv></tu>\n";
    }
    testfiles::TempDir dir(L"separator_search");
    const std::wstring tmx = dir.file(L"separators.tmx");
    ASSERT_TRUE(testfiles::writeText(tmx, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header "
                                          "creationtool=\"t\" srclang=\"en\"/><body>\n" + body + "</body></tmx>\n"));
    TmxFile file;
    ASSERT_EQ(file.load(tmx), kLoaded);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(separators[i].name);
        const std::vector<std::wstring> words = lettersOnly(units[i].source);
        const std::wstring a = words[2], b = words[3];
        std::vector<std::wstring> queries = {a, b, a + separators[i].separator + b, a + L" " + b};
        if (separators[i].otherSpelling)
            queries.push_back(a + separators[i].otherSpelling + b);
        for (const std::wstring& q : queries) {
            SCOPED_TRACE(toUtf8(q));
            const std::set<std::wstring> expected = plainScan(units, q);
            EXPECT_EQ(expected, std::set<std::wstring>{units[i].tuid});
            EXPECT_EQ(found(file, q), expected);
        }
    }
}

// The memory of the report: one unit per separator, four queries each. Where the separator is
// punctuation, each query finds exactly the unit that holds its words; the other separators
// (symbols such as "/" or "_", the dot that makes a dotted word) are no part of this.
TEST(SeparatorSearchTest, TheReportedMemoryFindsTheWordsBesidePunctuation) {
    const std::wstring tmxPath = testfiles::sharedPath(L"fuzz-found/memories-7/separators.tmx");
    if (!testfiles::exists(tmxPath)) {
        std::printf("SKIPPED: no fuzz-found/memories-7 (../shared is absent)\n");
        GTEST_SKIP() << "no ../shared/fuzz-found/memories-7";
    }
    testfiles::TempDir dir(L"separator_report");
    const std::wstring tmx = dir.file(L"separators.tmx");
    ASSERT_TRUE(testfiles::writeFile(tmx, testfiles::readFile(tmxPath)));
    const std::wstring text = testfiles::fromUtf8(testfiles::readText(tmx));
    std::vector<Unit> units;
    for (size_t at = text.find(L"<tu tuid=\""); at != std::wstring::npos; at = text.find(L"<tu tuid=\"", at + 1)) {
        const size_t id = at + 10;
        const size_t seg = text.find(L"<seg>", at) + 5;
        units.push_back(Unit{text.substr(id, text.find(L'"', id) - id), text.substr(seg, text.find(L"</seg>", seg) - seg)});
    }
    TmxFile file;
    ASSERT_EQ(file.load(tmx), kLoaded);
    const std::wstring punctuation = L"'\u2012\u2013\u2014\u2018\u2019\u201A\u201B\u201C\u201D\u201E\u201F\u2026"
                                     L"\u00AB\u00BB{|}\uFF5B\uFF5C\uFF5D\u300A\u300B\u300E\u300F\u3010\u3011"
                                     L"\u3016\u3017\u3018\u301A\u301B`\uFF40-,;:!?()\"[]";
    size_t checked = 0;
    for (const Unit& u : units) {
        // "Plain text A<separator>B end": the separator is what stands between the two words.
        const size_t first = 11;
        size_t end = first;
        while (end < u.source.size() && u.source[end] >= L'a' && u.source[end] <= L'z')
            ++end;
        if (end >= u.source.size() || punctuation.find(u.source[end]) == std::wstring::npos)
            continue;
        ++checked;
        SCOPED_TRACE(toUtf8(u.source));
        const std::vector<std::wstring> words = lettersOnly(u.source);
        ASSERT_EQ(words.size(), 5u);
        for (const std::wstring& q : {words[2], words[3], words[2] + L" " + words[3],
                                      u.source.substr(first, u.source.size() - first - 4)}) {
            SCOPED_TRACE(toUtf8(q));
            EXPECT_EQ(found(file, q), plainScan(units, q));
            EXPECT_EQ(found(file, q).count(u.tuid), 1u);
        }
    }
    EXPECT_GE(checked, 20u);
}

} // namespace
