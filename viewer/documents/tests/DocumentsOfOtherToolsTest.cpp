// Documents written by other tools: processing instructions of their own, XLIFF elements under a
// namespace prefix, units locked by their group. Each opens with exactly its units, each row is
// editable or not as the document says, and an edit saved changes only the bytes of its target.

#include "viewer/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doctest;
using testfiles::TempDir;

namespace {

std::wstring fixture(const wchar_t* name) {
    return std::wstring(L"" TEST_DATA_DIR) + L"/" + name;
}

struct Row {
    const wchar_t* source;
    const wchar_t* target;
    bool editable;
    // For an editable row, the text typed, and the bytes of the document that the save replaces
    // (the first place they stand) with what it writes there; nothing else may change.
    const wchar_t* typed;
    const char* before;
    const char* after;
};

struct DocumentCase {
    const wchar_t* file;
    std::vector<Row> rows;
};

const std::vector<DocumentCase>& cases() {
    static const std::vector<DocumentCase> all = {
        // Before, inside and after a unit, and inside a source's text; before the root and
        // after it.
        {L"pi-around-units.xlf",
         {{L"Open the file", L"Datei", true, L"Datei \u00F6ffnen", "<target>Datei</target>",
           "<target>Datei \xC3\xB6" "ffnen</target>"},
          {L"Close it", L"", true, L"Schlie\u00DF" L"en", "</source></trans-unit>\n  </body>",
           "</source><target>Schlie\xC3\x9F" "en</target></trans-unit>\n  </body>"}}},
        // The target written into a prefixed unit is the prefix's element.
        {L"prefix-x.xlf",
         {{L"Save", L"Speichern", true, L"Sichern", "<x:target>Speichern</x:target>", "<x:target>Sichern</x:target>"},
          {L"Print now", L"", true, L"Jetzt drucken", "</x:source></x:trans-unit>\n  </x:body>",
           "</x:source><x:target>Jetzt drucken</x:target></x:trans-unit>\n  </x:body>"}}},
        // The default namespace is another one; its elements (a "source" among them) are no units.
        {L"prefix-xlf.xlf",
         {{L"Welcome", L"", true, L"Bienvenue", "<xlf:target/>", "<xlf:target>Bienvenue</xlf:target>"},
          {L"Read more", L"", true, L"Lire la suite", "</xlf:source></xlf:trans-unit>\n  </xlf:body>",
           "</xlf:source><xlf:target>Lire la suite</xlf:target></xlf:trans-unit>\n  </xlf:body>"}}},
        // The nearest translate counts: the unit's own, else its innermost group's.
        {L"locked-groups.xlf",
         {{L"Varnel Pro", L"Varnel Pro", false},
          {L"Own yes wins", L"", true, L"Eigenes Ja", "Own yes wins</source>",
           "Own yes wins</source><target>Eigenes Ja</target>"},
          {L"Yes inside no", L"", true, L"Ja im Nein", "Yes inside no</source>",
           "Yes inside no</source><target>Ja im Nein</target>"},
          {L"Inherited no", L"", false},
          {L"Outside", L"", true, L"Drau\u00DF" L"en", "Outside</source>",
           "Outside</source><target>Drau\xC3\x9F" "en</target>"},
          {L"Own no", L"", false}}},
    };
    return all;
}

} // namespace

TEST(DocumentsOfOtherTools, EachOpensWithItsUnitsAndTheirEditability) {
    for (const DocumentCase& c : cases()) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        auto document = open(fixture(c.file));
        ASSERT_TRUE(document && !document->failed());
        ASSERT_EQ(document->rowCount(), static_cast<int32_t>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const int32_t row = static_cast<int32_t>(i);
            EXPECT_EQ(sourceText(*document, row), c.rows[i].source);
            EXPECT_EQ(targetText(*document, row), c.rows[i].target);
            EXPECT_EQ(document->isRowLocked(row), !c.rows[i].editable);
            EXPECT_EQ(document->setTarget(row, textSegment(L"x")), c.rows[i].editable);
        }
    }
}

TEST(DocumentsOfOtherTools, AnEditSavedChangesOnlyItsTargetsBytes) {
    TempDir dir(L"other-tools");
    for (const DocumentCase& c : cases()) {
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Row& r = c.rows[i];
            if (!r.editable)
                continue;
            SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)) + " row " + std::to_string(i));
            const std::string original = testfiles::readText(fixture(c.file));
            const std::wstring copy = dir.file(std::wstring(L"edit-") + c.file);
            ASSERT_TRUE(testfiles::writeText(copy, original));
            {
                auto document = open(copy);
                ASSERT_TRUE(document && !document->failed());
                ASSERT_TRUE(document->setTarget(static_cast<int32_t>(i), textSegment(r.typed)));
                ASSERT_TRUE(document->save());
                EXPECT_EQ(targetText(*document, static_cast<int32_t>(i)), r.typed);
            }
            std::string expected = original;
            const size_t at = expected.find(r.before);
            ASSERT_NE(at, std::string::npos) << r.before;
            expected.replace(at, std::string(r.before).size(), r.after);
            EXPECT_EQ(testfiles::readText(copy), expected);
            // Read again from the new bytes: the same units, the new text in this one.
            auto reread = open(copy);
            ASSERT_TRUE(reread && !reread->failed());
            ASSERT_EQ(reread->rowCount(), static_cast<int32_t>(c.rows.size()));
            for (size_t k = 0; k < c.rows.size(); ++k)
                EXPECT_EQ(targetText(*reread, static_cast<int32_t>(k)), k == i ? r.typed : c.rows[k].target);
        }
    }
}

// A document whose elements carry a prefix bound to some other namespace holds no XLIFF unit: it
// opens without rows (the viewer and the console tool say so) rather than as another's units.
TEST(DocumentsOfOtherTools, APrefixOfAnotherNamespaceIsNoXliff) {
    auto document = open(fixture(L"foreign-prefix.xlf"));
    ASSERT_TRUE(document && !document->failed());
    EXPECT_EQ(document->rowCount(), 0);
}

// XLIFF 2 is known by its root, by the namespace (default or prefixed) or by a version of 2.x,
// and refused as what it is rather than as a document without units; XLIFF 1.x roots are not
// taken for it.
TEST(DocumentsOfOtherTools, Xliff2IsKnownByItsRootAndRefused) {
    TempDir dir(L"xliff2");
    const std::string prefixed =
        "<?xml version=\"1.0\"?>\n<v2:xliff xmlns:v2=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" "
        "srcLang=\"en\" trgLang=\"de\"><v2:file id=\"f\"><v2:unit id=\"1\"><v2:segment><v2:source>Open</v2:source>"
        "</v2:segment></v2:unit></v2:file></v2:xliff>\n";
    ASSERT_TRUE(testfiles::writeText(dir.file(L"prefixed.sdlxliff"), prefixed));
    const struct {
        std::wstring path;
        bool xliff2;
    } cases[] = {
        {fixture(L"xliff2.xlf"), true},
        {fixture(L"xliff2-version.xlf"), true},
        {dir.file(L"prefixed.sdlxliff"), true},
        {fixture(L"prefix-x.xlf"), false},
        {fixture(L"prefix-xlf.xlf"), false},
        {fixture(L"foreign-prefix.xlf"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        auto document = open(c.path);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->isXliff2(), c.xliff2);
        EXPECT_EQ(document->failed(), c.xliff2);
        if (c.xliff2) {
            EXPECT_EQ(document->rowCount(), 0);
        }
    }
}
