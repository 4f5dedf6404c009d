#include "core/util/LanguageCode.h"

#include <gtest/gtest.h>

#include <string>

// The engine stores codes made by this rule in its index files and the filter keeps variants by
// it: each row pins what both programs make of one code, as found in a file (untrimmed) and as
// read by the engine or typed by the user (trimmed).
TEST(LanguageCodeTest, OneRuleForEngineAndFilter) {
    static const struct {
        const char* label;
        const wchar_t* code;
        const wchar_t* normalised;
        const wchar_t* trimmed;
    } cases[] = {
        {"region upper-cased", L"EN-gb", L"en-GB", L"en-GB"},
        {"already normal", L"de-DE", L"de-DE", L"de-DE"},
        {"language lower-cased", L"DE-de", L"de-DE", L"de-DE"},
        {"bare language", L"DE", L"de", L"de"},
        {"empty", L"", L"", L""},
        {"script subtag stays lower", L"zh-hans", L"zh-hans", L"zh-hans"},
        {"underscore is no separator", L"pt_br", L"pt_br", L"pt_br"},
        {"digits keep, letters rise", L"en-1x", L"en-1X", L"en-1X"},
        {"lower-case region", L"pt-br", L"pt-BR", L"pt-BR"},
        {"numeric region", L"es-419", L"es-419", L"es-419"},
        {"dash elsewhere", L"x-1Ab", L"x-1ab", L"x-1ab"},
        {"three subtags", L"sr-Latn-RS", L"sr-latn-rs", L"sr-latn-rs"},
        {"not a code", L"*all*", L"*all*", L"*all*"},
        // Only the four blanks are trimmed, and only by the trimming form: a padded code in a
        // file is no five-unit code to the filter.
        {"padded", L" EN-us ", L" en-us ", L"en-US"},
        {"tab and line ends", L"\ten\r\n", L"\ten\r\n", L"en"},
        {"blanks only", L" \t\r\n", L" \t\r\n", L""},
        {"no-break space is no blank", L"\u00A0de-at", L"\u00A0de-at", L"\u00A0de-at"},
        // Only ASCII letters are upper-cased in the region; lower-casing follows the system's.
        {"non-ASCII region", L"de-\u00C4\u00C4", L"de-\u00E4\u00E4", L"de-\u00E4\u00E4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normaliseLanguageCode(c.code), c.normalised) << c.label;
        EXPECT_EQ(trimAndNormaliseLanguageCode(c.code), c.trimmed) << c.label;
    }
}

// '-' and '_' are alike and letter case does not count: one code in any spelling, and a code with
// a region keeps its longer forms in any spelling too, while a bare language keeps every form of
// itself. Each row: the chosen code, a variant's code as a file may write it, whether they are one
// code, whether the variant belongs to the chosen language.
TEST(LanguageCodeTest, CodesInAnySpelling) {
    static const struct {
        const wchar_t* chosen;
        const wchar_t* variant;
        bool same;
        bool belongs;
    } cases[] = {
        {L"fr-CA", L"fr-CA", true, true},        {L"fr-CA", L"fr_CA", true, true},
        {L"fr-CA", L"FR_ca", true, true},        {L"fr_ca", L"fr-CA", true, true},
        {L"fr-CA", L"fr-CA-x-abc", false, true}, {L"fr_CA", L"fr_CA_x_abc", false, true},
        {L"fr-CA", L"fr", false, false},         {L"fr-CA", L"fra", false, false},
        {L"fr-CA", L"fr-CAN", false, false},     {L"fr-CA", L"fr-FR", false, false},
        {L"fr-CA", L"fr-Latn-CA", false, false}, {L"fr-CA-x-abc", L"fr-CA", false, false},
        {L"fr", L"FR_ca", false, true},          {L"fr", L"fr-CA-x-abc", false, true},
        {L"fr", L"fra", false, false},           {L"sr-Latn", L"sr-latn", true, true},
        {L"EN-US", L"en-US", true, true},        {L"de-DE", L"de-DE ", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)) + " / " +
                     testing::PrintToString(std::wstring(c.variant)));
        EXPECT_EQ(sameLanguageCode(c.chosen, c.variant), c.same);
        EXPECT_EQ(sameLanguageCode(c.variant, c.chosen), c.same);
        EXPECT_EQ(languageBelongsToTarget(c.chosen, c.variant), c.belongs);
    }
}
