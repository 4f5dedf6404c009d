// Documents without a byte-order mark and without a declared encoding: UTF-8 when every byte of
// them is UTF-8 (plain ASCII included), wherever the first byte outside ASCII stands; the
// system's code page only when some byte cannot be UTF-8. An edit saved into one keeps that
// encoding and every byte outside the edited target, and a UTF-8 one stays well-formed for a
// reader that is not ours.

#include "core/tests/TestFiles.h"
#include "core/util/Utf8.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentRenderer.h"
#include "viewer/documents/BilingualDocument.h"
#include "viewer/documents/DocumentFactory.h"
#include "viewer/tests/DocumentViewTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring targetOf(TranslatableContentProvider& document, int32_t row) {
    Segment segment;
    document.getTarget(row, segment);
    return renderSegmentText(segment, false, false);
}

std::string xliff(const std::string& padding, const std::string& secondSource) {
    return "<xliff version=\"1.2\">\n<file original=\"t\" source-language=\"en\" target-language=\"fr\" "
           "datatype=\"plaintext\">\n<body>\n" + padding +
           "<trans-unit id=\"1\"><source>Open the file</source><target>Ouvrir</target></trans-unit>\n"
           "<trans-unit id=\"2\"><source>" + secondSource + "</source><target>Fermer</target></trans-unit>\n"
           "</body>\n</file>\n</xliff>\n";
}

std::string utf16leWithoutMark(const std::string& ascii) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string ansi(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The offset of the start of the target element (in 8-bit text) that holds the offset, or npos.
size_t targetAround(const std::string& bytes, size_t offset) {
    const size_t start = bytes.rfind("<target", offset);
    if (start == std::string::npos)
        return start;
    const size_t end = bytes.find("</target>", start);
    return end != std::string::npos && offset <= end + 9 ? start : std::string::npos;
}

} // namespace

// What a reader that is not ours must say of the saved file: nothing asked (XML read without a
// declaration is UTF-8, so it would refuse the others), the same as of the original (one shared
// input holds "--" inside a comment, which strict readers refuse), or that it is well-formed.
enum class Outside { NotAsked, AsTheOriginal, WellFormed };

TEST(DocumentUndeclaredEncoding, AnEditSavedKeepsTheEncodingAndEveryOtherByte) {
    const std::wstring typed = L"Caf\u00E9 d\u00E9j\u00E0 vu";
    const std::string comment = "<!-- " + std::string(70000, 'p') + " -->\n";
    struct Case {
        const char* label;
        std::string bytes;    // empty: the shared input is absent
        int32_t encoding;
        std::string written;  // the typed text as the save must write it ("" for UTF-16)
        Outside outside;
    };
    const std::wstring shared = testfiles::sharedPath(L"fuzz-found/encoding/");
    const Case cases[] = {
        {"plain ASCII", xliff("", "Close"), 3, toUtf8(typed), Outside::WellFormed},
        {"UTF-8 after 64 KB of ASCII (shared)", testfiles::readText(shared + L"ascii-64k-then-utf8-nodecl.xlf"), 3,
         toUtf8(typed), Outside::AsTheOriginal},
        {"a UTF-8 sequence across byte 65,536 (shared)",
         testfiles::readText(shared + L"utf8-sequence-across-64k-nodecl.xlf"), 3, toUtf8(typed), Outside::AsTheOriginal},
        {"UTF-8 after 64 KB of ASCII", xliff(comment, "Close the caf\xC3\xA9"), 3, toUtf8(typed), Outside::WellFormed},
        {"a code-page byte after 64 KB of ASCII", xliff(comment, "Close the caf\xE9"), 1, ansi(typed),
         Outside::NotAsked},
        {"UTF-16LE without a byte-order mark", utf16leWithoutMark(xliff("", "Close")), 2, "", Outside::NotAsked},
    };
    documenttest::WorkFolder folder(L"undeclared-encoding");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.bytes.empty()) {
            std::printf("SKIPPED %s: no ../shared/fuzz-found/encoding\n", c.label);
            continue;
        }
        const std::wstring path = folder.file(L"doc.xlf");
        ASSERT_TRUE(testfiles::writeText(path, c.bytes));
        auto document = openTranslatableDocument(path);
        ASSERT_TRUE(document && !document->failed());
        EXPECT_EQ(dynamic_cast<BilingualDocument&>(*document).encoding(), c.encoding);
        const int32_t rows = document->rowCount();
        ASSERT_GE(rows, 2);
        std::vector<std::wstring> before;
        for (int32_t row = 0; row < rows; ++row)
            before.push_back(targetOf(*document, row));

        const int32_t edited = 1;
        Segment target;
        appendSegmentText(target, typed);
        ASSERT_TRUE(document->setTarget(edited, target));
        ASSERT_TRUE(document->save());
        document.reset();

        // Only bytes inside one target element changed.
        const std::string saved = testfiles::readText(path);
        size_t prefix = 0;
        while (prefix < saved.size() && prefix < c.bytes.size() && saved[prefix] == c.bytes[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < saved.size() - prefix && suffix < c.bytes.size() - prefix &&
               saved[saved.size() - 1 - suffix] == c.bytes[c.bytes.size() - 1 - suffix])
            ++suffix;
        if (c.encoding != 2) {
            const size_t start = targetAround(c.bytes, prefix);
            EXPECT_NE(start, std::string::npos) << "the first changed byte, " << prefix << ", lies outside a target";
            EXPECT_EQ(targetAround(c.bytes, c.bytes.size() - suffix), start) << "the change runs past the target";
            const std::string written = saved.substr(prefix, saved.size() - suffix - prefix);
            EXPECT_NE(saved.find(c.written), std::string::npos) << written;
        } else {
            // Two bytes a unit: the change lies within the second target's units.
            EXPECT_GT(prefix, c.bytes.find(utf16leWithoutMark("<target>Fermer")));
            EXPECT_GE(c.bytes.size() - suffix, c.bytes.find(utf16leWithoutMark("Fermer</target>")));
        }

        auto reread = openTranslatableDocument(path);
        ASSERT_TRUE(reread && !reread->failed());
        EXPECT_EQ(dynamic_cast<BilingualDocument&>(*reread).encoding(), c.encoding);
        ASSERT_EQ(reread->rowCount(), rows);
        for (int32_t row = 0; row < rows; ++row)
            EXPECT_EQ(targetOf(*reread, row), row == edited ? typed : before[row]) << "row " << row;
        reread.reset();

        if (c.outside != Outside::NotAsked) {
            ASSERT_TRUE(testfiles::writeText(folder.file(L"original.xlf"), c.bytes));
            const std::string original = documenttest::checkWithSystemParser(folder, "original.xlf");
            const std::string parsed = documenttest::checkWithSystemParser(folder, "doc.xlf");
            EXPECT_EQ(parsed, original);
            if (c.outside == Outside::WellFormed) {
                EXPECT_TRUE(parsed == "parsed" || parsed == "skipped") << parsed;
            }
        }
    }
}
