/*
 * Tests the export of search results. writeResults writes the entries named by a result list, in
 * TMX or tab-separated text, to a ByteSink, and it is checked byte for byte against MemorySink.
 * ExportResultsJob wraps the same writer around a file: it picks the format from the file name,
 * keeps a file that is already there when the export fails, and reports entriesWritten and
 * failed(). The entries come from two places: FixtureTmx loads a copied fixture through TmxFile,
 * and FakeProvider supplies built entries and an entry that cannot be read.
 */
#include "core/l10n/Localization.h"
#include "core/tests/TestFiles.h"
#include "core/util/ByteSink.h"
#include "tmx_engine/TmxFile.h"
#include "viewer/ExportResultsJob.h"
#include "viewer/ResultsExportWriter.h"
#include "viewer/tests/DocumentViewTestSupport.h"
#include "viewer/tests/FakeProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds every accepted byte in memory so a test can compare the whole output as one string.
class MemorySink : public ByteSink {
public:
    std::string bytes;
    size_t limit = static_cast<size_t>(-1); // refuses every block once this many bytes were taken
    bool writeBytes(const char* data, size_t size) override {
        // A block is checked against the running total and is taken whole or not at all, so a
        // refused block adds nothing and bytes never grows past limit; RefusedBytesAreAFailure
        // relies on that.
        if (bytes.size() + size > limit)
            return false;
        bytes.append(data, size);
        return true;
    }
};

// Every result gets score 0 and keeps its place and any repeats, so the export order is exactly
// the order of ids given.
std::vector<SearchResult> resultsFor(const std::vector<uint32_t>& ids) {
    std::vector<SearchResult> results;
    for (uint32_t id : ids)
        results.push_back(SearchResult{0, id});
    return results;
}

// The fixture copied into a scratch folder (its index is written beside it) and opened.
class FixtureTmx : public ::testing::Test {
public:
    // The fixture is copied before it is loaded because loading writes an index beside the file;
    // the three-entry check guards every id the tests below use.
    void SetUp() override {
        path_ = dir_.file(L"memory.tmx");
        ASSERT_TRUE(testfiles::writeText(path_, testfiles::readText(testfiles::dataPath(L"results.tmx"))));
        ASSERT_EQ(file_.load(path_), kLoaded);
        ASSERT_EQ(file_.entryCount(), 3u);
    }

    // input.now is fixed so the header's creationdate matches the one in kExpectedTmx; this goes
    // straight to writeResults, without the job, which would take the date from the clock.
    std::string write(ExportFormat format, const std::vector<uint32_t>& ids) {
        const std::vector<SearchResult> results = resultsFor(ids);
        ResultsExportInput input;
        input.provider = &file_;
        input.targetLanguage = L"de-DE";
        input.results = &results;
        input.now = parsePackedDate(L"20261210T140000Z");
        MemorySink sink;
        // EXPECT rather than ASSERT, because a fatal assertion cannot return a value from this
        // helper; on failure the partial bytes are still returned and compared.
        EXPECT_TRUE(writeResults(format, sink, input, nullptr));
        return sink.bytes;
    }

    testfiles::TempDir dir_;
    std::wstring path_;
    TmxFile file_;
};

// Expected export of ids {1, 0, 2}: units appear in result order with CRLF line ends, changeid and
// creationid are written even when empty, and dates appear only where the unit has them.
const char kExpectedTmx[] =
    u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    u8"<tmx version=\"1.4\">\r\n"
    u8"  <header creationdate=\"20261210T140000Z\" creationtool=\"Varnel Pro\" creationtoolversion=\"1.2\" "
    u8"datatype=\"xml\" segtype=\"sentence\" o-tmf=\"Varnel\" adminlang=\"en\" srclang=\"en-GB\"></header>\r\n"
    u8"  <body>\r\n"
    u8"    <tu changeid=\"\" "
    u8"creationid=\"x&lt;y&gt;\" srclang=\"en-GB\" tuid=\"a&quot;b&amp;c&lt;d\">\r\n"
    u8"      <tuv xml:lang=\"en-GB\">\r\n"
    u8"        <seg>Press <ph type=\"x-LPH\" x=\"1\"/> then <g id=\"2\">save &amp; close</g> file</seg>\r\n"
    u8"      </tuv>\r\n"
    u8"      <tuv xml:lang=\"de-DE\">\r\n"
    u8"        <seg>Drücken Sie <ph type=\"x-LPH\" x=\"1\"/> \xF0\x9F\x98\x80 Datei</seg>\r\n"
    u8"      </tuv>\r\n"
    u8"    </tu>\r\n"
    u8"    <tu changedate=\"20240203T040506Z\" changeid=\"ben\" creationdate=\"20240102T030405Z\" "
    u8"creationid=\"anna\" srclang=\"en-GB\" tuid=\"1\">\r\n"
    u8"      <tuv xml:lang=\"en-GB\">\r\n"
    u8"        <seg>Open the file</seg>\r\n"
    u8"      </tuv>\r\n"
    u8"      <tuv xml:lang=\"de-DE\">\r\n"
    u8"        <seg>Datei öffnen</seg>\r\n"
    u8"      </tuv>\r\n"
    u8"    </tu>\r\n"
    u8"    <tu changeid=\"\" "
    u8"creationid=\"\" srclang=\"en-GB\" tuid=\"3\">\r\n"
    u8"      <tuv xml:lang=\"en-GB\">\r\n"
    u8"        <seg>Only the source file</seg>\r\n"
    u8"      </tuv>\r\n"
    u8"      <tuv xml:lang=\"de-DE\">\r\n"
    u8"        <seg></seg>\r\n"
    u8"      </tuv>\r\n"
    u8"    </tu>\r\n"
    u8"  </body>\r\n"
    u8"</tmx>\r\n";

