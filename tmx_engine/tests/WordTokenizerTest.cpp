/*
 * Tests the word tokenizer in two ways. Most tests render the tokens of sample texts as compact
 * strings and compare them with tables of expected strings. tokensOf runs appendTokens over a
 * fresh Segment and returns its elements. describe turns them into "[kind:text/extra]" runs, and
 * expectTokens applies that to every case of a table. The remaining tests call the lower layers
 * directly: WordTokenizer's start/end/advance/next stepping, isLineBreak, wordKey and
 * getCharClass.
 */
#include "tmx_engine/WordTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = SegmentElementKind;

// The Segment starts empty on each call, so the returned elements are only those that appendTokens
// produced for this text, never tokens left from an earlier case.
std::vector<SegmentElement> tokensOf(const std::wstring& text) {
    Segment segment;
    appendTokens(segment, text);
    return segment;
}

// Renders each token as "[kind:text/extra]", or "[kind:text]" when extra is empty. For example, a
// kind-1 token "Hello" with extra "hello" gives "[1:Hello/hello]", and a kind-2 comma gives
// "[2:,]". An empty token list gives an empty string, which is what the first case of the first
// table expects.
std::wstring describe(const std::vector<SegmentElement>& tokens) {
    std::wstring out;
    for (const SegmentElement& t : tokens) {
        out += L'[';
        // The kind is written as one character counted from '0'. Kinds 0 to 9 therefore read as
        // single digits, which is the form every expected string in these tables uses.
        out += static_cast<wchar_t>(L'0' + static_cast<int>(t.kind));
        out += L':';
        out += t.text;
        // Only tokens with a non-empty extra get the slash part. In the tables these are the
        // kind-1 words, whose extra is their lower-cased text. Punctuation, blanks and kind-0
        // tokens appear without it.
        if (!t.extra.empty()) {
            out += L'/';
            out += t.extra;
        }
        out += L']';
    }
    return out;
}

// One row of a token table: an input text and the rendering describe must give for it.
struct TokenCase {
    const wchar_t* text;
    const wchar_t* tokens; // kind:text/lower-cased text of each token
};

// The array size is deduced from the reference, so each test's table can grow without a separate
// count.
template <size_t N>
void expectTokens(const TokenCase (&cases)[N]) {
    // The input text is printed through PrintToString with each failure, because the two compared
    // renderings alone do not say which row of the table failed.
    for (const TokenCase& c : cases)
        EXPECT_EQ(describe(tokensOf(c.text)), c.tokens) << "text: " << ::testing::PrintToString(std::wstring(c.text));
}

// The rows show four kinds. Kind 1 is a word, kind 2 a run of punctuation and kind 3 a run of
// blanks. Kind 0 covers the rest: numbers, dotted abbreviations, symbol runs and single CJK
// characters. A final dot leaves a dotted token, so "U.S.A." gives [0:U.S.A][2:.], while "a.b..c"
// stays one kind-0 token.
TEST(WordTokenizerTest, CutsTextIntoKindsOfTokens) {
    const TokenCase cases[] = {
        {L"", L""},
        {L"Hello, world", L"[1:Hello/hello][2:,][3: ][1:world/world]"},
        {L"Caf\u00E9", L"[1:Caf\u00E9/caf\u00E9]"},
        {L"U.S.A.", L"[0:U.S.A][2:.]"},
        {L"www.abc.de", L"[1:www/www][2:.][0:abc.de]"},
        {L"e.g., so", L"[0:e.g][2:.,][3: ][1:so/so]"},
        {L"a.b..c", L"[0:a.b..c]"},
        {L"end.", L"[1:end/end][2:.]"},
        {L"R&D", L"[1:R/r][1:&/&][1:D/d]"},
        {L"A && B", L"[1:A/a][3: ][0:&&][3: ][1:B/b]"},
        {L"#$", L"[0:#$]"},
        {L"\u6771\u4EAC", L"[0:\u6771][0:\u4EAC]"},
        {L"\u6771\u3031\u3032", L"[0:\u6771\u3031\u3032]"},
        {L"a   b", L"[1:a/a][3:   ][1:b/b]"},
        {L"\u00A0  ", L"[3:\u00A0  ]"},
        {L"  \u00A0", L"[3:  ][3:\u00A0]"},
        {L"x-ray", L"[1:x/x][2:-][1:ray/ray]"},
        {L"2024 12", L"[0:2024][3: ][0:12]"},
        {L"don\u2019t", L"[1:don/don][2:\u2019][1:t/t]"},
        {L"abc|def abc{def}", L"[1:abc/abc][2:|][1:def/def][3: ][1:abc/abc][2:{][1:def/def][2:}]"},
        {L"{|}x", L"[2:{|}][1:x/x]"},
        {L"|(", L"[2:|(]"},
        {L"\u041F\u0440\u0438\u0432\u0435\u0442", L"[1:\u041F\u0440\u0438\u0432\u0435\u0442/\u043F\u0440\u0438\u0432\u0435\u0442]"},
        {L"\uFF21\uFF22\uFF0C", L"[1:\uFF21\uFF22/\uFF41\uFF42][2:\uFF0C]"},
    };
    expectTokens(cases);
}

