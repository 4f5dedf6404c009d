#pragma once

#include "core/xml/XmlParser.h"
#include "tmx_engine/TmxEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads one translation unit into a TmxEntry, from a stream that starts at the tu's "<". The
// entry's source is the variant that the index took as the unit's source, settled by the same
// rule with the memory's srclang (defaultSourceLanguage) as reference.
//
// The index makes one entry for each other variant of a unit, in the unit's order; targetOrdinal
// names the one this entry was made for (0 for the first variant after the source is taken out),
// or is kNoTarget. That variant's segment is the one its language shows, so that two targets of
// one language each show their own text; other languages keep their last variant.
class TmxEntryParser : public XmlParser {
public:
    static constexpr uint32_t kNoTarget = 0xFFFFFFFFu;

    TmxEntryParser(TmxEntry& entry, const std::wstring& defaultSourceLanguage, uint32_t targetOrdinal = kNoTarget);

    // True once the tu's end tag was read. A parse that stopped at the start of a following tu,
    // or ran out of input, leaves the entry incomplete.
    bool complete() const { return complete_; }

protected:
    void startElement(const std::wstring& name, const XmlAttributes& attributes, bool isEmpty) override;
    void endElement(const std::wstring& name, bool isEmpty) override;
    void characterData(const std::wstring& text) override;
    void cdata(const std::wstring& text) override;

private:
    TmxEntry& entry_;
    std::wstring defaultSourceLanguage_;
    bool inTu_ = false;
    bool inSeg_ = false;
    bool complete_ = false;
    std::wstring language_;
    Segment current_;
    // The unit's source so far, by the rule the index uses (sourceRank against the memory's
    // srclang): a later tuv of its language must not take its place in the entry.
    std::wstring sourceLanguage_;
    Segment source_;
    int sourceRank_ = 0;
    // The current tuv holds a seg: only such a tuv is a variant that the index may take.
    bool segSeen_ = false;
    // The unit's own srclang as written (normalised), empty when it names none.
    std::wstring unitSrcLang_;
    // The variants (tuvs with a seg) in the unit's order, kept while an entry's own target is
    // asked for: which of them is the source is known only at the unit's end.
    uint32_t targetOrdinal_;
    std::vector<LanguageSegment> variants_;
    size_t sourceIndex_ = 0;
};
