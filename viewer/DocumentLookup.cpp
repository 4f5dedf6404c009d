/*
 * Turns a document row's source into the text and word query that look it up in the memory, and
 * finds which of the memory's languages a document is translated into. Both are free functions
 * that keep no state.
 */
#include "viewer/DocumentLookup.h"

#include "core/util/LanguageCode.h"
#include "core/util/StringUtils.h"
#include "tmx_engine/EveryWordQuery.h"
#include "tmx_engine/SegmentRenderer.h"

namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

} // namespace

DocumentLookup lookupOfSource(const Segment& source, uint32_t maximum) {
    DocumentLookup lookup;
    // White space is folded into single spaces, and a leading run is dropped. Trailing space is
    // left for trim. For example, "\ta  b\n" becomes "a b " here and "a b" after trim.
    for (wchar_t c : renderSegmentText(source, false, false)) {
        if (!isBlank(c))
            lookup.text += c;
        else if (!lookup.text.empty() && lookup.text.back() != L' ')
            lookup.text += L' ';
    }
    lookup.text = trim(lookup.text);
    lookup.words = everyWordQuery(lookup.text, maximum);
    return lookup;
}

int32_t documentLanguageIndex(const LanguageMap& languages, const std::wstring& documentLanguage) {
    if (documentLanguage.empty())
        return -1;
    int32_t samePrimary = -1;
    int32_t index = 0;
    // An exact code match returns at once. Only the first language with the same primary code is
    // remembered, as the fallback.
    for (const auto& language : languages) {
        if (sameLanguageCode(language.first, documentLanguage))
            return index;
        if (samePrimary < 0 && sameLanguage(language.first, documentLanguage))
            samePrimary = index;
        ++index;
    }
    return samePrimary;
}