// Quotes, braces, bars, dashes, guillemets and the ellipsis are punctuation like the straight
// apostrophe: they never join words, between letters neither, so each word beside them is found.
TEST(WordTokenizerTest, PunctuationNeverJoinsWords) {
    // Each row puts a mark between or beside letters and checks that the letters on both sides
    // come out as separate kind-1 words. A run of adjacent marks comes out as one kind-2 token.
    const TokenCase cases[] = {
        {L"Open File\u2026 now", L"[1:Open/open][3: ][1:File/file][2:\u2026][3: ][1:now/now]"},
        {L"the \u201Cfile\u201D scheme", L"[1:the/the][3: ][2:\u201C][1:file/file][2:\u201D][3: ][1:scheme/scheme]"},
        {L"\u00ABmot\u00BB x", L"[2:\u00AB][1:mot/mot][2:\u00BB][3: ][1:x/x]"},
        {L"APPID [FILE\u2026]", L"[1:APPID/appid][3: ][2:[][1:FILE/file][2:\u2026]]"},
        {L"don\u2019t", L"[1:don/don][2:\u2019][1:t/t]"},
        {L"isn't isn\u2019t", L"[1:isn/isn][2:'][1:t/t][3: ][1:isn/isn][2:\u2019][1:t/t]"},
        {L"l\u2019application", L"[1:l/l][2:\u2019][1:application/application]"},
        {L"abc|def", L"[1:abc/abc][2:|][1:def/def]"},
        {L"abc{def}", L"[1:abc/abc][2:{][1:def/def][2:}]"},
        {L"x\u2019 y", L"[1:x/x][2:\u2019][3: ][1:y/y]"},
        {L"x\u2019", L"[1:x/x][2:\u2019]"},
        {L"Save As...", L"[1:Save/save][3: ][1:As/as][2:...]"},
        // A run of punctuation is one token, between words too.
        {L"end\u2026\u201D", L"[1:end/end][2:\u2026\u201D]"},
        {L"a\u2019\u2019b", L"[1:a/a][2:\u2019\u2019][1:b/b]"},
        {L"x\u2014y z\u2014", L"[1:x/x][2:\u2014][1:y/y][3: ][1:z/z][2:\u2014]"},
        {L"well\u2026done", L"[1:well/well][2:\u2026][1:done/done]"},
        {L"\u00ABa\u00BBb\u201Ec\u201Fd\u300Ae\u301Bf\u037Eg\u0387h",
         L"[2:\u00AB][1:a/a][2:\u00BB][1:b/b][2:\u201E][1:c/c][2:\u201F][1:d/d][2:\u300A][1:e/e][2:\u301B][1:f/f]"
         L"[2:\u037E][1:g/g][2:\u0387][1:h/h]"},
        // Letters, combining marks and the CJK repeat marks still extend a word.
        {L"e\u0301 a\u3031", L"[1:e\u0301/e\u0301][3: ][1:a\u3031/a\u3031]"},
        // A dotted word still ends at its last letter; a quote before the dot ends the word.
        {L"U.S.A\u2026", L"[0:U.S.A][2:\u2026]"},
        {L"abc\u201D.de", L"[1:abc/abc][2:\u201D.][1:de/de]"},
        // Full-width braces are braces.
        {L"ab\uFF5D", L"[1:ab/ab][2:\uFF5D]"},
        // The backtick is a quotation mark, as software messages use it, never part of a word.
        {L"`none'", L"[2:`][1:none/none][2:']"},
        {L"`/file`", L"[2:`][0:/][1:file/file][2:`]"},
        {L"use `make' or ``cc''", L"[1:use/use][3: ][2:`][1:make/make][2:'][3: ][1:or/or][3: ][2:``][1:cc/cc][2:'']"},
        {L"a`b", L"[1:a/a][2:`][1:b/b]"},
    };
    expectTokens(cases);
}

