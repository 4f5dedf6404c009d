/*
 * Checks that a save rewrites only edited targets and keeps every other byte, across five
 * encodings and three document shapes. It also checks the edges: rows a save cannot place, a
 * read-only file, a file held open, and documents that declare their own entities. saveCases pairs
 * fixtures with edits, each naming the exact fixture text it replaces, and expectedText applies
 * those replacements in order to predict the saved file. Each case then reads its rows back, edits
 * and saves again, and reopens from disk. A save must therefore leave the open document consistent
 * with its new bytes.
 */
#include "viewer/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace doctest;
using testfiles::TempDir;

namespace {

// One unit of each kind a save must handle. "\u00E9" is in the ANSI code page; characters
// beyond it appear only in edits.
const wchar_t kXliff[] =
    L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
    L"<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"fr\"><body>\r\n"
    L"<trans-unit id=\"1\"><source>Caf\u00E9 open</source><target state=\"x\">Caf\u00E9 ouvert</target></trans-unit>\r\n"
    L"<trans-unit id=\"2\"><source>No target</source><note>keep</note></trans-unit>\r\n"
    L"<trans-unit id=\"3\"><source>Empty</source><target state=\"new\"/></trans-unit>\r\n"
    L"<trans-unit id=\"4\"><source>Spaced</source><target >old</target ></trans-unit>\r\n"
    L"<trans-unit id=\"5\"><source><![CDATA[raw]]></source><target><![CDATA[old]]></target></trans-unit>\r\n"
    L"<trans-unit id=\"6\"><source>Two</source><target>first</target><target>second</target></trans-unit>\r\n"
    L"<trans-unit id=\"7\"><source/></trans-unit>\r\n"
    L"</body></file></xliff>\r\n";

// One unit has a seg-source and no target, and another names its target element TRADOS_target; a
// target added to the first must take that name.
const wchar_t kSegmented[] =
    L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
    L"<xliff version=\"1.2\"><file><body>\r\n"
    L"<trans-unit id=\"a\"><source>Seg</source><seg-source><mrk mid=\"1\">Seg</mrk></seg-source></trans-unit>\r\n"
    L"<trans-unit id=\"b\"><source>Old tool</source><TRADOS_target>alt</TRADOS_target></trans-unit>\r\n"
    L"</body></file></xliff>\r\n";

// Three Tu elements: one with source and target Tuv, one with only the source language, and one
// with only the target language.
const wchar_t kTtx[] =
    L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
    L"<TRADOStag><FrontMatter><UserSettings SourceLanguage=\"EN\" TargetLanguage=\"FR\"/></FrontMatter><Body><Raw>\r\n"
    L"<Tu><Tuv Lang=\"EN\">Caf\u00E9 open</Tuv><Tuv Lang=\"FR\">Caf\u00E9 ouvert</Tuv></Tu>\r\n"
    L"<Tu><Tuv Lang=\"EN\">No target</Tuv></Tu>\r\n"
    L"<Tu><Tuv Lang=\"FR\">orphan</Tuv></Tu>\r\n"
    L"</Raw></Body></TRADOStag>\r\n";

// Utf8Bom is in the list, so the first save without edits also shows that a byte-order mark is
// kept.
const Encoding kEncodings[] = {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le,
                               Encoding::Utf16Be, Encoding::Ansi};

// An edit holding what needs escaping, a character beyond U+FFFF and an inline tag.
Segment richTarget() {
    Segment s = textSegment(L"A & B < C \U0001F600 ");
    appendSegmentStartTag(s, L"g", false, L"", L" id=\"1\"");
    appendSegmentText(s, L"bold");
    appendSegmentEndTag(s, L"g", false);
    return s;
}
// richTarget as markup in the file: '&' and '<' escaped, the character beyond U+FFFF written as
// itself, and the inline tag with its attribute.
const wchar_t kRichMarkup[] = L"A &amp; B &lt; C \U0001F600 <g id=\"1\">bold</g>";
// What an ANSI document holds for that character.
const wchar_t kRichMarkupAnsi[] = L"A &amp; B &lt; C &#128512; <g id=\"1\">bold</g>";

// One edit: the row, its new target (an empty segment stands for clearing the row), and a fixture
// substring with its replacement in the saved file.
struct Edit {
    int32_t row;
    Segment target;
    // The document's text before and after, as the expectation replaces it once.
    std::wstring before;
    std::wstring after;
};

// One fixture, its file name (the round trip reads .ttx names back differently), and its edits in
// the order they are applied.
struct SaveCase {
    const char* label;
    const wchar_t* fileName;
    const wchar_t* text;
    std::vector<Edit> edits;
};

// Each case edits a fresh copy of its fixture. Row 4 of kXliff gets "a]]>b", which cannot sit in
// one CDATA section, so "a]]" goes in one section and ">b" in the next. Row 5 has two targets and
// only the first is replaced. Row 1 has none, so one is added right after its source.
std::vector<SaveCase> saveCases() {
    // rich holds kRichMarkup as a std::wstring so it can be joined with + in the expected texts.
    const std::wstring rich = kRichMarkup;
    return {
        {"xliff_existing_target", L"d.xlf", kXliff,
         {{0, richTarget(), L"<target state=\"x\">Caf\u00E9 ouvert</target>",
           L"<target state=\"x\">" + rich + L"</target>"}}},
        {"xliff_no_target", L"d.xlf", kXliff,
         {{1, textSegment(L"Pas de cible"), L"<source>No target</source>",
           L"<source>No target</source><target>Pas de cible</target>"}}},
        {"xliff_self_closing_spaced_cdata_two_targets", L"d.xlf", kXliff,
         {{2, textSegment(L"vide"), L"<target state=\"new\"/>", L"<target state=\"new\">vide</target>"},
          {3, textSegment(L"new"), L"<target >old</target >", L"<target >new</target >"},
          {4, textSegment(L"a]]>b"), L"<target><![CDATA[old]]></target>",
           L"<target><![CDATA[a]]]]><![CDATA[>b]]></target>"},
          {5, textSegment(L"un"), L"<target>first</target>", L"<target>un</target>"}}},
        {"segmented_and_old_target_name", L"d.sdlxliff", kSegmented,
         // The new target is named as the document names its targets.
         {{0, textSegment(L"S"), L"</seg-source>", L"</seg-source><TRADOS_target>S</TRADOS_target>"},
          {1, textSegment(L"neu"), L"<TRADOS_target>alt</TRADOS_target>",
           L"<TRADOS_target>neu</TRADOS_target>"}}},
        // Emptied targets, of rows never edited: the row keeps its CDATA section.
        {"xliff_cleared_targets", L"d.xlf", kXliff,
         {{0, Segment(), L"<target state=\"x\">Caf\u00E9 ouvert</target>", L"<target state=\"x\"></target>"},
          {3, Segment(), L"<target >old</target >", L"<target ></target >"},
          {4, Segment(), L"<target><![CDATA[old]]></target>", L"<target><![CDATA[]]></target>"}}},
        {"ttx_cleared_target", L"d.ttx", kTtx,
         {{0, Segment(), L"<Tuv Lang=\"FR\">Caf\u00E9 ouvert</Tuv>", L"<Tuv Lang=\"FR\"></Tuv>"}}},
        {"ttx", L"d.ttx", kTtx,
         {{0, richTarget(), L"<Tuv Lang=\"FR\">Caf\u00E9 ouvert</Tuv>",
           L"<Tuv Lang=\"FR\">" + rich + L"</Tuv>"},
          {1, textSegment(L"Sans"), L"<Tuv Lang=\"EN\">No target</Tuv>",
           L"<Tuv Lang=\"EN\">No target</Tuv><Tuv Lang=\"FR\">Sans</Tuv>"}}},
    };
}

// Replaces the first occurrence of each edit's before-text, in list order, so a later edit
// searches text already changed by earlier ones. For ANSI the rich markup is swapped for its form
// with a character reference, and a before-text missing from the fixture is reported.
std::wstring expectedText(const SaveCase& c, Encoding e) {
    std::wstring text = c.text;
    for (const Edit& edit : c.edits) {
        const size_t at = text.find(edit.before);
        EXPECT_NE(at, std::wstring::npos) << "fixture lacks the edited text";
        std::wstring after = edit.after;
        if (e == Encoding::Ansi)
            replaceAll(after, kRichMarkup, kRichMarkupAnsi);
        text.replace(at, edit.before.size(), after);
    }
    return text;
}

// For each case and encoding, a save without edits must keep the file. The edits are then applied
// and saved, and the file must match expectedText. The rows must read back as written, and a
// second edit and save must work on the new bytes.
TEST(DocumentSave, RoundTripsChangeOnlyTheEditedContentInEveryEncoding) {
    for (const SaveCase& c : saveCases()) {
        for (Encoding e : kEncodings) {
            SCOPED_TRACE(std::string(c.label) + " " + encodingName(e));
            TempDir dir(L"docs");
            const std::wstring path = dir.file(c.fileName);
            const std::string original = encode(c.text, e);
            ASSERT_TRUE(testfiles::writeText(path, original));

            auto document = open(path);
            ASSERT_FALSE(document->failed());
            // Without an edit every byte stays, byte-order mark and all.
            ASSERT_TRUE(document->save());
            EXPECT_EQ(testfiles::readText(path), original);

            // An empty target is given as the document view gives it: by clearing the row.
            for (const Edit& edit : c.edits) {
                ASSERT_TRUE(edit.target.empty() ? document->clearTarget(edit.row)
                                                : document->setTarget(edit.row, edit.target));
                // Each accepted edit marks its row edited until the next save.
                EXPECT_TRUE(document->isTargetEdited(edit.row));
            }
            ASSERT_TRUE(document->save());
            // The expectation is encoded the same way as the fixture, so the encoding and any
            // byte-order mark are part of the comparison.
            EXPECT_EQ(testfiles::readText(path), encode(expectedText(c, e), e));
            // One file in the directory shows the save left no temporary file behind.
            EXPECT_EQ(dir.names().size(), 1u);

            // Read again after the save: the rows hold what was written, not edited any more.
            // (A TTX reader keeps the text of inline codes but not their tags.)
            const bool ttx = std::wstring(c.fileName).find(L".ttx") != std::wstring::npos;
            // For TTX only the plain text is compared; for the other formats the target's markup
            // must equal the edit rendered as XML.
            const auto readBack = [&](TranslatableContentProvider& d, const Edit& edit) {
                if (ttx)
                    EXPECT_EQ(targetText(d, edit.row), plain(edit.target));
                else
                    EXPECT_EQ(targetMarkup(d, edit.row), renderSegmentXml(edit.target));
            };
            for (const Edit& edit : c.edits) {
                // After a save, rows hold what was written and count as unedited.
                EXPECT_FALSE(document->isTargetEdited(edit.row));
                readBack(*document, edit);
            }
            // A second edit and save work on the new bytes.
            ASSERT_TRUE(document->setTarget(c.edits[0].row, textSegment(L"zwei")));
            ASSERT_TRUE(document->save());
            // The document is destroyed before reopening, so the reopen sees only what was saved.
            document.reset();
            auto reopened = open(path);
            ASSERT_FALSE(reopened->failed());
            EXPECT_EQ(targetText(*reopened, c.edits[0].row), L"zwei");
            // Rows edited only once keep their first save's content through the second save.
            for (size_t i = 1; i < c.edits.size(); ++i)
                readBack(*reopened, c.edits[i]);
        }
    }
}

// Row 6 is unit 7, whose source is empty, and rows 7 and -1 lie outside the seven rows. Each edit
// call on them fails, and row 6 stays unedited.
TEST(DocumentSave, RowOperationsAndRowsTheSaveWouldSkip) {
    TempDir dir(L"docs");
    const std::wstring path = dir.file(L"ops.xlf");
    ASSERT_TRUE(testfiles::writeText(path, encode(kXliff, Encoding::Utf8)));
    auto document = open(path);
    ASSERT_FALSE(document->failed());

    // A unit without source text cannot be placed by a save, so it takes no target.
    EXPECT_FALSE(document->setTarget(6, textSegment(L"x")));
    EXPECT_TRUE(document->isRowUnusable(6));
    EXPECT_FALSE(document->setTarget(7, textSegment(L"x")));
    EXPECT_FALSE(document->clearTarget(-1));
    EXPECT_FALSE(document->clearTarget(6));
    EXPECT_FALSE(document->isTargetEdited(6));
    EXPECT_FALSE(document->clearTarget(7));

    // An edited target reads back even when empty; clearing keeps the row marked as edited.
    ASSERT_TRUE(document->setTarget(0, Segment()));
    EXPECT_TRUE(document->isTargetEdited(0));
    EXPECT_EQ(targetText(*document, 0), L"");
    ASSERT_TRUE(document->setTarget(0, textSegment(L"neu")));
    // Clearing after a retype leaves the row edited with an empty target, which the save writes.
    ASSERT_TRUE(document->clearTarget(0));
    EXPECT_TRUE(document->isTargetEdited(0));
    EXPECT_EQ(targetText(*document, 0), L"");
    ASSERT_TRUE(document->save());
    // Only row 0's content is removed; its state "x" is not one the save changes, so the start tag
    // stays as written.
    std::wstring expected = kXliff;
    replaceAll(expected, L"<target state=\"x\">Caf\u00E9 ouvert</target>", L"<target state=\"x\"></target>");
    EXPECT_EQ(testfiles::readText(path), encode(expected, Encoding::Utf8));
}

TEST(DocumentSave, AReadOnlyDocumentStaysAsItWasAndKeepsTheEdits) {
    TempDir dir(L"docs");
    const std::wstring path = dir.file(L"locked.xlf");
    const std::string original = encode(kXliff, Encoding::Utf8);
    ASSERT_TRUE(testfiles::writeText(path, original));
    auto document = open(path);
    ASSERT_FALSE(document->failed());
    ASSERT_TRUE(document->setTarget(0, textSegment(L"neu")));

    // With the file read-only the save must fail without touching the file or adding another, and
    // the edit stays in the document.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(document->save());
    EXPECT_EQ(testfiles::readText(path), original);
    EXPECT_EQ(dir.names().size(), 1u);
    EXPECT_EQ(targetText(*document, 0), L"neu");

    // Once freed, the same edits are saved.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(document->save());
    document.reset();
    EXPECT_EQ(targetText(*open(path), 0), L"neu");
}

TEST(DocumentSave, TheOpenDocumentCannotBeChangedByOthersAndDestructionWritesNothing) {
    TempDir dir(L"docs");
    const std::wstring path = dir.file(L"held.ttx");
    const std::string original = encode(kTtx, Encoding::Utf16Le);
    ASSERT_TRUE(testfiles::writeText(path, original));
    {
        auto document = open(path);
        ASSERT_FALSE(document->failed());
        // While the document is open, even a write handle that shares reading and writing is
        // refused, so the document holds the file against other writers.
        HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        // This edit is never saved, because the document is destroyed at the closing brace.
        ASSERT_TRUE(document->setTarget(0, textSegment(L"jamais")));
        // A stale file of the old temporary name is not taken for a save.
        ASSERT_TRUE(testfiles::writeText(path + L".___", "stale"));
    }
    // After destruction the file still equals the original: neither the pending edit nor the stale
    // ".___" file has reached it.
    EXPECT_EQ(testfiles::readText(path), original);
}

} // namespace

