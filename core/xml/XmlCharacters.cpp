/*
 * Finds and strips the UTF-16 units that XML 1.0 cannot hold. xmlCharactersOnly copies the runs
 * between the units that findNonXmlCharacter reports, and does so only after a first scan has
 * found one.
 */
#include "core/xml/XmlCharacters.h"

namespace {

bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

} // namespace

size_t findNonXmlCharacter(const wchar_t* text, size_t length, size_t from) {
    for (size_t i = from; i < length; ++i) {
        const wchar_t unit = text[i];
        // Most text falls here: every unit from U+0020 up to the surrogates is allowed.
        if (unit >= 0x20 && unit < 0xD800)
            continue;
        if (unit < 0x20) {
            if (unit == L'\t' || unit == L'\n' || unit == L'\r')
                continue;
            return i;
        }
        if (isHighSurrogate(unit)) {
            // A high surrogate passes only with a low one right after it, and the two are skipped
            // together, so any low surrogate reaching the check below stands alone.
            if (i + 1 < length && isLowSurrogate(text[i + 1])) {
                ++i;
                continue;
            }
            return i;
        }
        if (isLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF)
            return i;
    }
    return length;
}

std::wstring xmlCharactersOnly(const std::wstring& text, wchar_t lineBreak) {
    // Text with nothing to drop is returned as it is, before any buffer is reserved.
    if (findNonXmlCharacter(text.data(), text.size()) == text.size())
        return text;
    std::wstring out;
    out.reserve(text.size());
    size_t start = 0;
    for (;;) {
        const size_t bad = findNonXmlCharacter(text.data(), text.size(), start);
        out.append(text, start, bad - start);
        if (bad >= text.size())
            return out;
        // Each bad unit is dropped, and only U+000B and U+000C are replaced, one lineBreak unit
        // for each.
        if (lineBreak != 0 && (text[bad] == L'\x0B' || text[bad] == L'\x0C'))
            out += lineBreak;
        start = bad + 1;
    }
}