// Line breaks come out as kind-3 tokens just as spaces do. "\r\n" forms one token, and so does a
// space, newline and tab run. A no-break space still opens a separate blank token even right after
// a newline.
TEST(WordTokenizerTest, LineBreaksEndWordsLikeBlanks) {
    const TokenCase cases[] = {
        {L"two\nLines", L"[1:two/two][3:\n][1:Lines/lines]"},
        {L"applications\r\nfor", L"[1:applications/applications][3:\r\n][1:for/for]"},
        {L"a\u2028b\u2029c", L"[1:a/a][3:\u2028][1:b/b][3:\u2029][1:c/c]"},
        {L"\nword\n", L"[3:\n][1:word/word][3:\n]"},
        {L"\r\nEnd.\r\n", L"[3:\r\n][1:End/end][2:.][3:\r\n]"},
        {L"line \n\tnext", L"[1:line/line][3: \n\t][1:next/next]"},
        {L"x\x0By\x0Cz\x85w", L"[1:x/x][3:\x0B][1:y/y][3:\x0C][1:z/z][3:\x85][1:w/w]"},
        // A no-break space still starts a run of its own, also after a line break.
        {L"a\n\u00A0b", L"[1:a/a][3:\n][3:\u00A0][1:b/b]"},
        {L"e.g\nx", L"[0:e.g][3:\n][1:x/x]"},
    };
    expectTokens(cases);

    // Every unit listed here must count as a line break. Among them are the vertical tab, form
    // feed, NEL (0x85) and the two Unicode line and paragraph separators.
    for (const wchar_t unit : {L'\n', L'\x0B', L'\x0C', L'\r', L'\x85', L'\u2028', L'\u2029'})
        EXPECT_TRUE(isLineBreak(unit)) << std::hex << static_cast<unsigned>(unit);
    // These neighbours must not count as line breaks: tab, space, no-break space, 0x2027 next to
    // 0x2028, 0x84 next to 0x85, and NUL.
    for (const wchar_t unit : {L'\t', L' ', L'\u00A0', L'\u2027', L'\x84', L'\0'})
        EXPECT_FALSE(isLineBreak(unit)) << std::hex << static_cast<unsigned>(unit);
}

// Each character above FFFF in these rows is written with a \U escape. The rows expect it to form
// one kind-0 token of its own, or to be joined by a following CJK repeat mark as with U+2000B and
// U+3031. Surrogate units that stand alone, written with \x escapes, each come out as a separate
// token.
TEST(WordTokenizerTest, KeepsACharacterAboveFFFFInOneToken) {
    const TokenCase cases[] = {
        {L"a\U0001F600b", L"[1:a/a][0:\U0001F600][1:b/b]"},
        {L"\U0001F600\U0001F600", L"[0:\U0001F600][0:\U0001F600]"},
        {L"\U0002000B\u3031", L"[0:\U0002000B\u3031]"},
        // Lone surrogates stay tokens of their own.
        {L"\xD83D" L"x", L"[0:\xD83D][1:x/x]"},
        {L"\xDE00\xDE00", L"[0:\xDE00][0:\xDE00]"},
    };
    expectTokens(cases);
}

