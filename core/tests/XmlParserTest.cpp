/*
 * Table-driven tests of the XML parser. Each case passes a wide string to parseText, which joins
 * the callbacks it saw into one " | " separated line. That line and the error code are then
 * compared with the expected ones. An event line reads "start name {attributes}", "text [..]",
 * "end", "pi", "comment", "cdata" or "doctype", and ends in "done" or "error". The cases expect
 * attributes sorted by name. Some tests build an XmlMemoryStream over UTF-8 bytes and drive
 * RecordingParser directly, so they can check error codes and error positions. The last test
 * checks the table of error texts.
 */
#include "core/tests/XmlDeclarations.h"
#include "core/tests/XmlTestSupport.h"

#include "core/xml/XmlMemoryStream.h"
#include "core/xml/XmlParser.h"

#include <gtest/gtest.h>

#include <string>

using xmltest::parseText;
using xmltest::RecordingParser;

namespace {

// One case: the input, the event line expected from it, and the error code expected, which is 0
// when the parse succeeds.
struct ParseCase {
    const wchar_t* input;
    const wchar_t* events;
    int32_t errorCode;
};

// Each input is printed on failure, so a failing row of a table can be found. With withPositions,
// markup events also carry "@offset+length #..." figures.
void checkCases(const ParseCase* cases, size_t count, bool withPositions = false) {
    for (size_t i = 0; i < count; ++i) {
        // Seeded with -1 rather than 0, so a parseText that never writes the code fails against an
        // expected 0.
        int32_t errorCode = -1;
        EXPECT_EQ(parseText(cases[i].input, withPositions, &errorCode), cases[i].events)
            << "input: " << testing::PrintToString(std::wstring(cases[i].input));
        EXPECT_EQ(errorCode, cases[i].errorCode)
            << "input: " << testing::PrintToString(std::wstring(cases[i].input));
    }
}

} // namespace

// A repeated attribute keeps its last value, and the set comes sorted: "b=1 b=2 a=0" gives
// {a=0,b=2}. A mismatched end tag such as "</b>" is reported as written, with no error. "\r\n" in
// text arrives as "\n". "b=>" gives an empty value. A root that never closes still ends in "done".
TEST(XmlParserTest, ElementsAttributesAndText) {
    static const ParseCase cases[] = {
        {L"<a b='1' c=2>", L"start a {b=1,c=2} | done", 0},
        {L"<a b = 'x'>", L"start a {b=x} | done", 0},
        {L"<a b=1 b=2 a=0>", L"start a {a=0,b=2} | done", 0},
        {L"<a b=x/>", L"start a {b=x} empty | end a empty | done", 0},
        {L"<a b='x y' c=\"p>q/r\">", L"start a {b=x y,c=p>q/r} | done", 0},
        {L"<a b=''>", L"start a {b=} | done", 0},
        {L"<tu-1.x:y z='1'></tu-1.x:y >", L"start tu-1.x:y {z=1} | end tu-1.x:y | done", 0},
        {L"<r>/path</r>", L"start r {} | text [/path] | end r | done", 0},
        {L"<a></b>", L"start a {} | end b | done", 0},
        {L"<r>\r\n <x/>\t</r>", L"start r {} | text [\n ] | start x {} empty | end x empty | "
                                 L"text [\t] | end r | done", 0},
        {L"<a\tb\n=\r'1'\n>", L"start a {b=1} | done", 0},
        {L"<a b=>", L"start a {b=} | done", 0},
    };
    // sizeof cases / sizeof cases[0] is the number of rows in the static array.
    checkCases(cases, sizeof cases / sizeof cases[0]);
}

// Quotes around character data are content, and quotes that references produce are never
// taken for the quotes of a value.
TEST(XmlParserTest, QuotesAreStrippedOnlyFromLiteralValues) {
    // Quotes are removed only when they wrap a literal value. "b='x'y" keeps both quotes, because
    // the value does not end at the closing one. Quotes that come from &quot; or &apos; always
    // stay in the value.
    static const ParseCase cases[] = {
        {L"<seg>\"Hello\"</seg>", L"start seg {} | text [\"Hello\"] | end seg | done", 0},
        {L"<seg>'Hi'</seg>", L"start seg {} | text ['Hi'] | end seg | done", 0},
        {L"<seg>&quot;x&quot;</seg>", L"start seg {} | text [\"x\"] | end seg | done", 0},
        {L"<seg>\"</seg>", L"start seg {} | text [\"] | end seg | done", 0},
        {L"<a b=&quot;x&quot;>", L"start a {b=\"x\"} | done", 0},
        {L"<a b=\"&quot;x&quot;\">", L"start a {b=\"x\"} | done", 0},
        {L"<a b='x'&apos;>", L"start a {b='x''} | done", 0},
        {L"<a b='x'y>", L"start a {b='x'y} | done", 0},
        {L"<a b='it\"s'>", L"start a {b=it\"s} | done", 0},
        {L"<a b=x\"y\">", L"start a {b=x\"y\"} | done", 0},
        {L"<?xml version=\"1.0\" encoding='UTF-8'?><r/>",
         L"pi xml {encoding=UTF-8,version=1.0} | start r {} empty | end r empty | done", 0},
    };
    checkCases(cases, sizeof cases / sizeof cases[0]);
}