// A document that declares entities in its own DTD subset shows references to them as written
// ("&prod;", and "&copy;" too, which the subset declares anew), and a save writes such a
// reference that an edit keeps back as a reference; other text stays escaped.
TEST(DocumentSave, ReferencesToTheDocumentsOwnEntitiesShowAsWrittenAndSaveAsReferences) {
    // The internal subset declares prod and copy, and references to them show as written. reg is
    // not declared there and shows as its character U+00AE.
    const std::wstring xliff =
        L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xliff [\n<!ENTITY prod \"Acme Writer\">\n"
        L"<!ENTITY copy \"Copyright Acme Inc.\">\n]>\n<xliff version=\"1.2\"><file source-language=\"en\" "
        L"target-language=\"de\"><body>\n"
        L"<trans-unit id=\"1\"><source>Start &prod; now</source><target>Starte &prod; jetzt</target></trans-unit>\n"
        L"<trans-unit id=\"2\"><source>&copy; 2024 &reg;</source><target>&copy; 2024</target></trans-unit>\n"
        L"</body></file></xliff>\n";
    TempDir dir(L"docs");
    const std::wstring path = dir.file(L"entities.xlf");
    ASSERT_TRUE(testfiles::writeText(path, toUtf8(xliff)));
    auto document = open(path);
    ASSERT_FALSE(document->failed());
    ASSERT_EQ(document->rowCount(), 2);
    EXPECT_EQ(sourceText(*document, 0), L"Start &prod; now");
    EXPECT_EQ(targetText(*document, 0), L"Starte &prod; jetzt");
    EXPECT_EQ(sourceText(*document, 1), L"&copy; 2024 \u00AE");
    EXPECT_EQ(targetText(*document, 1), L"&copy; 2024");

    // On save, "&prod;" names a declared entity and stays a reference. The lone '&', the
    // undeclared "&ship;" and the angle brackets are escaped, as the expected bytes below show.
    ASSERT_TRUE(document->setTarget(0, textSegment(L"Beginne &prod; jetzt & &ship; <bald>")));
    ASSERT_TRUE(document->setTarget(1, textSegment(L"&copy; 2025")));
    ASSERT_TRUE(document->save());
    document.reset();
    const std::string saved = testfiles::readText(path);
    EXPECT_NE(saved.find("<target>Beginne &prod; jetzt &amp; &amp;ship; &lt;bald&gt;</target>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<target>&copy; 2025</target>"), std::string::npos) << saved;
    auto reopened = open(path);
    // Reopened, escapes read back as the typed characters and declared references stay as written,
    // so the text round-trips exactly.
    EXPECT_EQ(targetText(*reopened, 0), L"Beginne &prod; jetzt & &ship; <bald>");
    EXPECT_EQ(targetText(*reopened, 1), L"&copy; 2025");

    // The real document that showed the built-in table's characters.
    const std::string real = testfiles::readText(testfiles::sharedPath(L"fuzz-found/memories-7/internal-entities.xlf"));
    if (real.empty()) {
        std::printf("SKIPPED: no ../shared/fuzz-found/memories-7/internal-entities.xlf\n");
        return;
    }
    const std::wstring copy = dir.file(L"internal-entities.xlf");
    ASSERT_TRUE(testfiles::writeText(copy, real));
    auto shown = open(copy);
    ASSERT_FALSE(shown->failed());
    ASSERT_EQ(shown->rowCount(), 4);
    // Rows 0 to 2 must show their entity references as written.
    EXPECT_EQ(sourceText(*shown, 0), L"Start &prod; now");
    EXPECT_EQ(sourceText(*shown, 1), L"&copy; 2024");
    EXPECT_EQ(sourceText(*shown, 2), L"Board &ship; today");
}
