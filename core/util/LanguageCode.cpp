#include "core/util/LanguageCode.h"

#include "core/util/StringUtils.h"

std::wstring normaliseLanguageCode(const std::wstring& code) {
    std::wstring result = toLowerCase(code);
    if (result.size() == 5 && result[2] == L'-') {
        for (size_t i = 3; i < 5; ++i) {
            if (result[i] >= L'a' && result[i] <= L'z')
                result[i] = static_cast<wchar_t>(result[i] - L'a' + L'A');
        }
    }
    return result;
}

std::wstring trimAndNormaliseLanguageCode(const std::wstring& code) {
    return normaliseLanguageCode(trim(code));
}

const wchar_t kAnySourceLanguage[] = L"*all*";

namespace {

// The length of a code's primary subtag.
size_t primaryLength(const std::wstring& code) {
    size_t n = 0;
    while (n < code.size() && code[n] != L'-' && code[n] != L'_')
        ++n;
    return n;
}

wchar_t foldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// A unit of a code as the comparisons see it: lower case, '_' as '-'.
wchar_t foldCodeUnit(wchar_t c) { return c == L'_' ? L'-' : foldAscii(c); }

// Whether the first a.size() units of b spell a.
bool spellsPrefix(const std::wstring& a, const std::wstring& b) {
    if (b.size() < a.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCodeUnit(a[i]) != foldCodeUnit(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool sameLanguage(const std::wstring& a, const std::wstring& b) {
    // A one-letter primary subtag is a singleton (x- private use, i- registered), no language.
    const size_t n = primaryLength(a);
    if (n < 2 || primaryLength(b) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

bool sameLanguageCode(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && spellsPrefix(a, b);
}

bool languageBelongsToTarget(const std::wstring& target, const std::wstring& language) {
    if (target.find_first_of(L"-_") == std::wstring::npos)
        return sameLanguage(target, language);
    if (!spellsPrefix(target, language))
        return false;
    return language.size() == target.size() || foldCodeUnit(language[target.size()]) == L'-';
}

bool anySourceLanguage(const std::wstring& srcLang) { return srcLang == kAnySourceLanguage; }

int sourceRank(const std::wstring& language, const std::wstring& srcLang, const std::wstring& unitSrcLang) {
    if (anySourceLanguage(srcLang)) {
        // The unit's own srclang ranks as the memory's would; any other variant may stand in.
        if (unitSrcLang.empty() || anySourceLanguage(unitSrcLang))
            return 1;
        return sameLanguageCode(language, unitSrcLang) ? 3 : sameLanguage(language, unitSrcLang) ? 2 : 1;
    }
    if (!sameLanguage(language, srcLang))
        return 0;
    return sameLanguageCode(language, srcLang) ? 2 : 1;
}
