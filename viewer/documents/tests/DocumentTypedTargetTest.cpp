// What a translator types or pastes becomes a target a document can hold, and a text that comes
// to the row's own text edits nothing.

#include "viewer/documents/tests/DocumentTestSupport.h"

#include "core/xml/XmlCharacters.h"
#include "viewer/documents/TypedTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doctest;
using testfiles::TempDir;

namespace {

const wchar_t kXliff[] =
    L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
    L"<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"de\"><body>\r\n"
    L"<trans-unit id=\"1\"><source>Open</source><target>Auf</target></trans-unit>\r\n"
    L"<trans-unit id=\"2\"><source><![CDATA[Raw]]></source><target><![CDATA[Roh]]></target></trans-unit>\r\n"
    L"<trans-unit id=\"3\"><source>New</source></trans-unit>\r\n"
    L"</body></file></xliff>\r\n";

const wchar_t kTtx[] =
    L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
    L"<TRADOStag><FrontMatter><UserSettings SourceLanguage=\"EN\" TargetLanguage=\"DE\"/></FrontMatter><Body><Raw>\r\n"
    L"<Tu><Tuv Lang=\"EN\">Open</Tuv><Tuv Lang=\"DE\">Auf</Tuv></Tu>\r\n"
    L"</Raw></Body></TRADOStag>\r\n";

// The document's text as its encoding says, and whether its bytes were valid in it (a lone
// surrogate written as UTF-8 is not).
bool decode(const std::string& bytes, Encoding e, std::wstring& text) {
    if (e == Encoding::Utf16Le || e == Encoding::Utf16Be) {
        const bool big = e == Encoding::Utf16Be;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned char a = static_cast<unsigned char>(bytes[i]);
            const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
            text += static_cast<wchar_t>(big ? (a << 8) | b : (b << 8) | a);
        }
        return true;
    }
    const UINT page = e == Encoding::Ansi ? 1252 : CP_UTF8;
    const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return false;
    text.assign(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return true;
}

} // namespace

// Every typed text, in every encoding, in a unit of text, of CDATA, without a target and in TTX:
// the row shows at once what the save writes, the file holds no character that XML cannot hold,
// and it reads back as the row showed.
TEST(DocumentTypedTarget, ControlCharactersNeverReachTheSavedDocument) {
    struct Typed {
        const char* label;
        std::wstring typed;
        std::wstring saved;
    };
    const std::vector<Typed> typedTexts = {
        {"manual line and page break as line feeds, U+0001 left out", L"a\x01" L"b\x0B" L"c\x0C" L"d", L"ab\nc\nd"},
        {"CR LF of the field is one line feed, TAB stays", L"a\r\nb\tc", L"a\nb\tc"},
        {"U+0000 and the other C0 controls left out", std::wstring(L"x\0\x08\x0E\x1F" L"y", 6), L"xy"},
        {"U+FFFE and U+FFFF left out", L"a\xFFFE" L"b\xFFFF", L"ab"},
        {"lone and reversed surrogates left out, a pair kept",
         L"a\xD800" L"b\xDC00" L"c\xDE00\xD83D" L"d\xD83D\xDE00", L"abcd\xD83D\xDE00"},
    };
    struct Place {
        const char* label;
        const wchar_t* fileName;
        const wchar_t* text;
        int32_t row;
    };
    const Place places[] = {{"xliff text", L"d.xlf", kXliff, 0},
                            {"xliff cdata", L"d.xlf", kXliff, 1},
                            {"xliff new target", L"d.xlf", kXliff, 2},
                            {"ttx", L"d.ttx", kTtx, 0}};
    for (const Place& place : places) {
        for (Encoding e : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Ansi}) {
            for (const Typed& t : typedTexts) {
                SCOPED_TRACE(std::string(place.label) + ", " + encodingName(e) + ": " + t.label);
                TempDir dir(L"docs");
                const std::wstring path = dir.file(place.fileName);
                auto document = openWritten(dir, place.fileName, encode(place.text, e));
                ASSERT_TRUE(document);
                ASSERT_EQ(setTypedTarget(*document, place.row, t.typed), TypedTargetResult::Set);
                EXPECT_EQ(targetText(*document, place.row), t.saved) << "the row shows what will be saved";
                ASSERT_TRUE(document->save());
                EXPECT_EQ(targetText(*document, place.row), t.saved);

                std::wstring written;
                ASSERT_TRUE(decode(testfiles::readText(path), e, written)) << "not valid in its own encoding";
                EXPECT_EQ(findNonXmlCharacter(written.data(), written.size()), written.size());
                document.reset();
                auto reopened = open(path);
                ASSERT_FALSE(reopened->failed());
                EXPECT_EQ(targetText(*reopened, place.row), t.saved);
            }
        }
    }
}

// The window's field and tmx_bench decide alike: a text that comes to the row's own (as it
// stands, with the field's CR LF, or once cleaned) sets nothing and the save leaves every byte,
// native code included; another text is set; an empty one clears; a locked row refuses.
TEST(DocumentTypedTarget, AnUnchangedTextEditsNothing) {
    const std::wstring text =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        L"<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"de\"><body>\r\n"
        L"<trans-unit id=\"1\"><source>The <bpt id=\"1\">&lt;b&gt;</bpt>quick<ept id=\"1\">&lt;/b&gt;</ept> fox</source>"
        L"<target>Der <bpt id=\"1\">&lt;b&gt;</bpt>flinke<ept id=\"1\">&lt;/b&gt;</ept> Fuchs</target></trans-unit>\r\n"
        L"<trans-unit id=\"2\"><source>Two lines</source><target>Zwei\nZeilen</target></trans-unit>\r\n"
        L"<trans-unit id=\"3\" translate=\"no\"><source>Brand</source><target>Brand</target></trans-unit>\r\n"
        L"</body></file></xliff>\r\n";
    struct Case {
        const char* label;
        int32_t row;
        std::wstring typed;
        TypedTargetResult result;
    };
    const std::vector<Case> cases = {
        {"the row's own text", 0, L"Der flinke Fuchs", TypedTargetResult::Unchanged},
        {"the row's own text with a control character", 0, L"Der flinke\x01 Fuchs", TypedTargetResult::Unchanged},
        {"a line break as the field holds it", 1, L"Zwei\r\nZeilen", TypedTargetResult::Unchanged},
        {"a line break as tmx_bench is given it", 1, L"Zwei\nZeilen", TypedTargetResult::Unchanged},
        {"a manual line break of a word processor", 1, L"Zwei\x0BZeilen", TypedTargetResult::Unchanged},
        {"another text", 0, L"Der schnelle Fuchs", TypedTargetResult::Set},
        {"an empty text", 0, L"", TypedTargetResult::Set},
        {"a locked row", 2, L"Marke", TypedTargetResult::Refused},
        {"a locked row, its own text", 2, L"Brand", TypedTargetResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir(L"docs");
        const std::string original = encode(text, Encoding::Utf8);
        auto document = openWritten(dir, L"d.xlf", original);
        ASSERT_TRUE(document);
        EXPECT_EQ(setTypedTarget(*document, c.row, c.typed), c.result);
        EXPECT_EQ(document->isTargetEdited(c.row), c.result == TypedTargetResult::Set);
        ASSERT_TRUE(document->save());
        if (c.result != TypedTargetResult::Set)
            EXPECT_EQ(testfiles::readText(dir.file(L"d.xlf")), original);
        else
            EXPECT_EQ(targetText(*document, c.row), c.typed);
    }
}