// Text keeps only each unit's visible words: source, tab, target, CRLF. Inline placeholders become
// {1}, a paired tag keeps its content without markup, & is written unescaped, and a missing target
// leaves an empty field after the tab.
const char kExpectedText[] =
    u8"Press {1} then save & close file\tDrücken Sie {1} \xF0\x9F\x98\x80 Datei\r\n"
    u8"Open the file\tDatei öffnen\r\n"
    u8"Only the source file\t\r\n";

// Attribute values are escaped, the character beyond U+FFFF is one four-byte sequence, and a unit
// without the target language gets an empty segment (an empty field in text).
TEST_F(FixtureTmx, WritesTmxAndTextByteForByte) {
    // Both formats are built from the same order, so the same unit leads each output.
    EXPECT_EQ(write(ExportFormat::Tmx, {1, 0, 2}), kExpectedTmx);
    EXPECT_EQ(write(ExportFormat::Text, {1, 0, 2}), kExpectedText);
}

// A round trip through the job: the ids go in the order 0, 1, 2, so each reloaded id lines up with
// the id it was written from and the two can be compared field by field.
TEST_F(FixtureTmx, ExportOpensAgainWithTheSameEntries) {
    const std::wstring out = dir_.file(L"export.tmx");
    ExportResultsJob job(out, L"de-DE", resultsFor({0, 1, 2}), &file_);
    job.run();
    ASSERT_FALSE(job.failed());
    EXPECT_EQ(job.entriesWritten(), 3u);

    TmxFile again;
    ASSERT_EQ(again.load(out), kLoaded);
    ASSERT_EQ(again.entryCount(), 3u);
    EXPECT_EQ(again.sourceLanguage().srcLang, L"en-GB");
    for (uint32_t id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        const TmxEntry* before = file_.readEntry(id);
        const TmxEntry* after = again.readEntry(id);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->tuid, before->tuid);
        EXPECT_EQ(after->creationId, before->creationId);
        EXPECT_EQ(after->changeId, before->changeId);
        EXPECT_TRUE(after->creationDate.equals(before->creationDate));
        EXPECT_TRUE(after->changeDate.equals(before->changeDate));
        EXPECT_EQ(findSegment(*after, L"en-GB").segment, findSegment(*before, L"en-GB").segment);
        EXPECT_EQ(findSegment(*after, L"de-DE").segment, findSegment(*before, L"de-DE").segment);
    }
}

