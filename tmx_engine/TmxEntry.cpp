/*
 * Finds one language's record in an entry's segment map, either inserting an empty record that
 * carries the code or, for read-only callers, answering with one shared empty record.
 */
#include "tmx_engine/TmxEntry.h"

LanguageSegment& segmentForLanguage(TmxEntry& entry, const std::wstring& code) {
    auto it = entry.segments.find(code);
    if (it == entry.segments.end()) {
        it = entry.segments.emplace(code, LanguageSegment()).first;
        it->second.language = code;
    }
    return it->second;
}

const LanguageSegment& findSegment(const TmxEntry& entry, const std::wstring& code) {
    static const LanguageSegment empty;
    auto it = entry.segments.find(code);
    return it == entry.segments.end() ? empty : it->second;
}
