/*
 * Converts between target segments and the plain text a field shows, and applies typed text to a
 * row. LF in a segment is CR LF when typed, characters XML cannot hold are cleaned out before a
 * target is set, and a text that matches what the row shows sets nothing.
 */
#include "viewer/documents/TypedTarget.h"

#include "core/xml/XmlCharacters.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentRenderer.h"
#include "viewer/documents/TranslatableContentProvider.h"

namespace {

bool isTextElement(const SegmentElement& element) {
    return !element.isTag() && element.kind != SegmentElementKind::Placeholder;
}

bool holdsNonXmlCharacter(const std::wstring& text) {
    return findNonXmlCharacter(text.data(), text.size()) != text.size();
}

} // namespace

Segment targetOfTypedText(const std::wstring& text) {
    std::wstring plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR
        // stays.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        plain += text[i];
    }
    Segment segment;
    appendSegmentText(segment, plain);
    return segment;
}

std::wstring typedTextOf(const Segment& target) {
    const std::wstring plain = renderSegmentText(target, false, false);
    std::wstring typed;
    typed.reserve(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // A CR goes in only before an LF that lacks one, so "a\nb" gives "a\r\nb" and "a\r\nb"
        // stays as it is.
        if (plain[i] == L'\n' && (i == 0 || plain[i - 1] != L'\r'))
            typed += L'\r';
        typed += plain[i];
    }
    return typed;
}

Segment xmlSafeTarget(const Segment& target) {
    bool clean = true;
    for (const SegmentElement& element : target)
        clean = clean && !holdsNonXmlCharacter(element.text) && !holdsNonXmlCharacter(element.extra);
    if (clean)
        return target;
    // Each run of text is cleaned whole and split into words anew, so that a character left out
    // between two letters leaves one word, as if it had never been typed.
    Segment safe;
    std::wstring run;
    const auto endRun = [&] {
        appendSegmentText(safe, xmlCharactersOnly(run, L'\n'));
        run.clear();
    };
    for (const SegmentElement& element : target) {
        if (isTextElement(element)) {
            run += element.text;
            continue;
        }
        endRun();
        // Tags and placeholders keep their place and kind; only their text and extra are cleaned.
        safe.emplace_back(element.kind, xmlCharactersOnly(element.text), xmlCharactersOnly(element.extra));
    }
    endRun();
    return safe;
}

TypedTargetResult setTypedTarget(TranslatableContentProvider& document, int32_t row,
                                 const std::wstring& text) {
    // A row that takes no edit says so whatever the text.
    Segment current;
    if (document.isRowUnusable(row) || !document.getTarget(row, current))
        return TypedTargetResult::Refused;
    const std::wstring shown = typedTextOf(current);
    const Segment typed = xmlSafeTarget(targetOfTypedText(text));
    // Comparing typed text rather than segments keeps the row's tags when its text is retyped
    // unchanged. The cleaned form counts too, so a paste that differs only by characters cleaned
    // away changes nothing.
    if (text == shown || typedTextOf(typed) == shown)
        return TypedTargetResult::Unchanged;
    // An empty target clears the row instead of setting an empty segment; a false from either call
    // is reported as Refused.
    const bool set = typed.empty() ? document.clearTarget(row) : document.setTarget(row, typed);
    return set ? TypedTargetResult::Set : TypedTargetResult::Refused;
}