// Each entry exports the source and the target it shows: two targets of one language each their
// own, and under "*all*" each unit's source in its own language.
TEST(ResultsExportTest, EachEntryExportsItsOwnSourceAndTarget) {
    // Two cases: one unit with two de targets, which loads as two entries, and a header srclang of
    // "*all*", where each unit's source language comes from the unit itself.
    const struct {
        const char* name;
        const char* memory;
        const wchar_t* target;
        std::vector<std::string> expected; // the seg lines of each written unit
    } cases[] = {
        {"two de targets",
         "<tmx version=\"1.4\"><header creationtool=\"t\" srclang=\"en\"/><body><tu>"
         "<tuv xml:lang=\"en\"><seg>Open the archive file</seg></tuv><tuv xml:lang=\"de\"><seg>Erste</seg></tuv>"
         "<tuv xml:lang=\"de\"><seg>Zweite</seg></tuv></tu></body></tmx>",
         L"de",
         {"en:Open the archive file", "de:Erste", "en:Open the archive file", "de:Zweite"}},
        {"*all*",
         "<tmx version=\"1.4\"><header creationtool=\"t\" srclang=\"*all*\"/><body><tu srclang=\"fr\">"
         "<tuv xml:lang=\"en\"><seg>Open</seg></tuv><tuv xml:lang=\"fr\"><seg>Ouvrir</seg></tuv></tu>"
         "<tu><tuv xml:lang=\"de\"><seg>Schliessen</seg></tuv><tuv xml:lang=\"en\"><seg>Close</seg></tuv></tu>"
         "</body></tmx>",
         L"en",
         {"fr:Ouvrir", "en:Open", "de:Schliessen", "en:Close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir(L"export_own_target");
        const std::wstring path = dir.file(L"m.tmx");
        ASSERT_TRUE(testfiles::writeText(path, c.memory));
        TmxFile file;
        ASSERT_EQ(file.load(path), kLoaded);
        std::vector<uint32_t> ids;
        for (uint32_t id = 0; id < file.entryCount(); ++id)
            ids.push_back(id);
        const std::vector<SearchResult> results = resultsFor(ids);
        ResultsExportInput input;
        input.provider = &file;
        input.targetLanguage = c.target;
        input.results = &results;
        MemorySink sink;
        ASSERT_TRUE(writeResults(ExportFormat::Tmx, sink, input, nullptr));
        std::vector<std::string> segs;
        // Pairs each <tuv xml:lang="..."> with the text of the first <seg> after it. 15 is the
        // length of that opening text, and 5 is the length of "<seg>". An empty segment gives, for
        // example, "de:".
        for (size_t at = sink.bytes.find("<tuv xml:lang=\""); at != std::string::npos;
             at = sink.bytes.find("<tuv xml:lang=\"", at + 1)) {
            const size_t lang = at + 15;
            const size_t seg = sink.bytes.find("<seg>", at) + 5;
            segs.push_back(sink.bytes.substr(lang, sink.bytes.find('"', lang) - lang) + ":" +
                           sink.bytes.substr(seg, sink.bytes.find("</seg>", seg) - seg));
        }
        EXPECT_EQ(segs, c.expected);
    }
}

// The existing file holds 100000 x's, so the size check also shows that the old file was replaced
// whole and not overwritten in part.
TEST_F(FixtureTmx, FormatFollowsTheNameInAnyCase) {
    const struct {
        const wchar_t* name;
        bool tmx;
    } cases[] = {
        {L"Results.TMX", true}, {L"r.tmx", true}, {L"results.tmx.txt", false}, {L"results", false},
        {L"results.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        const std::wstring out = dir_.file(c.name);
        ASSERT_TRUE(testfiles::writeText(out, std::string(100000, 'x'))); // replaced whole
        ExportResultsJob job(out, L"de-DE", resultsFor({1, 0, 2}), &file_);
        job.run();
        ASSERT_FALSE(job.failed());
        const std::string written = testfiles::readText(out);
        if (c.tmx) {
            // The same document but for the header's date.
            ASSERT_EQ(written.size(), sizeof kExpectedTmx - 1);
            // The job stamps the header with the current time; bytes 80 to 99 hold the digits of
            // that creationdate and are skipped. The size still matches because the packed date
            // has a fixed width.
            EXPECT_EQ(written.substr(0, 80), std::string(kExpectedTmx).substr(0, 80));
            EXPECT_EQ(written.substr(100), std::string(kExpectedTmx).substr(100));
        } else {
            // A name that does not end in .tmx in any case, including "results.tmx.txt" and a name
            // with no extension, gets the text format.
            EXPECT_EQ(written, kExpectedText);
        }
    }
    EXPECT_FALSE(hasTmxSuffix(L"tmx"));
    EXPECT_FALSE(hasTmxSuffix(L".TMX"));
    EXPECT_TRUE(hasTmxSuffix(L".tmx"));
}

// The header's administrative language is the interface language the export was started in.
TEST_F(FixtureTmx, HeaderNamesTheInterfaceLanguage) {
    Localization& localization = Localization::instance();
    const std::wstring before = localization.currentLanguageName();
    // The job is made while the interface is in German and run after English is restored, so the
    // adminlang it writes shows that the language is taken when the job is made, not when it runs.
    localization.setLanguage(L"Deutsch");
    ASSERT_EQ(localization.currentLanguageCode(), L"de");
    const std::wstring out = dir_.file(L"de.tmx");
    ExportResultsJob job(out, L"de-DE", resultsFor({1}), &file_);
    // Restoring before any later assertion means a failure below cannot leave the shared
    // Localization instance in German for other tests; an empty earlier name falls back to
    // English.
    localization.setLanguage(before.empty() ? std::wstring(L"English") : before);
    job.run();
    ASSERT_FALSE(job.failed());
    const std::string written = testfiles::readText(out);
    EXPECT_NE(written.find(" o-tmf=\"Varnel\" adminlang=\"de\" srclang=\"en-GB\"></header>"), std::string::npos) << written;
}

// A failed export says so and leaves what was there: no new file, no half-written one, no
// temporary file beside it, and the open TMX file untouched.
TEST_F(FixtureTmx, UnwritableTargetReportsAndKeepsTheOldFile) {
    const std::string tmxBefore = testfiles::readText(path_);
    const std::wstring readOnly = dir_.file(L"old.txt");
    ASSERT_TRUE(testfiles::writeText(readOnly, "old contents"));
    // Marking old.txt read-only makes replacing it fail, which exercises the failure path while a
    // file is already there.
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const struct {
        const char* name;
        std::wstring target;
    } cases[] = {
        {"missing folder", dir_.file(L"no such folder\\out.tmx")},
        {"read-only file", readOnly},
        {"a folder", dir_.folder(L"sub")},
        {"the open TMX file", path_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Listing the folder before and after each run catches a leftover temporary or partial
        // file that a failed export left beside the target.
        const std::vector<std::wstring> namesBefore = dir_.names();
        ExportResultsJob job(c.target, L"de-DE", resultsFor({0, 1}), &file_);
        job.run();
        EXPECT_TRUE(job.failed());
        EXPECT_EQ(dir_.names(), namesBefore);
    }
    // Checked after every case: the read-only file and the loaded TMX file, which was itself one
    // of the targets, still hold their old bytes.
    EXPECT_EQ(testfiles::readText(readOnly), "old contents");
    EXPECT_EQ(testfiles::readText(path_), tmxBefore);
}

TEST(ResultsExportTest, ProgressSkippedEntriesAndEmptyLists) {
    viewertest::FakeProvider provider;
    const uint32_t good = provider.addEntry(L"one", L"de-DE", L"eins");
    const uint32_t bad = provider.addEntry(L"two", L"de-DE", L"zwei");
    provider.makeUnreadable(bad);

    // 25 results with the unreadable entry at position 3: each result moves progress by 4 percent,
    // so 25 reports run from 4 to 100, and the unreadable one is counted as skipped instead of
    // written.
    std::vector<uint32_t> ids(25, good);
    ids[3] = bad;
    const std::vector<SearchResult> results = resultsFor(ids);
    ResultsExportInput input;
    input.provider = &provider;
    input.targetLanguage = L"de-DE";
    input.results = &results;
    std::vector<int> progress;
    MemorySink sink;
    ResultsExportCount count;
    ASSERT_TRUE(writeResults(ExportFormat::Text, sink, input, [&](int p) { progress.push_back(p); }, &count));
    std::vector<int> expected;
    for (int p = 4; p <= 100; p += 4)
        expected.push_back(p);
    EXPECT_EQ(progress, expected); // the unreadable entry still advances it
    EXPECT_EQ(count.entriesWritten, 24u);
    EXPECT_EQ(count.entriesSkipped, 1u);
    std::string line = "one\teins\r\n";
    std::string all;
    for (int i = 0; i < 24; ++i)
        all += line;
    EXPECT_EQ(sink.bytes, all);

    // 300 results share values: each of 1..100 is reported once, in order.
    const std::vector<SearchResult> many = resultsFor(std::vector<uint32_t>(300, good));
    input.results = &many;
    progress.clear();
    MemorySink manySink;
    ASSERT_TRUE(writeResults(ExportFormat::Tmx, manySink, input, [&](int p) { progress.push_back(p); }));
    ASSERT_EQ(progress.size(), 100u);
    for (int p = 1; p <= 100; ++p)
        EXPECT_EQ(progress[p - 1], p);

    // Nothing to write: no bytes, no progress, and nothing has failed.
    const std::vector<SearchResult> none;
    input.results = &none;
    MemorySink empty;
    // No results and no provider both count as success with no bytes written; the callback adds a
    // failure if progress is ever reported.
    EXPECT_TRUE(writeResults(ExportFormat::Tmx, empty, input, [&](int) { ADD_FAILURE(); }));
    EXPECT_TRUE(empty.bytes.empty());
    input.results = &results;
    input.provider = nullptr;
    EXPECT_TRUE(writeResults(ExportFormat::Tmx, empty, input, [&](int) { ADD_FAILURE(); }));
    EXPECT_TRUE(empty.bytes.empty());

    testfiles::TempDir dir;
    // A job with nothing to export reports no failure and creates no file at all.
    ExportResultsJob job(dir.file(L"none.tmx"), L"de-DE", {}, &provider);
    job.run();
    EXPECT_FALSE(job.failed());
    EXPECT_TRUE(dir.names().empty());
}

TEST(ResultsExportTest, RefusedBytesAreAFailure) {
    viewertest::FakeProvider provider;
    // A 2000-character source repeated 400 times gives far more than 100000 bytes, so the sink
    // must refuse part way through and writeResults must return false.
    const uint32_t id = provider.addEntry(std::wstring(2000, L'a'), L"de-DE", L"b");
    const std::vector<SearchResult> results = resultsFor(std::vector<uint32_t>(400, id));
    ResultsExportInput input;
    input.provider = &provider;
    input.targetLanguage = L"de-DE";
    input.results = &results;
    MemorySink sink;
    sink.limit = 100000;
    EXPECT_FALSE(writeResults(ExportFormat::Tmx, sink, input, nullptr));
    EXPECT_LE(sink.bytes.size(), 100000u);
}

} // namespace

// A memory may give control characters through references (&#1;, a word processor's &#11;) in a
// segment and in an attribute: the export leaves them out, so that the TMX stays XML for lxml and
// the text holds only what a reader expects.
TEST(ResultsExportTest, CharactersThatXmlCannotHoldAreLeftOut) {
    // This test sits outside the anonymous namespace and uses documenttest's work folder and
    // system parser check instead of the fixture.
    documenttest::WorkFolder folder(L"export-controls");
    const std::wstring memory = folder.file(L"m.tmx");
    ASSERT_TRUE(testfiles::writeText(memory,
        "<tmx version=\"1.4\"><header creationtool=\"t\" srclang=\"en\"/><body>"
        "<tu tuid=\"a&#1;b\" creationid=\"x&#xFFFE;y\"><tuv xml:lang=\"en\"><seg>Line&#11;break &#12;page</seg></tuv>"
        "<tuv xml:lang=\"de\"><seg>Zeile&#1;n <ph x=\"1\"/>umbruch&#31;</seg></tuv></tu></body></tmx>"));
    TmxFile file;
    ASSERT_EQ(file.load(memory), kLoaded);
    // Makes sure the unit loaded with its control characters in place, so the checks below test
    // the export and not a load that dropped the unit.
    ASSERT_EQ(findSegment(*file.readEntry(0), L"en").segment.empty(), false);
    const std::vector<SearchResult> results = resultsFor({0});
    ResultsExportInput input;
    input.provider = &file;
    input.targetLanguage = L"de";
    input.results = &results;
    for (ExportFormat format : {ExportFormat::Tmx, ExportFormat::Text}) {
        MemorySink sink;
        ASSERT_TRUE(writeResults(format, sink, input, nullptr));
        // Tab, CR and LF are allowed because both formats use them as separators; any other byte
        // below 0x20 fails.
        for (char c : sink.bytes)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
                << "control byte " << static_cast<int>(c);
        // These are the UTF-8 bytes of the U+FFFE given in creationid, which must be dropped like
        // the control characters.
        EXPECT_EQ(sink.bytes.find("\xEF\xBF\xBE"), std::string::npos);
        if (format == ExportFormat::Text) {
            // The controls vanish without a space in their place, which is why "Line&#11;break"
            // becomes "Linebreak". The text check ends here; the TMX checks below do not apply to
            // it.
            EXPECT_EQ(sink.bytes, "Linebreak page\tZeilen {1}umbruch\r\n");
            continue;
        }
        EXPECT_NE(sink.bytes.find("tuid=\"ab\""), std::string::npos);
        EXPECT_NE(sink.bytes.find("creationid=\"xy\""), std::string::npos);
        EXPECT_NE(sink.bytes.find("<seg>Linebreak page</seg>"), std::string::npos);
        const std::wstring exported = folder.file(L"export.tmx");
        ASSERT_TRUE(testfiles::writeText(exported, sink.bytes));
        // The written TMX is fed to the system XML parser. A result of "skipped" is accepted, and
        // any other result must be "parsed".
        const std::string parsed = documenttest::checkWithSystemParser(folder, "export.tmx");
        if (parsed != "skipped")
            EXPECT_EQ(parsed, "parsed");
    }
}
