#pragma once

#include "core/xml/XmlParser.h"
#include "tmx_engine/TmxEntry.h"

#include <string>

// Reads one translation unit into a TmxEntry, from a stream that starts at the tu's "<". The
// entry's source is the variant that the index took as the unit's source, settled by the same
// rule with the memory's srclang (defaultSourceLanguage) as reference.
class TmxEntryParser : public XmlParser {
public:
    TmxEntryParser(TmxEntry& entry, const std::wstring& defaultSourceLanguage);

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
};
