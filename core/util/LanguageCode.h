#pragma once

#include <string>

// The one rule by which the programs compare language codes: a lower-cased copy, and a code of
// exactly five units with '-' in the middle gets its region upper-cased where it is an ASCII
// letter (EN-gb -> en-GB, DE -> de, en-1x -> en-1X; zh-hans, pt_br and sr-Latn-RS keep their
// shape, lower-cased). The engine stores codes normalised this way in every index file and the
// filter keeps or drops variants by them, so the rule must not change.
std::wstring normaliseLanguageCode(const std::wstring& code);

// The same after the four blanks around the code are dropped. The engine and the filter read
// xml:lang and srclang this way, and the filter the code the user typed.
std::wstring trimAndNormaliseLanguageCode(const std::wstring& code);

// Whether two codes name the same language: their primary subtags (up to the first '-' or '_')
// are equal, letters compared without case, and at least two units long (en, en-US, EN_gb are
// one language; fil-PH is no form of fi-FI, nor kok of ko; x-a and x-b are none). The one rule
// of every program: the engine, the filter and the document lookup all ask it.
bool sameLanguage(const std::wstring& a, const std::wstring& b);

// Whether two codes are spellings of one code: equal but for the letter case of ASCII letters,
// with '_' taken as '-' (fr-CA, fr_CA and FR_ca are one; fr-CA-x-abc and fr are others).
bool sameLanguageCode(const std::wstring& a, const std::wstring& b);

// Whether a variant in `language` belongs to the chosen language `target`: a bare language (no
// '-' or '_') keeps every form of itself (sameLanguage: de keeps de-DE, de-AT and de_CH; fr keeps
// no frp or fra); a target with a region keeps every spelling of its own code and of its longer
// forms (sameLanguageCode, or the code followed by '-' or '_': fr-CA keeps fr_CA, FR_ca and
// fr-CA-x-abc, not fr, fr-FR or fra). The filter and Sifton's check of the chosen language ask it.
bool languageBelongsToTarget(const std::wstring& target, const std::wstring& language);

// The srclang by which a memory says that any variant of a unit may be its source (normalised).
extern const wchar_t kAnySourceLanguage[];

// The one rule that settles which variant of a translation unit is its source, shared by the
// index, the entry reader and the filter so that all three take the same variant: how well a
// variant in `language` serves as the source of a unit of a memory whose srclang is `srcLang`
// (all codes normalised). 2: the srclang itself, in any of its spellings (en_us under en-US); 1:
// the same language in another form (en or en-GB under en-US), which stands in when the unit
// holds no exact one; 0: no source. Under kAnySourceLanguage the unit's own srclang
// (`unitSrcLang`, empty when it names none) takes the memory's place, one rank higher (3 exact,
// 2 another form), and every other variant ranks 1, so that the first variant is the source of a
// unit without a variant of its own srclang. The source is the first variant of the highest rank
// above 0, wherever it stands in the unit; every other variant is a target, whatever its
// language (en-GB is a target language of an en-US memory).
int sourceRank(const std::wstring& language, const std::wstring& srcLang,
               const std::wstring& unitSrcLang = std::wstring());

// Whether a memory's srclang leaves the source to each unit (kAnySourceLanguage).
bool anySourceLanguage(const std::wstring& srcLang);