// Error code 3 is "Invalid format", going by the table in ErrorTexts. An unquoted value must touch
// '=': "version=1.0" reads, "version= 1.0" fails. "<?XML" is reported as "xml". "<?xml?>" with no
// pseudo-attributes fails. Other targets keep their text in brackets. For "? >" the instruction is
// reported first and the error follows. Comments keep "--" and markup characters inside them. The
// CDATA keyword may be lower case. "<!DOCTYPE>" yields no event of its own.
TEST(XmlParserTest, DeclarationsCommentsCdataAndDoctype) {
    static const ParseCase cases[] = {
        {L"<?xml version='1.0'?>\n<r/>",
         L"pi xml {version=1.0} | text [\n] | start r {} empty | end r empty | done", 0},
        {L"<?XML version='1.0'?>", L"pi xml {version=1.0} | done", 0},
        {L"<?xml-stylesheet href='s.css' type=\"text/css\"?>",
         L"pi xml-stylesheet {href=s.css,type=text/css} | done", 0},
        {L"<?xml version = '1.0'?>", L"pi xml {version=1.0} | done", 0},
        {L"<?xml version= '1.0'?>", L"pi xml {version=1.0} | done", 0},
        {L"<?xml version=1.0?>", L"pi xml {version=1.0} | done", 0},
        {L"<?xml version= 1.0?>", L"error", 3},
        {L"<?xml version = ?>", L"error", 3},
        {L"<?xml?>", L"error", 3},
        {L"<?php x?>", L"pi php {} [x] | done", 0},
        {L"<?xml version='1.0'? >", L"pi xml {version=1.0} | error", 3},
        {L"<!--abc-->", L"comment [abc] | done", 0},
        {L"<!---->", L"comment [] | done", 0},
        {L"<!-- a -- b <x> & 'q' -->", L"comment [ a -- b <x> & 'q' ] | done", 0},
        {L"<!--->-->", L"comment [->] | done", 0},
        {L"<![CDATA[a&b]]>", L"cdata [a&b] | done", 0},
        {L"<![cdata[x]]>", L"cdata [x] | done", 0},
        {L"<![CDATA[]]>", L"cdata [] | done", 0},
        {L"<![CDATA[a]b]>c]]>", L"cdata [a]b]>c] | done", 0},
        {L"<!doctype r><r/>", L"doctype [r] | start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE>x", L"text [x] | done", 0},
        {L"<!x>", L"error", 3},
        {L"<!-x>", L"error", 3},
        {L"<![CDAT>", L"error", 3},
    };
    checkCases(cases, sizeof cases / sizeof cases[0]);
}

// The declaration as XML writes it: white space around '=' and between the pseudo-attributes,
// either quote. A value must follow '=' (a quoted one after white space).
TEST(XmlParserTest, DeclarationsWithWhiteSpaceAroundTheirParts) {
    // Each declaration case gives a label, the declaration bytes and whether it should read. The
    // declaration is followed by a newline and an empty root, so a good case makes five events.
    for (const testfiles::DeclarationCase& c : testfiles::declarationCases("UTF-8")) {
        SCOPED_TRACE(c.label);
        const std::string bytes = c.declaration + "\n<r/>";
        XmlMemoryStream stream(bytes.data(), kXmlEncodingUtf8, static_cast<int32_t>(bytes.size()));
        RecordingParser parser;
        EXPECT_EQ(parser.parse(stream), c.read);
        if (!c.read) {
            EXPECT_EQ(parser.errorCode(), kXmlErrorInvalidFormat);
            continue;
        }
        // The five events are the pi, the newline text, the start and end of the empty root, and
        // "done".
        ASSERT_EQ(parser.events.size(), 5u) << testing::PrintToString(parser.joined());
        const std::wstring& declaration = parser.events.front();
        // rfind(..., 0) == 0 is a prefix test. Because attributes are sorted, encoding opens the
        // set and version closes it, and whatever the case adds may stand between them.
        EXPECT_EQ(declaration.rfind(L"pi xml {encoding=UTF-8,", 0), 0u) << testing::PrintToString(declaration);
        // 13 is the length of ",version=1.0}", so this checks the declaration event's suffix.
        EXPECT_EQ(declaration.substr(declaration.size() - 13), L",version=1.0}");
        EXPECT_EQ(parser.events.back(), L"done");
    }
}

