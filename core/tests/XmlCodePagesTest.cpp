#include "core/tests/TestFiles.h"
#include "core/tests/XmlDeclarations.h"
#include "core/xml/XmlEncodingDetector.h"
#include "core/xml/XmlCodePages.h"
#include "core/xml/XmlFileStream.h"
#include "core/xml/XmlMemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlCodePagesTest, SingleByteEncodingNamesAndTheirCodePages) {
    const struct {
        const char* name;
        uint32_t codePage;
    } cases[] = {
        {"iso-8859-1", 28591}, {"iso-8859-2", 28592},  {"iso_8859-15", 28605}, {"iso8859-5", 28595},
        {"windows-1250", 1250}, {"windows-1252", 1252}, {"cp1251", 1251},      {"latin1", 28591},
        {"us-ascii", 20127},    {"koi8-r", 20866},
        // Not single-byte, not a number in range, or no name at all: none.
        {"utf-8", 0},           {"utf-16", 0},          {"shift_jis", 0},      {"iso-8859-16", 0},
        {"iso-8859-", 0},       {"iso-8859-1x", 0},     {"windows-1259", 0},   {"windows-00001252", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(singleByteCodePageNamed(c.name), c.codePage);
    }
}

// A stream given a code page reads the upper half of the bytes in it; without one, in the
// system's ANSI page; a code page that is not single-byte is refused and changes nothing.
TEST(XmlCodePagesTest, AFileIsReadInTheCodePageItsDeclarationNames) {
    testfiles::TempDir dir(L"codepage");
    const std::wstring path = dir.file(L"latin2.xml");
    ASSERT_TRUE(testfiles::writeText(path, "<?xml version='1.0' encoding='ISO-8859-2'?><a>\xF5\xA4</a>"));
    ASSERT_EQ(XmlFileStream::declaredCodePage(path), 28592u);
    const auto readAll = [&](uint32_t codePage) {
        XmlFileStream stream(path, 0, codePage);
        std::wstring text;
        for (uint16_t unit = stream.getChar(); unit != 0; unit = stream.getChar())
            text += static_cast<wchar_t>(unit);
        return text.substr(text.find(L"<a>") + 3, 2);
    };
    EXPECT_EQ(readAll(28592), L"\u0151\u00A4");
    wchar_t ansi[2] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xF5\xA4", 2, ansi, 2), 2);
    EXPECT_EQ(readAll(0), std::wstring(ansi, 2));

    const char bytes[] = "\xF5";
    XmlMemoryStream memory(bytes, 1, 1);
    EXPECT_FALSE(memory.useSingleByteCodePage(CP_UTF8));
    EXPECT_FALSE(memory.useSingleByteCodePage(12345));
    EXPECT_EQ(memory.getChar(), static_cast<uint16_t>(ansi[0]));
}

// The declaration's encoding is found as XML writes it, with blanks, tabs and line ends around
// '=' and between the parts; in a declaration that XML refuses it is not (the bytes decide: these,
// not UTF-8, are the ANSI page's).
TEST(XmlCodePagesTest, TheDeclaredEncodingIsFoundAsXmlWritesIt) {
    testfiles::TempDir dir(L"declared");
    const std::wstring path = dir.file(L"koi8.xml");
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("KOI8-R")) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(testfiles::writeText(path, c.declaration + "\n<r>\xF0\xD2\xC9\xD7\xC5\xD4</r>\n"));
        EXPECT_EQ(XmlFileStream::declaredCodePage(path), c.read ? 20866u : 0u);
        int32_t encoding = 0;
        int32_t bomLength = 0;
        ASSERT_TRUE(XmlFileStream::detectEncoding(path, encoding, bomLength));
        EXPECT_EQ(encoding, kXmlEncodingAnsi);
    }
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("UTF-8")) {
        SCOPED_TRACE(c.label);
        const std::string bytes = c.declaration + "\n<r/>";
        EXPECT_EQ(XmlEncodingDetector::declaredEncoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  c.read ? kXmlEncodingUtf8 : kXmlEncodingNone);
    }
}

} // namespace
