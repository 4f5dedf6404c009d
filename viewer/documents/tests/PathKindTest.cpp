/*
 * Checks that a path's kind comes from its last extension alone, in any letter case, and that only
 * TTX and XLIFF kinds count as documents. It also checks that the open dialog's filter patterns
 * match what that table accepts. Finally it checks that openTranslatableDocument opens each
 * document kind by its own format, and returns nullptr for a memory or an unsupported path.
 */
#include "viewer/documents/DocumentFactory.h"
#include "viewer/documents/PathKind.h"

#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case gives a path, the kind expected for it, and whether that kind is a document.
// "archive.tmx.gz" and "manual.xliff.bak" show that only the final extension counts.
// "C:\a.xlf\notes" shows that an extension in a folder's name counts for nothing. The lone quote
// and the empty path fall through to Unsupported.
TEST(PathKindTest, APathsKindIsItsExtensionInAnyLetterCase) {
    const struct {
        const wchar_t* label;
        const wchar_t* path;
        PathKind kind;
        bool document;
    } cases[] = {
        {L"memory", L"C:\\tm\\sample.tmx", PathKind::TmxFile, false},
        {L"memory in capitals", L"C:\\tm\\X.TMX", PathKind::TmxFile, false},
        {L"group", L"D:\\groups\\Legal.Plexa", PathKind::Group, false},
        {L"TTX", L"C:\\docs\\guide.TtX", PathKind::TtxDocument, true},
        {L"XLIFF", L"C:\\docs\\manual.xlf", PathKind::XliffDocument, true},
        {L"XLIFF of a second tool", L"C:\\docs\\manual.SDLXLIFF", PathKind::XliffDocument, true},
        {L"text", L"C:\\tm\\notes.txt", PathKind::Unsupported, false},
        {L"extension of a longer name", L"C:\\tm\\archive.tmx.gz", PathKind::Unsupported, false},
        {L"the kind in a folder's name", L"C:\\a.xlf\\notes", PathKind::Unsupported, false},
        {L"XLIFF's long extension", L"C:\\docs\\manual.Xliff", PathKind::XliffDocument, true},
        {L"the long extension of a longer name", L"C:\\docs\\manual.xliff.bak", PathKind::Unsupported, false},
        {L"a quote", L"\"", PathKind::Unsupported, false},
        {L"empty", L"", PathKind::Unsupported, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.label)));
        EXPECT_EQ(pathKindOf(c.path), c.kind);
        // isDocumentKind is asked about the kind pathKindOf returned, so this line checks that the
        // two functions agree for the same path.
        EXPECT_EQ(isDocumentKind(pathKindOf(c.path)), c.document);
    }
    // The open dialog offers what the table opens.
    EXPECT_EQ(dialogPatternOf(PathKind::XliffDocument), L"*.xlf;*.xliff;*.sdlxliff");
    // The XLIFF pattern lists all three extensions that the cases above map to XliffDocument, so
    // the dialog offers exactly what opens as XLIFF.
    EXPECT_EQ(dialogPatternOf(PathKind::TtxDocument), L"*.ttx");
}

// The factory opens documents only, each by the rules of its kind.
TEST(PathKindTest, TheFactoryOpensDocumentsByTheirKind) {
    testfiles::TempDir dir(L"kinds");
    const std::wstring xliff = dir.file(L"doc.XLF");
    const std::wstring longXliff = dir.file(L"doc.xliff");
    const std::wstring ttx = dir.file(L"doc.ttx");
    // Both XLIFF paths get identical 1.2 content, so only the extension differs between them; the
    // capital "XLF" checks that letter case is ignored when opening, not only when classifying.
    for (const std::wstring& path : {xliff, longXliff}) {
        ASSERT_TRUE(testfiles::writeText(
            path, "<xliff version=\"1.2\"><file target-language=\"fr\"><body>"
                  "<trans-unit id=\"1\"><source>Hello</source><target>Salut</target></trans-unit></body></file></xliff>"));
    }
    ASSERT_TRUE(testfiles::writeText(
        ttx, "<TRADOStag><FrontMatter><UserSettings SourceLanguage=\"EN-US\" TargetLanguage=\"FR-FR\"/></FrontMatter>"
             "<Body><Raw><Tu><Tuv Lang=\"EN-US\">Hello</Tuv><Tuv Lang=\"FR-FR\">Salut</Tuv></Tu></Raw></Body></TRADOStag>"));
    // The language is expected as each file writes it: "fr" from XLIFF's target-language
    // attribute, and "FR-FR" from TTX's TargetLanguage attribute, with letter case kept.
    const struct {
        std::wstring path;
        const wchar_t* language;
    } documents[] = {{xliff, L"fr"}, {longXliff, L"fr"}, {ttx, L"FR-FR"}};
    for (const auto& d : documents) {
        SCOPED_TRACE(::testing::PrintToString(d.path));
        const auto document = openTranslatableDocument(d.path);
        ASSERT_NE(document, nullptr);
        ASSERT_FALSE(document->failed());
        EXPECT_EQ(document->rowCount(), 1);
        EXPECT_EQ(document->targetLanguage(), d.language);
    }
    // Neither path is written to disk; for both a memory's extension and an unsupported one the
    // factory is expected to hand back nullptr.
    EXPECT_EQ(openTranslatableDocument(dir.file(L"memory.tmx")), nullptr);
    EXPECT_EQ(openTranslatableDocument(dir.file(L"notes.txt")), nullptr);
}

} // namespace