// The input ends inside markup. An open start tag stopped after "a=", after "a= " or inside a
// quote ends as "done" with no event. Stopped after a name, or after an unquoted value, it is
// error 3. Going by the error-text table, 9 is an unclosed comment, 10 an unclosed entity and 11
// unclosed CDATA. Empty input is just "done".
TEST(XmlParserTest, EndOfInputInsideMarkup) {
    static const ParseCase cases[] = {
        {L"<r>te", L"start r {} | text [te] | done", 0},
        {L"<r a", L"error", 3},
        {L"<r a=", L"done", 0},
        {L"<r a= ", L"done", 0},
        {L"<r a='x", L"done", 0},
        {L"<r a=x", L"error", 3},
        {L"<r", L"error", 3},
        {L"<", L"error", 3},
        {L"</r", L"error", 3},
        {L"<r/", L"error", 3},
        {L"<!", L"error", 3},
        {L"<!DOCTYPE r", L"error", 3},
        {L"<?xml version='1'", L"error", 3},
        {L"<!-- x", L"error", 9},
        {L"<!--", L"error", 9},
        {L"<r>&amp", L"start r {} | error", 10},
        {L"<r a='&am", L"error", 10},
        {L"<![CDATA[x", L"error", 11},
        {L"", L"done", 0},
    };
    checkCases(cases, sizeof cases / sizeof cases[0]);
}

// errorPosition points at the unit that fails. In "<r b='1' c>x" that is the '>' at 10, after the
// attribute c that has no value. In "<r/ >" it is the blank at 3. In the last case, 5 is the
// second é's index counted in units, while its UTF-8 bytes start at offset 6.
TEST(XmlParserTest, SyntaxErrorsStopAtTheFailingUnit) {
    struct Case {
        const wchar_t* input;
        int32_t position;
    };
    static const Case cases[] = {
        {L"<r><1>", 4},
        {L"<r b>", 4},
        {L"<r b='1' c>x", 10},
        {L"<r/ >", 3},
        {L"abc<?1?>", 5},
        {L"<r>\x00e9<\x00e9/>", 5},
    };
    for (const Case& c : cases) {
        const std::string bytes = xmltest::utf8(c.input);
        XmlMemoryStream stream(bytes.data(), kXmlEncodingUtf8, static_cast<int32_t>(bytes.size()));
        RecordingParser parser;
        EXPECT_FALSE(parser.parse(stream));
        EXPECT_EQ(parser.errorCode(), kXmlErrorInvalidFormat);
        EXPECT_EQ(parser.errorPosition(), c.position) << testing::PrintToString(std::wstring(c.input));
        EXPECT_EQ(parser.events.back(), L"error");
    }
}

// A document type declaration ends at its own '>': not at one inside its internal subset, in a
// quoted literal, a comment or a processing instruction there. Its text comes whole, as written.
TEST(XmlParserTest, DoctypeIsDeliveredWholeWithItsInternalSubset) {
    // A '>' inside the bracketed subset, a quoted literal, a comment or a PI does not end the
    // declaration. CR LF inside it arrives as LF. A subset that the input leaves open is error 3.
    static const ParseCase cases[] = {
        {L"<!DOCTYPE r [ <!ENTITY x 'y'> ]><r/>",
         L"doctype [r [ <!ENTITY x 'y'> ]] | start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE tmx SYSTEM \"tmx14.dtd\" [\r\n  <!ENTITY product \"Acme > Writer\">\r\n]>\n<r/>",
         L"doctype [tmx SYSTEM \"tmx14.dtd\" [\n  <!ENTITY product \"Acme > Writer\">\n]] | text [\n] | "
         L"start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE r [<!ENTITY a \"]>\"><!-- ]> it's --><?pi ]> '?>]><r/>",
         L"doctype [r [<!ENTITY a \"]>\"><!-- ]> it's --><?pi ]> '?>]] | start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE r [<!ENTITY a '&#60;'> <!ENTITY b '&amp;'>]><r/>",
         L"doctype [r [<!ENTITY a '&#60;'> <!ENTITY b '&amp;'>]] | start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE r SYSTEM 'a>b'><r/>", L"doctype [r SYSTEM 'a>b'] | start r {} empty | end r empty | done", 0},
        {L"<!DOCTYPE r [ <!ENTITY x 'y'>", L"error", 3},
    };
    checkCases(cases, sizeof cases / sizeof cases[0]);
}

