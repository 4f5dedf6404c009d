#pragma once

#include <string>

// The one rule by which the programs compare language codes: a lower-cased copy, and a code of
// exactly five units with '-' in the middle gets its region upper-cased where it is an ASCII
// letter (EN-gb -> en-GB, DE -> de, en-1x -> en-1X; zh-hans, pt_br and sr-Latn-RS keep their
// shape, lower-cased). The engine stores codes normalised this way in every index file and the
// filter keeps or drops variants by them, so the rule must not change.
std::wstring normaliseLanguageCode(const std::wstring& code);

// The same after the four blanks around the code are dropped. The engine reads xml:lang and
// srclang this way; the filter takes the code the user typed this way, but compares the codes of
// its input file untrimmed.
std::wstring trimAndNormaliseLanguageCode(const std::wstring& code);

// Both codes at least two units long and equal in their first two units: the same language
// (en, en-US and en-GB are; a one-letter code matches nothing).
bool sameLanguage(const std::wstring& a, const std::wstring& b);

// The one rule that settles which variant of a translation unit is its source, shared by the
// index, the entry reader and the filter so that all three take the same variant: how well a
// variant in `language` serves as the source of a unit of a memory whose srclang is `srcLang`
// (both normalised). 2: exactly the srclang; 1: the same language in another form (en or en-GB
// under en-US), which stands in when the unit holds no exact one; 0: no source. The source is the
// first variant of the highest rank above 0, wherever it stands in the unit; every other variant
// is a target, whatever its language (en-GB is a target language of an en-US memory).
int sourceRank(const std::wstring& language, const std::wstring& srcLang);