// An empty text gives a tokenizer whose start already equals its end, so a loop testing start() !=
// end() runs zero times.
TEST(WordTokenizerTest, EmptyTextGivesNoTokenAndPositionsCoverTheText) {
    const std::wstring empty;
    WordTokenizer none(empty);
    EXPECT_EQ(none.start(), none.end());

    const std::wstring text = L"ab, c";
    WordTokenizer t(text);
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    // Walks the tokens while start differs from end, recording each span. next is called only when
    // advance returns true. For "ab, c" the spans are 0-2 "ab", 2-3 ",", 3-4 " " and 4-5 "c",
    // which together cover every unit once and in order.
    while (t.start() != t.end()) {
        spans.emplace_back(t.start(), t.end());
        if (t.advance())
            t.next();
    }
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 2}, {2, 3}, {3, 4}, {4, 5}};
    EXPECT_EQ(spans, expected);
    // After the last token, advance returns false again. Start and end both rest at the text
    // length (5), so the loop condition above ends the walk.
    EXPECT_FALSE(t.advance());
    EXPECT_EQ(t.start(), 5u);
    EXPECT_EQ(t.end(), 5u);
}

// The letters and marks of the Latin, Greek and Cyrillic blocks join the words they stand in; the
// final sigma is keyed as the sigma while the text stays as written; half-width forms take the
// classes of their full-width forms; the classes of before stay.
TEST(WordTokenizerTest, LettersOfEveryLatinGreekAndCyrillicBlockMakeWords) {
    // Each row carries a label, since a failure about letters from these scripts is easier to find
    // by name than by its escaped text.
    const struct {
        const char* label;
        const wchar_t* text;
        const wchar_t* tokens;
    } cases[] = {
        {"Romanian comma below", L"Fi\u0219ierul Set\u0103ri \u0219i preferin\u021Be",
         L"[1:Fi\u0219ierul/fi\u0219ierul][3: ][1:Set\u0103ri/set\u0103ri][3: ][1:\u0219i/\u0219i][3: ]"
         L"[1:preferin\u021Be/preferin\u021Be]"},
        {"Romanian capitals", L"\u0218I \u021AAR\u0102", L"[1:\u0218I/\u0219i][3: ][1:\u021AAR\u0102/\u021Bar\u0103]"},
        {"Vietnamese horn and Latin Extended Additional", L"Ng\u01B0\u1EDDi d\u00F9ng \u0111\u01B0\u1EE3c",
         L"[1:Ng\u01B0\u1EDDi/ng\u01B0\u1EDDi][3: ][1:d\u00F9ng/d\u00F9ng][3: ][1:\u0111\u01B0\u1EE3c/\u0111\u01B0\u1EE3c]"},
        {"Vietnamese capitals", L"NG\u01AF\u1EDCI", L"[1:NG\u01AF\u1EDCI/ng\u01B0\u1EDDi]"},
        {"Hausa hooks, schwa, long s", L"\u0199asa \u01B4an \u01DD\u01E7\u01EB \u017Ft",
         L"[1:\u0199asa/\u0199asa][3: ][1:\u01B4an/\u01B4an][3: ][1:\u01DD\u01E7\u01EB/\u01DD\u01E7\u01EB][3: ]"
         L"[1:\u017Ft/\u017Ft]"},
        {"Greek final sigma, capitals", L"\u039A\u0391\u03A4\u0386\u039B\u039F\u0393\u039F\u03A3",
         L"[1:\u039A\u0391\u03A4\u0386\u039B\u039F\u0393\u039F\u03A3/\u03BA\u03B1\u03C4\u03AC\u03BB\u03BF\u03B3\u03BF\u03C3]"},
        {"Greek final sigma, small letters", L"\u03BA\u03B1\u03C4\u03AC\u03BB\u03BF\u03B3\u03BF\u03C2.",
         L"[1:\u03BA\u03B1\u03C4\u03AC\u03BB\u03BF\u03B3\u03BF\u03C2/\u03BA\u03B1\u03C4\u03AC\u03BB\u03BF\u03B3\u03BF\u03C3][2:.]"},
        {"Greek sigma inside a word", L"\u03C3\u03C6\u03AC\u03BB\u03BC\u03B1 \u03A3\u03A6\u0391\u039B\u039C\u0391",
         L"[1:\u03C3\u03C6\u03AC\u03BB\u03BC\u03B1/\u03C3\u03C6\u03AC\u03BB\u03BC\u03B1][3: ]"
         L"[1:\u03A3\u03A6\u0391\u039B\u039C\u0391/\u03C3\u03C6\u03B1\u03BB\u03BC\u03B1]"},
        {"Greek Extended", L"\u1F04\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C2 \u1F0C\u039D",
         L"[1:\u1F04\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C2/\u1F04\u03BD\u03B8\u03C1\u03C9\u03C0\u03BF\u03C3][3: ]"
         L"[1:\u1F0C\u039D/\u1F04\u03BD]"},
        {"Greek and Coptic letters past omega", L"\u03F3\u03B1 \u03D7x",
         L"[1:\u03F3\u03B1/\u03F3\u03B1][3: ][1:\u03D7x/\u03D7x]"},
        {"Cyrillic Supplement", L"\u0525\u0441\u044B \u0524\u0421\u042B \u0501\u0430",
         L"[1:\u0525\u0441\u044B/\u0525\u0441\u044B][3: ][1:\u0524\u0421\u042B/\u0525\u0441\u044B][3: ][1:\u0501\u0430/\u0501\u0430]"},
        {"Cyrillic letters the old table left out", L"\u0430\u0461\u0431 \u048B\u04FB\u0450",
         L"[1:\u0430\u0461\u0431/\u0430\u0461\u0431][3: ][1:\u048B\u04FB\u0450/\u048B\u04FB\u0450]"},
        {"Latin Extended-C, -D, -E and ligatures", L"a\u2C61b \uA78Bo \uA78Ca x\uAB30 \uFB01le",
         L"[1:a\u2C61b/a\u2C61b][3: ][1:\uA78Bo/\uA78Co][3: ][1:\uA78Ca/\uA78Ca][3: ][1:x\uAB30/x\uAB30][3: ]"
         L"[1:\uFB01le/\uFB01le]"},
        {"modifier letters", L"k\u02B0a do\u02BCn", L"[1:k\u02B0a/k\u02B0a][3: ][1:do\u02BCn/do\u02BCn]"},
        {"combining marks of every block", L"e\u0362x a\u1AB0b a\u1DC0b a\u20D7b a\uFE20b a\u0301b",
         L"[1:e\u0362x/e\u0362x][3: ][1:a\u1AB0b/a\u1AB0b][3: ][1:a\u1DC0b/a\u1DC0b][3: ][1:a\u20D7b/a\u20D7b][3: ]"
         L"[1:a\uFE20b/a\uFE20b][3: ][1:a\u0301b/a\u0301b]"},
        {"Cyrillic combining marks", L"\u0430\u2DE0\u0431 \u0430\uA66F\u0431 \u0430\u0487\u0431",
         L"[1:\u0430\u2DE0\u0431/\u0430\u2DE0\u0431][3: ][1:\u0430\uA66F\u0431/\u0430\uA66F\u0431][3: ]"
         L"[1:\u0430\u0487\u0431/\u0430\u0487\u0431]"},
        {"Vietnamese with combining horn and grave", L"Ngu\u031Bo\u031B\u0300i",
         L"[1:Ngu\u031Bo\u031B\u0300i/ngu\u031Bo\u031B\u0300i]"},
        // Symbols and signs of the blocks belong to no word.
        {"symbols of the blocks", L"a\u02C2b \u0430\u0482\u0431 a\u1FBDb a\uA720b x\u03F6y",
         L"[1:a/a][0:\u02C2][1:b/b][3: ][1:\u0430/\u0430][0:\u0482][1:\u0431/\u0431][3: ][1:a/a][0:\u1FBD][1:b/b][3: ]"
         L"[1:a/a][0:\uA720][1:b/b][3: ][1:x/x][0:\u03F6][1:y/y]"},
        // Half-width katakana and Hangul are CJK characters, each a token; the half-width
        // punctuation is punctuation; the yen sign and the replacement character are no letters.
        {"half-width forms", L"\uFF80\uFF9B\uFF73 \uFFA1\uFFC2 a\uFF61b a\uFF64b a\uFFE5b a\uFFFDb \uFF21\uFF42",
         L"[0:\uFF80][0:\uFF9B][0:\uFF73][3: ][0:\uFFA1][0:\uFFC2][3: ][1:a/a][2:\uFF61][1:b/b][3: ][1:a/a][2:\uFF64][1:b/b][3: ]"
         L"[1:a/a][0:\uFFE5][1:b/b][3: ][1:a/a][0:\uFFFD][1:b/b][3: ][1:\uFF21\uFF42/\uFF41\uFF42]"},
        // What was a word, a separator or a mark before stays so.
        {"classes of before", L"Caf\u00E9 \u041F\u0440\u0438\u0432\u0435\u0442 x-ray 2024 a;b \u00B7 \u0374\u03B1 \u0460\u0430",
         L"[1:Caf\u00E9/caf\u00E9][3: ][1:\u041F\u0440\u0438\u0432\u0435\u0442/\u043F\u0440\u0438\u0432\u0435\u0442][3: ]"
         L"[1:x/x][2:-][1:ray/ray][3: ][0:2024][3: ][1:a/a][2:;][1:b/b][3: ][0:\u00B7][3: ][0:\u0374][1:\u03B1/\u03B1][3: ]"
         L"[1:\u0460\u0430/\u0461\u0430]"},
        {"Greek question mark and ano teleia", L"\u03BD\u03B1\u03B9\u037E \u03B1\u0387\u03B2",
         L"[1:\u03BD\u03B1\u03B9/\u03BD\u03B1\u03B9][2:\u037E][3: ][1:\u03B1/\u03B1][2:\u0387][1:\u03B2/\u03B2]"},
    };
    // The label names the failing row. The expected strings check both the token kinds and the
    // lower-cased extras, such as Σ at a word's end giving σ.
    for (const auto& c : cases)
        EXPECT_EQ(describe(tokensOf(c.text)), c.tokens) << c.label;

    // The key of a word's text, wherever a word is matched without a token.
    EXPECT_EQ(wordKey(L"\u039A\u0391\u03A4\u0386\u039B\u039F\u0393\u039F\u03A3 \u03C2\u03C3\u0218"),
              L"\u03BA\u03B1\u03C4\u03AC\u03BB\u03BF\u03B3\u03BF\u03C3 \u03C3\u03C3\u0219");
    // The first check shows that wordKey keys a whole text without cutting it into tokens. It
    // keeps the blank, turns both final sigmas into σ and lower-cases Ș to ș. This check shows
    // that an empty text gives an empty key.
    EXPECT_EQ(wordKey(L""), L"");
}

