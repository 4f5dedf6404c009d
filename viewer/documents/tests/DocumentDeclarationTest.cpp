#include "core/tests/CodePageText.h"
#include "core/tests/XmlDeclarations.h"
#include "viewer/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// How a document's own words are read: its XML declaration as XML writes it, and in a TTX the
// languages of its Tuvs in any spelling of the languages its settings name.

using namespace doctest;
using testfiles::TempDir;

namespace {

const wchar_t kWord[] = L"\u0141\u00F3d\u017A";

std::string xliffAfter(const std::string& declaration) {
    return declaration + "\r\n" +
           testfiles::inCodePage(std::wstring(L"<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"pl\"><body>\r\n"
                                              L"<trans-unit id=\"1\"><source>City ") + kWord +
                                     L"</source><target>Miasto " + kWord + L"</target></trans-unit>\r\n"
                                     L"<trans-unit id=\"2\"><source>Open</source></trans-unit>\r\n"
                                     L"</body></file></xliff>\r\n",
                                 28592);
}

std::string ttxAfter(const std::string& declaration) {
    return declaration + "\r\n" +
           testfiles::inCodePage(std::wstring(L"<TRADOStag Version=\"2.0\"><FrontMatter><UserSettings SourceLanguage=\"EN-US\" "
                                              L"TargetLanguage=\"PL-PL\"/></FrontMatter><Body><Raw>\r\n"
                                              L"<Tu><Tuv Lang=\"EN-US\">City ") + kWord +
                                     L"</Tuv><Tuv Lang=\"PL-PL\">Miasto " + kWord + L"</Tuv></Tu>\r\n"
                                     L"<Tu><Tuv Lang=\"EN-US\">Open</Tuv></Tu>\r\n</Raw></Body></TRADOStag>\r\n",
                                 28592);
}

// A document in the code page only its declaration names (ISO-8859-2): every declaration that XML
// allows reads its rows in that page, and an edit saved into it reads back with the declaration
// as it was; a declaration that XML refuses is a document that cannot be read, and stays as it is.
TEST(DocumentDeclarationTest, DeclarationsWithWhiteSpaceReadAsThePlainOne) {
    TempDir dir(L"declared");
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("ISO-8859-2")) {
        for (bool ttx : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (ttx ? ", ttx" : ", xliff"));
            const std::string bytes = ttx ? ttxAfter(c.declaration) : xliffAfter(c.declaration);
            const std::wstring path = dir.file(ttx ? L"doc.ttx" : L"doc.xlf");
            ASSERT_TRUE(testfiles::writeText(path, bytes));
            auto document = open(path);
            ASSERT_TRUE(document);
            if (!c.read) {
                EXPECT_TRUE(document->failed());
                EXPECT_EQ(document->rowCount(), 0);
                document.reset();
                EXPECT_EQ(testfiles::readText(path), bytes);
                continue;
            }
            ASSERT_FALSE(document->failed());
            ASSERT_EQ(document->rowCount(), 2);
            EXPECT_EQ(sourceText(*document, 0), std::wstring(L"City ") + kWord);
            EXPECT_EQ(targetText(*document, 0), std::wstring(L"Miasto ") + kWord);
            ASSERT_TRUE(document->setTarget(1, textSegment(std::wstring(L"Otw\u00F3rz ") + kWord)));
            ASSERT_TRUE(document->save());
            document.reset();

            const std::string saved = testfiles::readText(path);
            EXPECT_EQ(saved.compare(0, c.declaration.size(), c.declaration), 0);
            EXPECT_NE(saved.find(testfiles::inCodePage(std::wstring(L"Otw\u00F3rz ") + kWord, 28592)), std::string::npos);
            auto again = open(path);
            ASSERT_TRUE(again);
            ASSERT_EQ(again->rowCount(), 2);
            EXPECT_EQ(targetText(*again, 1), std::wstring(L"Otw\u00F3rz ") + kWord);
        }
    }
}

// A Tuv's Lang is the settings' language in any letter case and with '_' for '-': such a TTX
// opens with its rows and takes an edit; another language, or another form of the same one, is
// no row.
TEST(DocumentDeclarationTest, TtxLanguagesInAnySpelling) {
    const struct {
        const char* label;
        const wchar_t* settingsSource;
        const wchar_t* settingsTarget;
        const wchar_t* source;
        const wchar_t* target;
        int rows;
    } cases[] = {
        {"as the settings spell them", L"EN-US", L"DE-DE", L"EN-US", L"DE-DE", 1},
        {"settings in capitals, Tuvs not", L"EN-US", L"DE-DE", L"en-US", L"de-DE", 1},
        {"settings in lower case, Tuvs in capitals", L"en-us", L"de-de", L"EN-US", L"DE-DE", 1},
        {"underscores in the settings", L"en_US", L"de_DE", L"en-US", L"DE-de", 1},
        {"underscores in the Tuvs", L"EN-US", L"DE-DE", L"EN_us", L"de_DE", 1},
        {"another region", L"EN-US", L"DE-DE", L"en-GB", L"de-DE", 0},
        {"the bare language", L"EN-US", L"DE-DE", L"EN", L"DE", 0},
    };
    TempDir dir(L"ttxlang");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring text = std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TRADOStag Version=\"2.0\"><FrontMatter>"
                                               L"<UserSettings SourceLanguage=\"") + c.settingsSource +
                                  L"\" TargetLanguage=\"" + c.settingsTarget + L"\"/></FrontMatter><Body><Raw>\r\n"
                                  L"<Tu><Tuv Lang=\"" + c.source + L"\">Open the file</Tuv><Tuv Lang=\"" + c.target +
                                  L"\">Datei \u00F6ffnen</Tuv></Tu>\r\n</Raw></Body></TRADOStag>\r\n";
        const std::wstring path = dir.file(L"doc.ttx");
        ASSERT_TRUE(testfiles::writeText(path, encode(text, Encoding::Utf8)));
        auto document = open(path);
        ASSERT_TRUE(document);
        ASSERT_FALSE(document->failed());
        ASSERT_EQ(document->rowCount(), c.rows);
        if (c.rows == 0)
            continue;
        EXPECT_EQ(sourceText(*document, 0), L"Open the file");
        EXPECT_EQ(targetText(*document, 0), L"Datei \u00F6ffnen");
        ASSERT_TRUE(document->setTarget(0, textSegment(L"Die Datei \u00F6ffnen")));
        ASSERT_TRUE(document->save());
        document.reset();
        const std::string saved = testfiles::readText(path);
        EXPECT_NE(saved.find(toUtf8(std::wstring(L"<Tuv Lang=\"") + c.target + L"\">Die Datei \u00F6ffnen</Tuv>")),
                  std::string::npos);
        auto again = open(path);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->rowCount(), 1);
        EXPECT_EQ(targetText(*again, 0), L"Die Datei \u00F6ffnen");
    }
}

} // namespace