// The @offset+length pair counts units. Text events carry -1+0. The xml declaration and CDATA
// report length 0. After the two-byte é, the # figure runs one ahead of @: 15 against 16 for "</r
// >", 20 against 21 for the comment.
TEST(XmlParserTest, MarkupPositionsDescribeTheMarkupBeingReported) {
    static const ParseCase cases[] = {
        {L"<x/>", L"start x {} empty @0+4 #0 | end x empty @0+4 #0 | done", 0},
        {L"ab<r k='v'>t\x00e9xt</r ><!--c-->",
         L"text [ab] @-1+0 #-1 | start r {k=v} @2+9 #2 | text [t\x00e9xt] @-1+0 #-1 | "
         L"end r @15+5 #16 | comment [c] @20+8 #21 | done", 0},
        {L"<?xml version='1'?><![CDATA[z]]>",
         L"pi xml {version=1} @0+0 #0 | cdata [z] @19+0 #19 | done", 0},
        {L"<!DOCTYPE d>x<r/>", L"doctype [d] @0+12 #0 | text [x] @-1+0 #-1 | start r {} empty @13+4 #13 | "
                               L"end r empty @13+4 #13 | done", 0},
    };
    checkCases(cases, sizeof cases / sizeof cases[0], true);
}

// Tools write instructions of their own (one per unit, say) into documents that are otherwise
// plain: each is reported with its text as written, wherever it stands, and the document reads on.
TEST(XmlParserTest, EveryProcessingInstructionIsReported) {
    // Blanks between the target and the text are dropped ("<?p  b" gives [b>c?d<e]). '>', '?' and
    // '<' within the text are kept. "<?xml-stylesheet?>" with nothing in it is accepted, unlike
    // "<?xml?>".
    static const ParseCase cases[] = {
        {L"<r><?sid 7f3a-9?><s>x</s></r>",
         L"start r {} @0+3 #0 | pi sid {} [7f3a-9] @3+14 #3 | start s {} @17+3 #17 | text [x] @-1+0 #-1 | "
         L"end s @21+4 #21 | end r @25+4 #25 | done", 0},
        {L"<?a?><r/>", L"pi a {} @0+5 #0 | start r {} empty @5+4 #5 | end r empty @5+4 #5 | done", 0},
        {L"<?xml-model href=\"x.rng\" ?>",
         L"pi xml-model {} [href=\"x.rng\" ] @0+27 #0 | done", 0},
        {L"<r>a<?p  b>c?d<e?>f</r>",
         L"start r {} @0+3 #0 | text [a] @-1+0 #-1 | pi p {} [b>c?d<e] @4+14 #4 | text [f] @-1+0 #-1 | "
         L"end r @19+4 #19 | done", 0},
        {L"<?p\r\n x\r\ny?>", L"pi p {} [x\ny] @0+12 #0 | done", 0},
        {L"<?xml-stylesheet?>", L"pi xml-stylesheet {} @0+0 #0 | done", 0},
    };
    checkCases(cases, sizeof cases / sizeof cases[0], true);
    // Error 3 comes from a missing target, a blank before the target, a target followed directly
    // by '?' or '<', or an instruction that the input leaves open. In the last two rows the root's
    // start event is reported before the error.
    static const ParseCase errors[] = {
        {L"<?>", L"error", 3},
        {L"<? a?>", L"error", 3},
        {L"<?a?b?>", L"error", 3},
        {L"<?a<b?>", L"error", 3},
        {L"<r><?a b", L"start r {} | error", 3},
        {L"<r><?a b?", L"start r {} | error", 3},
    };
    checkCases(errors, sizeof errors / sizeof errors[0]);
}

// Codes 0 through 15 index the table. Code 15 and the out-of-range -1 both give the same text as
// code 0.
TEST(XmlParserTest, ErrorTexts) {
    static const wchar_t* const texts[] = {
        L"Unspecified error", L"I/O error", L"Unsupported encoding", L"Invalid format",
        L"Tag balance", L"Quote balance", L"Invalid identifier", L"Invalid value",
        L"Error in entity", L"Unclosed comment", L"Unclosed entity", L"Unclosed CDATA",
        L"Unclosed SCRIPT", L"Block too large", L"Parser-specific error", L"Unspecified error",
    };
    for (int code = 0; code <= 15; ++code) {
        EXPECT_EQ(xmlErrorText(code), texts[code]) << code;
    }
    EXPECT_EQ(xmlErrorText(-1), L"Unspecified error");
}