// Each class value is compared exactly, so any change to a single bit of the table for a listed
// unit fails here.
TEST(WordTokenizerTest, CharacterClassesFollowTheTable) {
    // Many units sit at the first or last unit of a range, or on both sides of a border, such as
    // 0x9F and 0xA0, 0x52F and 0x530, 0xFB06 and 0xFB07, and 0xFFDC and 0xFFDD. A range shifted by
    // one unit therefore changes at least one expected value.
    const std::pair<wchar_t, uint16_t> cases[] = {
        {L'\t', 0x40},    {L'\n', 0x40},    {L'!', 0x80},     {L'#', 0},        {L'-', 0x80},
        {L'0', 0x20},     {L'A', 0x0B},     {L'`', 0x80},     {L'z', 0x09},     {L'{', 0x80},
        {L'~', 0},        {0x9F, 0},        {0xA0, 0xC0},     {0xAB, 0x80},     {0xB5, 0},
        {0xC0, 0x0F},     {0xD7, 0},        {0xDF, 0x0D},     {0xF7, 0},        {0x100, 0x0F},
        {0x101, 0x0D},    {0x178, 0x0F},    {0x179, 0x0F},    {0x17A, 0x0D},    {0x17E, 0x0D},
        {0x17F, 0x0D},       {0x1CD, 0x0F},    {0x1CE, 0x0D},    {0x1DC, 0x0D},    {0x1DD, 0x0D},
        {0x1F5, 0x0D},    {0x1F6, 0x0F},       {0x1F8, 0x0F},    {0x1F9, 0x0D},    {0x250, 0x0D},
        {0x2A9, 0x0D},       {0x2C6, 0x0C},    {0x361, 0x0C},    {0x374, 0x04},    {0x37E, 0x80},
        {0x386, 0x07},    {0x390, 0x05},    {0x391, 0x03},    {0x3B1, 0x01},    {0x3CE, 0x05},
        {0x401, 0x13},    {0x402, 0x17},    {0x430, 0x11},    {0x452, 0x15},    {0x460, 0x01},
        {0x461, 0x15},       {0x462, 0x17},    {0x463, 0x15},    {0x482, 0},       {0x483, 0x14},
        {0x490, 0x17},    {0x4F9, 0x15},    {0x4FA, 0x17},       {0x1E3E, 0x0F},   {0x1EF3, 0x0D},
        {0x1F72, 0x05},   {0x2000, 0xC0},   {0x200D, 0xC0},   {0x2013, 0x80},   {0x2019, 0x80},
        {0x2026, 0x80},   {0x3000, 0xC0},   {0x3001, 0x80},   {0x300E, 0x80},   {0x3031, 0x104},
        {0x3036, 0},      {0x3041, 0x100},  {0xD800, 0x100},  {0xFAFF, 0x100},  {0xFB00, 0x0D},
        {L'|', 0x80},     {L'}', 0x80},     {0xBB, 0x80},     {0x387, 0x80},    {0x2012, 0x80},
        {0x2018, 0x80},   {0x201F, 0x80},   {0x300A, 0x80},   {0x3018, 0x80},   {0x301B, 0x80},
        {L'\r', 0x40},   {0x85, 0x40},     {0x2028, 0x40},   {0x2029, 0x40},
        {0xFF01, 0x80},   {0xFF21, 0x0B},   {0xFF40, 0x80},   {0xFF41, 0x09},   {0xFF5B, 0x80},   {0xFFFF, 0},
        // The letters and marks of the Latin, Greek and Cyrillic blocks, by category.
        {0x180, 0x0D},    {0x218, 0x0F},    {0x219, 0x0D},    {0x24F, 0x0D},    {0x2B0, 0x0D},
        {0x2C2, 0},       {0x362, 0x04},    {0x36F, 0x04},    {0x370, 0x07},    {0x3C2, 0x01},
        {0x3D7, 0x05},    {0x3F6, 0},       {0x3FF, 0x07},    {0x400, 0x17},    {0x482, 0},
        {0x487, 0x14},    {0x488, 0x14},    {0x500, 0x17},    {0x52F, 0x15},    {0x530, 0},
        {0x1AB0, 0x04},   {0x1C80, 0x15},   {0x1D00, 0x0D},   {0x1DC0, 0x04},   {0x1E00, 0x0F},
        {0x1EFF, 0x0D},   {0x1F00, 0x05},   {0x1F08, 0x07},   {0x1F88, 0x07},   {0x1FBD, 0},
        {0x1FFE, 0},      {0x20D0, 0x04},   {0x20F0, 0x04},   {0x20F1, 0},      {0x2C60, 0x0F},
        {0x2DE0, 0x14},   {0xA640, 0x17},   {0xA641, 0x15},   {0xA66F, 0x14},   {0xA673, 0},
        {0xA6A0, 0x100},  {0xA71F, 0x100},  {0xA720, 0},      {0xA78B, 0x0F},   {0xA78C, 0x0D},
        {0xAB30, 0x0D},   {0xAB5B, 0},      {0xAB70, 0x100},  {0xFB06, 0x0D},   {0xFB07, 0},
        {0xFE20, 0x04},   {0xFE30, 0},
        // The half-width forms.
        {0xFF5E, 0},      {0xFF5F, 0x80},   {0xFF65, 0x80},   {0xFF66, 0x100},  {0xFF80, 0x100},
        {0xFFA1, 0x100},  {0xFFDC, 0x100},  {0xFFDD, 0},      {0xFFE5, 0},      {0xFFFD, 0},
    };
    // The failing unit is printed in hex, because many of these units are controls, marks or
    // unassigned and would not print readably as characters.
    for (const auto& c : cases)
        EXPECT_EQ(getCharClass(c.first), c.second) << "unit " << std::hex << static_cast<unsigned>(c.first);
}

} // namespace
