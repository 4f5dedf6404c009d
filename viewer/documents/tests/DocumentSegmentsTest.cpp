/*
 * Opens small XLIFF, SDLXLIFF and TTX documents, each written in several encodings, and checks how
 * their first row reads, whether it accepts an edit, and which bytes a save changes. Each fixture
 * puts the unit under test first as row 0, followed by a fixed unit as row 1 that no case edits.
 * The expected saved text is the fixture with one substring replaced, encoded the same way as the
 * input. For rows that refuse an edit, the file must therefore come back unchanged. A second test
 * checks how the `locked` attribute of an sdl:seg is read.
 */
#include "viewer/documents/tests/DocumentTestSupport.h"

#include "core/util/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using namespace doctest;
using testfiles::TempDir;

namespace {

// Every fixture also holds a unit that no edit touches, with native code in its tags: its bytes
// must come out of every save as they went in. The prefix "x" names XLIFF too, for the units
// written under it.
std::wstring xliffFixture(const std::wstring& unit) {
    // The unit under test comes before unit "z", so it is row 0 and "z" is row 1. "ENC" is
    // replaced by `encode` with the declared encoding's name. The CR LF line ends must also
    // survive every save byte for byte.
    return L"<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
           L"<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" "
           L"xmlns:x=\"urn:oasis:names:tc:xliff:document:1.2\" "
           L"xmlns:sdl=\"http://sdl.com/FileTypes/SdlXliff/1.0\">"
           L"<file original=\"a.txt\" source-language=\"en-US\" target-language=\"de-DE\" datatype=\"plaintext\"><body>\r\n" +
           unit +
           L"\r\n<trans-unit id=\"z\"><source>Left <bpt id=\"9\">&lt;i&gt;</bpt>alone<ept id=\"9\">&lt;/i&gt;</ept></source>"
           L"<target>Allein <bpt id=\"9\">&lt;i&gt;</bpt>gelassen<ept id=\"9\">&lt;/i&gt;</ept></target></trans-unit>\r\n"
           L"</body></file></xliff>\r\n";
}

// This is the TTX counterpart of `xliffFixture`. The UserSettings languages match the Tuv Lang
// attributes. The unit under test is the first Tu inside Raw, and the fixed Tu with native code in
// its ut comes second.
std::wstring ttxFixture(const std::wstring& unit) {
    return L"<?xml version=\"1.0\" encoding=\"ENC\"?><TRADOStag Version=\"2.0\"><FrontMatter>"
           L"<UserSettings SourceLanguage=\"EN-US\" TargetLanguage=\"DE-DE\"/></FrontMatter><Body><Raw>\r\n" +
           unit +
           L"\r\n<Tu><Tuv Lang=\"EN-US\">Left <ut Type=\"start\">&lt;i&gt;</ut>alone</Tuv>"
           L"<Tuv Lang=\"DE-DE\">Allein <ut Type=\"start\">&lt;i&gt;</ut>gelassen</Tuv></Tu>\r\n"
           L"</Raw></Body></TRADOStag>\r\n";
}

// The texts of a segment's tags and placeholders, joined by "|".
std::wstring tagTexts(const Segment& segment) {
    // The loop walks the elements in segment order, so tags are listed left to right. For example,
    // the case with g around mrk yields "g|mrk|x|mrk|g". The separator goes only between items, so
    // a segment without tags gives "", which is what most source columns expect.
    std::wstring texts;
    for (const SegmentElement& element : segment) {
        // Plain text elements are skipped. The cases expect a ph to show its id, such as "2", or
        // "ph" when it has neither id nor content.
        if (element.isTag() || element.kind == SegmentElementKind::Placeholder)
            texts += (texts.empty() ? L"" : L"|") + element.text;
    }
    return texts;
}

// Turns a refusal into its name, so a failed comparison prints readable names on both sides.
const wchar_t* refusalName(RowRefusal refusal) {
    switch (refusal) {
    case RowRefusal::None: return L"None";
    case RowRefusal::NoRow: return L"NoRow";
    case RowRefusal::Locked: return L"Locked";
    case RowRefusal::SegmentLocked: return L"SegmentLocked";
    case RowRefusal::SeveralSegments: return L"SeveralSegments";
    case RowRefusal::NoSource: return L"NoSource";
    case RowRefusal::Unusable: return L"Unusable";
    }
    // Reached only for a value outside the listed enumerators, so every path still returns a
    // string.
    return L"?";
}

// Small documents to their first row: how it reads (one text per side, native code left out,
// tags and placeholders by their labels), whether it takes an edit and why not, and for the
// rows that take one, the bytes the save changes, in every encoding. A unit split into segments
// keeps its markers: one segment takes the text inside its marker; several segments, or a
// locked one, take no edit at all.
TEST(DocumentSegments, RowsReadAndTakeEditsAsTheirSegmentsAndCodeAllow) {
    // One entry per case. `refusal` is what `rowRefusal(0)` must return, `source` and `target` are
    // the plain texts, and `sourceTags` and `targetTags` are what `tagTexts` gives for each side.
    const struct {
        const char* label;
        bool ttx;
        const wchar_t* unit;
        RowRefusal refusal;
        const wchar_t* source;
        const wchar_t* target;
        const wchar_t* sourceTags;
        const wchar_t* targetTags;
        const wchar_t* edit; // null: no edit; empty: the target is emptied
        // `before` is a substring of the fixture, and `after` replaces it to build the expected
        // saved text. Both are empty when `edit` is null.
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {"one segment: the text goes inside the marker, whose attributes stay as written", false,
         L"<trans-unit id=\"1\"><source>Hello world.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Hello world.</mrk></seg-source>"
         L"<target><mrk mid=\"1\"  mtype='seg'>Hallo Welt.</mrk></target>"
         L"<sdl:seg-defs><sdl:seg id=\"1\" conf=\"Translated\" origin=\"tm\"/></sdl:seg-defs></trans-unit>",
         RowRefusal::None, L"Hello world.", L"Hallo Welt.", L"", L"mrk|mrk", L"Neu & <gut>",
         L"<mrk mid=\"1\"  mtype='seg'>Hallo Welt.</mrk>", L"<mrk mid=\"1\"  mtype='seg'>Neu &amp; &lt;gut&gt;</mrk>"},
        {"one segment, no target: a new target with one marker of the source segment's mid", false,
         L"<trans-unit id=\"2\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"s&amp;7\">Open</mrk></seg-source></trans-unit>",
         RowRefusal::None, L"Open", L"", L"", L"", L"Offen", L"</seg-source></trans-unit>",
         L"</seg-source><target><mrk mtype=\"seg\" mid=\"s&amp;7\">Offen</mrk></target></trans-unit>"},
        {"one segment, an empty target without a marker gets one", false,
         L"<trans-unit id=\"3\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"4\">Open</mrk></seg-source><target/></trans-unit>",
         RowRefusal::None, L"Open", L"", L"", L"", L"Offen", L"<target/>",
         L"<target><mrk mtype=\"seg\" mid=\"4\">Offen</mrk></target>"},
        {"one segment, an empty marker is opened", false,
         L"<trans-unit id=\"4\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
         L"<target><mrk mtype=\"seg\" mid=\"1\"/></target></trans-unit>",
         RowRefusal::None, L"Open", L"", L"", L"mrk", L"Offen", L"<mrk mtype=\"seg\" mid=\"1\"/>",
         L"<mrk mtype=\"seg\" mid=\"1\">Offen</mrk>"},
        {"one segment inside a tag: the tags around the marker stay, those inside go", false,
         L"<trans-unit id=\"5\"><source>Hello world</source><seg-source><g id=\"5\"><mrk mtype=\"seg\" mid=\"1\">Hello world</mrk></g></seg-source>"
         L"<target><g id=\"5\"><mrk mtype=\"seg\" mid=\"1\">Hallo <x id=\"6\"/>Welt</mrk></g></target></trans-unit>",
         RowRefusal::None, L"Hello world", L"Hallo Welt", L"", L"g|mrk|x|mrk|g", L"Neu",
         L"<mrk mtype=\"seg\" mid=\"1\">Hallo <x id=\"6\"/>Welt</mrk>", L"<mrk mtype=\"seg\" mid=\"1\">Neu</mrk>"},
        {"one segment emptied: a done state goes with its qualifier, the marker stays", false,
         L"<trans-unit id=\"6\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
         L"<target state-qualifier=\"exact-match\" xml:lang=\"de-DE\" state=\"translated\"><mrk mtype=\"seg\" mid=\"1\">Offen</mrk></target></trans-unit>",
         RowRefusal::None, L"Open", L"Offen", L"", L"mrk|mrk", L"",
         L"<target state-qualifier=\"exact-match\" xml:lang=\"de-DE\" state=\"translated\"><mrk mtype=\"seg\" mid=\"1\">Offen</mrk>",
         L"<target xml:lang=\"de-DE\" state=\"needs-translation\"><mrk mtype=\"seg\" mid=\"1\"></mrk>"},
        {"two segments read as one text and take no edit", false,
         L"<trans-unit id=\"7\"><source>One. Two.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">One.</mrk> "
         L"<mrk mtype=\"seg\" mid=\"2\">Two.</mrk></seg-source><target><mrk mtype=\"seg\" mid=\"1\">Eins.</mrk> "
         L"<mrk mtype=\"seg\" mid=\"2\">Zwei.</mrk></target></trans-unit>",
         RowRefusal::SeveralSegments, L"One. Two.", L"Eins. Zwei.", L"", L"mrk|mrk|mrk|mrk", nullptr, L"", L""},
        {"two segments, the second not translated yet", false,
         L"<trans-unit id=\"8\"><source>One. Two.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">One.</mrk> "
         L"<mrk mtype=\"seg\" mid=\"2\">Two.</mrk></seg-source><target><mrk mtype=\"seg\" mid=\"1\">Eins.</mrk></target></trans-unit>",
         RowRefusal::SeveralSegments, L"One. Two.", L"Eins.", L"", L"mrk|mrk", nullptr, L"", L""},
        {"a locked segment", false,
         L"<trans-unit id=\"9\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
         L"<target><mrk mtype=\"seg\" mid=\"1\">Offen</mrk></target>"
         L"<sdl:seg-defs><sdl:seg id=\"1\" locked=\"true\" conf=\"ApprovedSignOff\"/></sdl:seg-defs></trans-unit>",
         RowRefusal::SegmentLocked, L"Open", L"Offen", L"", L"mrk|mrk", nullptr, L"", L""},
        {"prefixed: a new marker in the target takes the target's prefix", false,
         L"<x:trans-unit id=\"p1\"><x:source>Open</x:source><x:seg-source><x:mrk mtype=\"seg\" mid=\"1\">Open</x:mrk></x:seg-source>"
         L"<x:target>Auf</x:target></x:trans-unit>",
         RowRefusal::None, L"Open", L"Auf", L"", L"", L"Offen", L"<x:target>Auf</x:target>",
         L"<x:target><x:mrk mtype=\"seg\" mid=\"1\">Offen</x:mrk></x:target>"},
        {"prefixed, no target: the new target and its marker take the unit's prefix", false,
         L"<x:trans-unit id=\"p2\"><x:source>Close</x:source><x:seg-source><x:mrk mtype=\"seg\" mid=\"2\">Close</x:mrk></x:seg-source></x:trans-unit>",
         RowRefusal::None, L"Close", L"", L"", L"", L"Zu", L"</x:seg-source></x:trans-unit>",
         L"</x:seg-source><x:target><x:mrk mtype=\"seg\" mid=\"2\">Zu</x:mrk></x:target></x:trans-unit>"},
        {"prefixed, an empty marker is opened and closed by its own name", false,
         L"<x:trans-unit id=\"p3\"><x:source>Save</x:source><x:seg-source><x:mrk mtype=\"seg\" mid=\"1\">Save</x:mrk></x:seg-source>"
         L"<x:target><x:mrk mtype=\"seg\" mid=\"1\"/></x:target></x:trans-unit>",
         RowRefusal::None, L"Save", L"", L"", L"mrk", L"Sichern", L"<x:target><x:mrk mtype=\"seg\" mid=\"1\"/>",
         L"<x:target><x:mrk mtype=\"seg\" mid=\"1\">Sichern</x:mrk>"},
        {"prefixed marker with text: only its content changes", false,
         L"<x:trans-unit id=\"p4\"><x:source>Print</x:source><x:seg-source><x:mrk mtype=\"seg\" mid=\"1\">Print</x:mrk></x:seg-source>"
         L"<x:target><x:mrk mtype=\"seg\" mid=\"1\">Druck</x:mrk></x:target></x:trans-unit>",
         RowRefusal::None, L"Print", L"Druck", L"", L"mrk|mrk", L"Drucken", L"<x:mrk mtype=\"seg\" mid=\"1\">Druck</x:mrk></x:target>",
         L"<x:mrk mtype=\"seg\" mid=\"1\">Drucken</x:mrk></x:target>"},
        {"text after the target's only marker: counts as segmented, takes no edit", false,
         L"<trans-unit id=\"o1\"><source>Open file.</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open file.</mrk></seg-source>"
         L"<target><mrk mtype=\"seg\" mid=\"1\">Datei \u00F6ffnen.</mrk> stray outside</target></trans-unit>",
         RowRefusal::SeveralSegments, L"Open file.", L"Datei \u00F6ffnen. stray outside", L"", L"mrk|mrk", nullptr, L"", L""},
        {"CDATA before the target's marker, inside a tag around it: segmented", false,
         L"<trans-unit id=\"o2\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
         L"<target><g id=\"1\"><![CDATA[Vorher ]]><mrk mtype=\"seg\" mid=\"1\">Offen</mrk></g></target></trans-unit>",
         RowRefusal::SeveralSegments, L"Open", L"Vorher Offen", L"", L"g|mrk|mrk|g", nullptr, L"", L""},
        {"text beside the seg-source's only marker: segmented", false,
         L"<trans-unit id=\"o3\"><source>Note: Open</source><seg-source>Note: <mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
         L"<target><mrk mtype=\"seg\" mid=\"1\">Offen</mrk></target></trans-unit>",
         RowRefusal::SeveralSegments, L"Note: Open", L"Offen", L"", L"mrk|mrk", nullptr, L"", L""},
        {"layout blanks and code outside the markers leave one segment; the layout stays", false,
         L"<trans-unit id=\"o4\"><source>Open</source><seg-source>\n  <bpt id=\"1\">&lt;b&gt;</bpt><mrk mtype=\"seg\" mid=\"1\">Open</mrk>"
         L"<ept id=\"1\">&lt;/b&gt;</ept>\t\n</seg-source>"
         L"<target>\n  <bpt id=\"1\">&lt;b&gt;</bpt><mrk mtype=\"seg\" mid=\"1\">Offen</mrk><ept id=\"1\">&lt;/b&gt;</ept>\t\n</target></trans-unit>",
         RowRefusal::None, L"Open", L"\n  Offen\t\n", L"", L"bpt|mrk|mrk|ept", L"Neu",
         L"<mrk mtype=\"seg\" mid=\"1\">Offen</mrk>", L"<mrk mtype=\"seg\" mid=\"1\">Neu</mrk>"},
        {"a unit marked translate=\"no\"", false,
         L"<trans-unit id=\"10\" translate=\"no\"><source>Open</source><target>Offen</target></trans-unit>",
         RowRefusal::Locked, L"Open", L"Offen", L"", L"", nullptr, L"", L""},
        {"code in source and target is no text; an edit is written without the tags", false,
         L"<trans-unit id=\"11\"><source>The <bpt id=\"1\">&lt;b&gt;</bpt>quick<ept id=\"1\">&lt;/b&gt;</ept> fox"
         L"<ph id=\"2\">&lt;br/&gt;</ph>.<it id=\"3\" pos=\"open\">&lt;i&gt;<sub>x</sub></it></source>"
         L"<target>Der <bpt id=\"1\">&lt;b&gt;</bpt>flinke<ept id=\"1\">&lt;/b&gt;</ept> Fuchs<ut>{\\b}</ut>.</target></trans-unit>",
         RowRefusal::None, L"The quick fox.", L"Der flinke Fuchs.", L"bpt|ept|2|it", L"bpt|ept|ut", L"Der Fuchs",
         L"<target>Der <bpt id=\"1\">&lt;b&gt;</bpt>flinke<ept id=\"1\">&lt;/b&gt;</ept> Fuchs<ut>{\\b}</ut>.</target>",
         L"<target>Der Fuchs</target>"},
        {"a ph with neither id nor content shows as ph", false,
         L"<trans-unit id=\"12\"><source>A<ph/>B<ph></ph>C<ph x=\"7\"/></source><target>A<ph/>B</target></trans-unit>",
         RowRefusal::None, L"ABC", L"AB", L"ph|ph|7", L"ph", L"AB", L"<target>A<ph/>B</target>", L"<target>AB</target>"},
        {"TTX: the code of ut is no text; an edit is written without it", true,
         L"<Tu><Tuv Lang=\"EN-US\">Click <ut Type=\"start\" DisplayText=\"b\">&lt;b&gt;</ut>Print<ut Type=\"end\">&lt;/b&gt;</ut> now.</Tuv>"
         L"<Tuv Lang=\"DE-DE\">Klicken Sie <ut Type=\"start\">&lt;b&gt;</ut>Drucken<ut Type=\"end\">&lt;/b&gt;</ut>.</Tuv></Tu>",
         RowRefusal::None, L"Click Print now.", L"Klicken Sie Drucken.", L"ut|ut", L"ut|ut", L"Drucken",
         L">Klicken Sie <ut Type=\"start\">&lt;b&gt;</ut>Drucken<ut Type=\"end\">&lt;/b&gt;</ut>.</Tuv>", L">Drucken</Tuv>"},
    };
    // Each case runs in UTF-8, UTF-16 in both byte orders, and the ANSI code page. None of the
    // case texts holds a character outside windows-1252.
    const Encoding encodings[] = {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Ansi};
    for (const auto& c : cases) {
        // The wide text is built once per case. It is then encoded per encoding, both for the file
        // that is written and for the expected bytes after the save.
        const std::wstring before = c.ttx ? ttxFixture(c.unit) : xliffFixture(c.unit);
        for (Encoding e : encodings) {
            SCOPED_TRACE(std::string(c.label) + " / " + encodingName(e));
            // A fresh temporary folder for each pass means no file saved in an earlier encoding
            // can be read back.
            TempDir dir(L"segments");
            const std::wstring name = c.ttx ? L"d.ttx" : L"d.sdlxliff";
            auto document = openWritten(dir, name, encode(before, e));
            ASSERT_TRUE(document);
            // There must be exactly two rows: the unit under test and unit "z". A unit split into
            // extra rows, or a lost row, fails here before any row is indexed.
            ASSERT_EQ(document->rowCount(), 2);
            Segment source;
            Segment target;
            document->getSource(0, source);
            document->getTarget(0, target);
            EXPECT_EQ(plain(source), c.source);
            EXPECT_EQ(plain(target), c.target);
            EXPECT_EQ(tagTexts(source), c.sourceTags);
            EXPECT_EQ(tagTexts(target), c.targetTags);
            // Refusals are compared by name, so a mismatch shows both names.
            EXPECT_EQ(refusalName(document->rowRefusal(0)), std::wstring(refusalName(c.refusal)));
            // Every refusal other than None must also make the row unusable, and None must leave
            // it usable.
            EXPECT_EQ(document->isRowUnusable(0), c.refusal != RowRefusal::None);
            // Checked on every case: reading or refusing row 0 must not disturb the fixed unit.
            EXPECT_EQ(targetText(*document, 1), L"Allein gelassen");
            EXPECT_EQ(document->rowRefusal(1), RowRefusal::None);

            // For refused rows `after` stays equal to `before`, so the save below must write the
            // document exactly as it was read.
            std::wstring after = before;
            if (c.edit == nullptr) {
                // A refused row must turn down both kinds of edit: setting a new text and
                // clearing.
                EXPECT_FALSE(document->setTarget(0, textSegment(L"Neu")));
                EXPECT_FALSE(document->clearTarget(0));
            } else {
                // An empty edit clears the target rather than setting an empty segment. For
                // example, the "one segment emptied" case expects the state to become
                // needs-translation and state-qualifier to be dropped, while the marker stays.
                ASSERT_TRUE(*c.edit ? document->setTarget(0, textSegment(c.edit)) : document->clearTarget(0));
                // Without this check, a `before` that does not occur would make `replaceAll`
                // change nothing, and the expectation would silently demand the unedited file.
                ASSERT_NE(before.find(c.before), std::wstring::npos);
                // Every occurrence of `before` is replaced, so each `before` is written to match
                // only the edited spot.
                replaceAll(after, c.before, c.after);
            }
            // The save runs even when nothing was edited, so refused rows also get a byte-for-byte
            // round trip.
            ASSERT_TRUE(document->save());
            // The comparison covers the whole file in its encoding, including the byte-order mark
            // and the declared encoding name. For example, UTF-16 LE must start with FF FE and
            // declare "utf-16".
            EXPECT_EQ(testfiles::readText(dir.file(name)), encode(after, e));
            if (c.edit != nullptr) {
                // Layout around the marker stays as it was.
                EXPECT_EQ(trim(targetText(*document, 0)), c.edit);
                // After an accepted edit, the row must still take further edits.
                EXPECT_EQ(document->rowRefusal(0), RowRefusal::None);
            }
        }
    }
}

// An SDLXLIFF segment's "locked" is a boolean as XML Schema writes it: "true" and "1", in any case
// and with blanks around, lock the row alike; "false" and "0" leave it to edit.
TEST(DocumentSegments, ASegmentIsLockedByTrueOrOneInAnyCase) {
    // `value` is written verbatim into the `locked` attribute, and `locked` says whether the row
    // must then refuse with SegmentLocked.
    const struct {
        const wchar_t* value;
        bool locked;
    } cases[] = {
        {L"true", true}, {L"TRUE", true}, {L"True", true}, {L"1", true}, {L" 1 ", true},
        {L"0", false}, {L"false", false}, {L"FALSE", false}, {L"yes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
        TempDir dir(L"locked");
        // One segment with a target and an sdl:seg that carries only `locked`. This leaves that
        // attribute as the only possible reason for a refusal.
        const std::wstring unit =
            std::wstring(L"<trans-unit id=\"1\"><source>Open</source><seg-source><mrk mtype=\"seg\" mid=\"1\">Open</mrk></seg-source>"
                         L"<target><mrk mtype=\"seg\" mid=\"1\">Offen</mrk></target><sdl:seg-defs><sdl:seg id=\"1\" locked=\"") +
            c.value + L"\"/></sdl:seg-defs></trans-unit>";
        // Only UTF-8 is used here.
        auto document = openWritten(dir, L"d.sdlxliff", encode(xliffFixture(unit), Encoding::Utf8));
        ASSERT_TRUE(document);
        EXPECT_EQ(refusalName(document->rowRefusal(0)),
                  std::wstring(refusalName(c.locked ? RowRefusal::SegmentLocked : RowRefusal::None)));
        // Setting a target must agree with the refusal: it succeeds exactly when the segment is
        // not locked.
        EXPECT_EQ(document->setTarget(0, textSegment(L"Neu")), !c.locked);
    }
}

} // namespace
