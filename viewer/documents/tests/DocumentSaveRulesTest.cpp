/*
 * Checks the rules a save applies beyond copying bytes. An emptied target loses a done state, a
 * declared single-byte code page governs both reading and writing, translate="no" units refuse
 * edits, every placeholder gets a label to show, and real documents change only at their edited
 * targets. Each test writes fixture bytes into a TempDir and opens them. It edits rows through
 * setTarget or clearTarget, saves, and compares the file byte for byte with an expectation built
 * from the fixture by string replacement. After the save, rows must no longer count as edited.
 */
#include "viewer/documents/tests/DocumentTestSupport.h"

#include "core/tests/CodePageText.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

using namespace doctest;
using testfiles::TempDir;

namespace {

// The dynamic_cast on a reference throws std::bad_cast instead of yielding null, so a provider
// that is not a BilingualDocument fails the real-document test at once.
BilingualDocument& bilingual(TranslatableContentProvider& document) {
    return dynamic_cast<BilingualDocument&>(document);
}

// A unit whose target start tag is the case's, and one more that no edit touches.
std::wstring stateFixture(const std::wstring& targetElement) {
    // Unit 2's target has different content from every case's before-text, so the test's
    // replaceAll touches only unit 1, and the byte comparison also proves unit 2 survives
    // untouched.
    return L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
           L"<xliff version=\"1.2\"><file source-language=\"en\" target-language=\"de\"><body>\r\n"
           L"<trans-unit id=\"1\"><source>One</source>" + targetElement + L"</trans-unit>\r\n"
           L"<trans-unit id=\"2\"><source>Two</source><target state=\"translated\">Zwei</target></trans-unit>\r\n"
           L"</body></file></xliff>\r\n";
}

// An emptied target no longer claims to be done: a done state becomes "needs-translation", in
// place, whatever the encoding and however the tag is written; every other byte stays.
TEST(DocumentSaveRules, AnEmptiedTargetLosesItsDoneStateAndNothingElseChanges) {
    // Each case gives the target tag as written, the edit, and the tag expected after saving. A
    // done or review state becomes needs-translation, while new, needs-adaptation, an x- state and
    // a missing state stay. A state-qualifier is dropped with the blank before it, but line
    // breaks, quoting and blanks around '=' stay. A self-closing target becomes a start and end
    // tag pair, and retyped text keeps the state.
    const struct {
        const char* label;
        const wchar_t* before;
        const wchar_t* edit; // null: the target is emptied
        const wchar_t* after;
    } cases[] = {
        {"translated", L"<target state=\"translated\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"signed-off", L"<target state=\"signed-off\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"final", L"<target state=\"final\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"needs-review-translation", L"<target state=\"needs-review-translation\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"needs-review-l10n", L"<target state=\"needs-review-l10n\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"needs-review-adaptation", L"<target state=\"needs-review-adaptation\">Eins</target>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"other attributes, blanks around '=', single quotes",
         L"<target xml:lang=\"de\" state = 'final' state-qualifier=\"exact-match\">Eins</target>", nullptr,
         L"<target xml:lang=\"de\" state = 'needs-translation'></target>"},
        {"a qualifier before the state goes too",
         L"<target state-qualifier='leveraged-tm'\r\n  state=\"final\">Eins</target>", nullptr,
         L"<target\r\n  state=\"needs-translation\"></target>"},
        {"a state-like value in another attribute first",
         L"<target resname=\"state\" phase-name='state=\"final\"' state=\"translated\">Eins</target>", nullptr,
         L"<target resname=\"state\" phase-name='state=\"final\"' state=\"needs-translation\"></target>"},
        {"self-closing", L"<target state=\"final\"/>", nullptr,
         L"<target state=\"needs-translation\"></target>"},
        {"new stays new", L"<target state=\"new\">Eins</target>", nullptr, L"<target state=\"new\"></target>"},
        {"needs-adaptation stays", L"<target state=\"needs-adaptation\">Eins</target>", nullptr,
         L"<target state=\"needs-adaptation\"></target>"},
        {"a tool's own state stays", L"<target state=\"x-done\">Eins</target>", nullptr,
         L"<target state=\"x-done\"></target>"},
        {"no state", L"<target>Eins</target>", nullptr, L"<target></target>"},
        {"a new text keeps a done state", L"<target state=\"translated\">Eins</target>", L"Neu",
         L"<target state=\"translated\">Neu</target>"},
    };
    // Every case runs in each of these four encodings, ANSI included, so the in-place state
    // rewrite is checked in single-byte text and in two-byte text of both byte orders.
    const Encoding encodings[] = {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Ansi};
    for (const auto& c : cases) {
        for (Encoding e : encodings) {
            SCOPED_TRACE(std::string(c.label) + " / " + encodingName(e));
            const std::wstring before = stateFixture(c.before);
            std::wstring after = before;
            // The expected file is the fixture with unit 1's target tag swapped; for
            // "self-closing", "<target state="final"/>" becomes "<target
            // state="needs-translation"></target>".
            replaceAll(after, c.before, c.after);
            TempDir dir(L"states");
            auto document = openWritten(dir, L"d.xlf", encode(before, e));
            ASSERT_TRUE(document);
            // A null edit empties the target through clearTarget, as the document view does; a
            // non-null edit goes through setTarget and must keep the state.
            ASSERT_TRUE(c.edit ? document->setTarget(0, textSegment(c.edit)) : document->clearTarget(0));
            ASSERT_TRUE(document->save());
            EXPECT_EQ(testfiles::readText(dir.file(L"d.xlf")), encode(after, e));
            EXPECT_EQ(targetText(*document, 0), c.edit ? c.edit : L"");
            // A successful save leaves no row marked edited, whether it was cleared or retyped.
            EXPECT_FALSE(document->isTargetEdited(0));
        }
    }
}

// Converts bytes to UTF-16 with Windows' own tables for codePage. The first call, given no buffer,
// returns the length needed, and the second fills a string of exactly that size. This keeps the
// check apart from the document's reader.
std::wstring fromCodePage(const std::string& bytes, UINT codePage) {
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

// Character references as the characters they stand for (decimal, as the writer puts them).
std::wstring resolveReferences(std::wstring text) {
    // Each "&#" is read as decimal up to its ';' and replaced by one wchar_t of that value, so
    // "&#337;" (six characters) becomes one character of value 337. The next search starts one
    // past the replaced character, and a "&#" with no later ';' ends the scan, leaving the rest as
    // written.
    for (size_t at = text.find(L"&#"); at != std::wstring::npos; at = text.find(L"&#", at + 1)) {
        const size_t end = text.find(L';', at);
        if (end == std::wstring::npos)
            break;
        const unsigned long value = std::wcstoul(text.c_str() + at + 2, nullptr, 10);
        text.replace(at, end + 1 - at, std::wstring(1, static_cast<wchar_t>(value)));
    }
    return text;
}

// A document that declares a single-byte encoding reads and writes in that code page, not in
// the system's: a character the page lacks becomes a character reference. The saved file is
// read back through Windows' own conversion for the declared page, not through our reader.
TEST(DocumentSaveRules, ADeclaredCodePageIsReadAndWrittenAsDeclared) {
    // Each case gives the encoding name as declared (in varying case) and the Windows code page
    // matching it. It adds one source byte and the character it means in that page, plus the typed
    // target text. The last field is the target's saved bytes: the page's own byte, or a decimal
    // character reference where the page lacks the character.
    const struct {
        const char* label;
        const wchar_t* declared;
        UINT codePage;
        const char* sourceByte;  // a byte of the source in the declared page
        wchar_t sourceChar;      // what it stands for there
        const wchar_t* typed;
        const char* written;     // the target's bytes as saved
    } cases[] = {
        {"euro into latin-1", L"ISO-8859-1", 28591, "\x80", L'\u0080', L"\u20AC", "&#8364;"},
        {"o double acute into latin-1", L"iso-8859-1", 28591, "\xE9", L'\u00E9', L"\u0151", "&#337;"},
        {"arrow into latin-1", L"iso-8859-1", 28591, "\xE9", L'\u00E9', L"\u2192", "&#8594;"},
        {"euro into latin-2", L"ISO-8859-2", 28592, "\xF5", L'\u0151', L"\u20AC", "&#8364;"},
        {"o double acute into latin-2", L"ISO-8859-2", 28592, "\xF5", L'\u0151', L"\u0151", "\xF5"},
        {"arrow into latin-2", L"iso-8859-2", 28592, "\xF5", L'\u0151', L"\u2192", "&#8594;"},
        {"euro into windows-1252", L"windows-1252", 1252, "\x80", L'\u20AC', L"\u20AC", "\x80"},
        {"o double acute into windows-1252", L"windows-1252", 1252, "\x80", L'\u20AC', L"\u0151", "&#337;"},
        {"arrow into windows-1252", L"Windows-1252", 1252, "\x80", L'\u20AC', L"\u2192", "&#8594;"},
        {"euro into latin-9", L"iso-8859-15", 28605, "\xA4", L'\u20AC', L"\u20AC", "\xA4"},
        {"a mixed text into latin-2", L"iso-8859-2", 28592, "\xF5", L'\u0151', L"\u0151 \u20AC \u00E9",
         "\xF5 &#8364; \xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture is built as raw bytes, not through encode, so the source byte sits in the
        // file exactly as given and only the declaration says how to read it. The declared name
        // itself is turned into bytes by inCodePage with code page 1252.
        const std::string head = "<?xml version=\"1.0\" encoding=\"" + testfiles::inCodePage(c.declared, 1252) +
                                 "\"?>\r\n<xliff version=\"1.2\"><file><body>\r\n"
                                 "<trans-unit id=\"1\"><source>a" + std::string(c.sourceByte) +
                                 "</source><target state=\"new\">";
        const std::string tail = "</target></trans-unit>\r\n</body></file></xliff>\r\n";
        // head and tail bracket the target content, so the expected saved file is head + written +
        // tail: the state stays "new" and every other byte is kept.
        const std::string before = head + "old" + tail;
        TempDir dir(L"codepages");
        const std::wstring path = dir.file(L"d.xlf");
        auto document = openWritten(dir, L"d.xlf", before);
        ASSERT_TRUE(document);
        // The source byte must read as the declared page's character, which shows the reader
        // followed the declaration rather than the system code page.
        EXPECT_EQ(sourceText(*document, 0), std::wstring(L"a") + c.sourceChar);
        ASSERT_TRUE(document->setTarget(0, textSegment(c.typed)));
        ASSERT_TRUE(document->save());
        const std::string saved = testfiles::readText(path);
        EXPECT_EQ(saved, head + c.written + tail);
        // Read in the declared page by Windows, with the references resolved: what was typed.
        const std::wstring decoded = resolveReferences(fromCodePage(saved, c.codePage));
        // After decoding and resolving references the target must hold exactly what was typed; for
        // example "&#8594;" resolves back to the character of value 8594.
        EXPECT_NE(decoded.find(std::wstring(L"<target state=\"new\">") + c.typed + L"</target>"),
                  std::wstring::npos);
        EXPECT_NE(decoded.find(std::wstring(L"<source>a") + c.sourceChar + L"</source>"), std::wstring::npos);
        // And by the document, after the save and opened anew.
        EXPECT_EQ(targetText(*document, 0), c.typed);
        // Opened anew from disk, the reader must turn the saved bytes and references back into the
        // typed text and the same source character.
        auto reopened = open(path);
        ASSERT_TRUE(reopened && !reopened->failed());
        EXPECT_EQ(targetText(*reopened, 0), c.typed);
        EXPECT_EQ(sourceText(*reopened, 0), std::wstring(L"a") + c.sourceChar);
    }
}

// translate="no" locks a unit: it takes no edit, and a save around it leaves its bytes alone.
TEST(DocumentSaveRules, ALockedUnitTakesNoEditAndTheSaveLeavesIt) {
    // Units 1 and 2 carry translate="no", one with a target and one without; unit 3 says
    // translate="yes" outright, which must leave it editable.
    const std::wstring before =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.2\"><file><body>\r\n"
        L"<trans-unit id=\"1\" translate=\"no\"><source>Brand</source><target state=\"final\">Brand</target></trans-unit>\r\n"
        L"<trans-unit id=\"2\" translate=\"no\"><source>Code</source></trans-unit>\r\n"
        L"<trans-unit id=\"3\" translate=\"yes\"><source>Open</source><target>Auf</target></trans-unit>\r\n"
        L"</body></file></xliff>\r\n";
    TempDir dir(L"locked");
    auto document = openWritten(dir, L"d.xlf", encode(before, Encoding::Utf8));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->rowCount(), 3);
    // Rows 0 and 1 refuse both setTarget and clearTarget, so they never become edited. Row 2
    // accepts both and leaves this loop edited with an empty target.
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const bool locked = row < 2;
        EXPECT_EQ(document->isRowLocked(row), locked);
        EXPECT_EQ(document->isRowUnusable(row), locked);
        EXPECT_EQ(document->setTarget(row, textSegment(L"Neu")), !locked);
        EXPECT_EQ(document->clearTarget(row), !locked);
        EXPECT_EQ(document->isTargetEdited(row), !locked);
    }
    // Row 2 gets its final text after the clear above, so the save writes this text rather than an
    // empty target.
    ASSERT_TRUE(document->setTarget(2, textSegment(L"\u00D6ffnen")));
    ASSERT_TRUE(document->save());
    std::wstring after = before;
    replaceAll(after, L"<target>Auf</target>", L"<target>\u00D6ffnen</target>");
    // Only row 2's target content differs from the fixture; the locked units keep every byte.
    EXPECT_EQ(testfiles::readText(dir.file(L"d.xlf")), encode(after, Encoding::Utf8));
    // Still locked once read from the new bytes.
    EXPECT_TRUE(document->isRowLocked(0));
    // The lock still refuses an edit after the save.
    EXPECT_FALSE(document->setTarget(0, textSegment(L"Neu")));
}

// A placeholder is never invisible: it carries its "x", else its "id", else its own code as the
// text of its box; the text around it reads as before.
TEST(DocumentSaveRules, EveryPlaceholderHasATextToShow) {
    const std::wstring before =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.2\"><file><body>\r\n"
        L"<trans-unit id=\"1\"><source>one <ph id=\"1\">&lt;br/&gt;</ph> two <ph>{0}<![CDATA[!]]></ph> three "
        L"<ph x=\"X\" id=\"2\">c</ph> four <ph id=\"3\"/> five <ph><ph id=\"9\">inner</ph>outer</ph></source>"
        L"<target>eins <ph id=\"1\">&lt;br/&gt;</ph> zwei</target></trans-unit>\r\n"
        L"</body></file></xliff>\r\n";
    TempDir dir(L"placeholders");
    auto document = openWritten(dir, L"d.xlf", encode(before, Encoding::Utf8));
    ASSERT_TRUE(document);
    // Collects, in order, the text of each placeholder element in row 0's source or target
    // segment.
    const auto labels = [&](bool source) {
        Segment segment;
        source ? document->getSource(0, segment) : document->getTarget(0, segment);
        std::vector<std::wstring> found;
        for (const SegmentElement& element : segment) {
            if (element.kind == SegmentElementKind::Placeholder)
                found.push_back(element.text);
        }
        return found;
    };
    // Traced through the source: the first ph has an id but no x, giving "1". The second has
    // neither and shows its own content, text and CDATA joined as "{0}!". The third prefers x over
    // id. The empty fourth shows its id. The outer bare ph shows its content, so the nested ph
    // counts as text inside "innerouter" rather than as a placeholder of its own.
    EXPECT_EQ(labels(true), (std::vector<std::wstring>{L"1", L"{0}!", L"X", L"3", L"innerouter"}));
    EXPECT_EQ(labels(false), (std::vector<std::wstring>{L"1"}));
    // Plain text leaves placeholders out but keeps the blanks around them, hence doubled spaces
    // such as "one " followed by " two".
    EXPECT_EQ(sourceText(*document, 0), L"one  two  three  four  five ");
    EXPECT_EQ(targetText(*document, 0), L"eins  zwei");
}

// Real documents, every one of whose targets says "translated": some targets emptied, some
// retyped. The saved file is the original with exactly those targets changed (an emptied one
// with its state set back), byte for byte everywhere else.
TEST(DocumentSaveRules, RealDocumentsChangeOnlyTheEditedTargets) {
    // realDocuments yields the name and bytes of each corpus document; with none present the test
    // is skipped, not failed.
    const std::vector<RealDocument> documents = realDocuments();
    if (documents.empty())
        GTEST_SKIP() << "no documents at ../shared/corpus/xliff";
    for (const RealDocument& real : documents) {
        const std::wstring& name = real.name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const std::string& original = real.bytes;
        TempDir dir(L"realrules");
        auto document = openWritten(dir, name, original);
        ASSERT_TRUE(document);
        const BilingualDocument& rows = bilingual(*document);
        std::string expected;
        size_t copied = 0;
        int32_t emptied = 0;
        // Rows are taken in order and the expected file is stitched from the original. copied
        // marks where the last replaced target content ended, so each target's offsets must lie
        // after the previous one's.
        for (int32_t i = 0; i < document->rowCount(); ++i) {
            const DocumentRow* row = rows.row(i);
            // Only rows with a target that the save can place are edited, and only when the index
            // divides by 5 or 7. Qualifying rows 0, 7, 14, 21, 28 and 35 are cleared, while rows
            // 5, 10, 15, 20, 25, 30 and 40 get "edited <index>".
            if (!row->hasTarget() || document->isRowUnusable(i) || (i % 5 != 0 && i % 7 != 0))
                continue;
            const bool empty = i % 7 == 0;
            const std::string text = "edited " + std::to_string(i);
            ASSERT_TRUE(empty ? document->clearTarget(i)
                              : document->setTarget(i, textSegment(std::wstring(text.begin(), text.end()))));
            // The start tag is copied from the original between targetStart and
            // targetContentStart, so its attributes and spacing are expected unchanged.
            std::string startTag = original.substr(static_cast<size_t>(row->targetStart),
                                                   static_cast<size_t>(row->targetContentStart - row->targetStart));
            if (empty) {
                // Every corpus target says translated, so an emptied one must carry that
                // attribute. 18 is the length of state="translated", which is swapped for the
                // needs-translation form.
                const size_t at = startTag.find("state=\"translated\"");
                ASSERT_NE(at, std::string::npos);
                startTag.replace(at, 18, "state=\"needs-translation\"");
                ++emptied;
            }
            // Copies the text since the last target and this start tag, possibly rewritten, then
            // the new content for a retyped row or nothing for a cleared one. The original content
            // up to targetContentEnd is skipped.
            expected += original.substr(copied, static_cast<size_t>(row->targetStart) - copied) + startTag +
                        (empty ? std::string() : text);
            copied = static_cast<size_t>(row->targetContentEnd);
        }
        expected += original.substr(copied);
        // Each document must have at least one cleared row, so the state rule is exercised on all
        // of them.
        EXPECT_GT(emptied, 0);
        ASSERT_TRUE(document->save());
        // Comparing as a bool keeps a failure from printing both whole files.
        EXPECT_EQ(testfiles::readText(dir.file(name)) == expected, true);
        // A single file in the directory shows the save left nothing temporary behind.
        EXPECT_EQ(dir.names().size(), 1u);
    }
}

} // namespace
