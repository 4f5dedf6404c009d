/*
 * Fills a TmxEntry from the XML callbacks of a single tu. Start tags record the unit's attributes
 * and each tuv's language, while end tags file each tuv's collected segment under its language.
 * While tuvs close, the best-ranked source variant is tracked, along with the ordered list of
 * variants. At the tu's end tag, the source and the entry's own target are swapped into place, and
 * the parse stops. Inside a seg, elements become tag elements of current_ and text is appended to
 * it.
 */
#include "tmx_engine/TmxEntryParser.h"

#include "core/util/LanguageCode.h"
#include "core/xml/TuvLanguage.h"
#include "tmx_engine/PackedDate.h"
#include "tmx_engine/Segment.h"

TmxEntryParser::TmxEntryParser(TmxEntry& entry, const std::wstring& defaultSourceLanguage, uint32_t targetOrdinal)
    : entry_(entry), defaultSourceLanguage_(defaultSourceLanguage), targetOrdinal_(targetOrdinal) {
    current_.reserve(256);
}

void TmxEntryParser::startElement(const std::wstring& name, const XmlAttributes& attributes, bool isEmpty) {
    if (inSeg_) {
        // Inside a seg every element counts as inline markup, so tuv or tu names are not matched
        // as structure here.
        appendSegmentStartTag(current_, name, attributes, isEmpty);
        return;
    }
    if (name == L"tu") {
        if (inTu_) {
            // The tu we were reading never closed: what follows belongs to the next unit.
            stop();
            return;
        }
        inTu_ = true;
        // Kept apart from the entry's language because sourceRank must see the unit's own srclang,
        // empty when absent, not the default fallback.
        unitSrcLang_ = trimAndNormaliseLanguageCode(attributes.get(L"srclang"));
        entry_.sourceLanguage = unitSrcLang_;
        if (entry_.sourceLanguage.empty())
            entry_.sourceLanguage = defaultSourceLanguage_;
        entry_.tuid = attributes.get(L"tuid");
        entry_.creationId = attributes.get(L"creationid");
        entry_.changeId = attributes.get(L"changeid");
        entry_.creationDate = parsePackedDate(attributes.get(L"creationdate"));
        entry_.changeDate = parsePackedDate(attributes.get(L"changedate"));
    } else if (name == L"tuv") {
        language_ = trimAndNormaliseLanguageCode(tuvLanguageAttribute(attributes));
        // Reset for each tuv, so a tuv without a seg ranks 0 and is not listed as a variant.
        segSeen_ = false;
    } else if (name == L"seg") {
        inSeg_ = true;
        segSeen_ = true;
    }
}

void TmxEntryParser::endElement(const std::wstring& name, bool isEmpty) {
    if (inSeg_) {
        if (name == L"seg")
            inSeg_ = false;
        else
            appendSegmentEndTag(current_, name, isEmpty);
        return;
    }
    if (name == L"tuv") {
        // The comparison is strict, so the first tuv of the highest rank stays the source.
        // sourceIndex_ is the slot this tuv takes in variants_ when pushed next.
        const int rank = segSeen_ ? sourceRank(language_, defaultSourceLanguage_, unitSrcLang_) : 0;
        if (rank > sourceRank_) {
            sourceRank_ = rank;
            sourceLanguage_ = language_;
            source_ = current_;
            sourceIndex_ = variants_.size();
        }
        if (segSeen_ && targetOrdinal_ != kNoTarget)
            variants_.push_back(LanguageSegment{language_, current_});
        // Each tuv, a seg-less one included, replaces its language's record. current_ gets the old
        // segment back and is cleared for reuse.
        LanguageSegment& record = segmentForLanguage(entry_, language_);
        record.language = language_;
        record.segment.swap(current_);
        current_.clear();
    } else if (name == L"tu" && inTu_) {
        // Other tuvs of a language keep the last one's segment; the source's language keeps the
        // source, which the hits were found in.
        if (sourceRank_ > 0) {
            entry_.sourceLanguage = sourceLanguage_;
            // The target this entry was made for: the variants after the source is taken out.
            const size_t target = targetOrdinal_ < sourceIndex_ ? targetOrdinal_ : size_t(targetOrdinal_) + 1;
            if (targetOrdinal_ != kNoTarget && target < variants_.size() && variants_[target].language != sourceLanguage_)
                segmentForLanguage(entry_, variants_[target].language).segment.swap(variants_[target].segment);
            // Runs after the target's swap, so the source's language shows the source even when a
            // later tuv of that language overwrote it.
            segmentForLanguage(entry_, sourceLanguage_).segment.swap(source_);
        }
        // Only this path marks the entry complete, and stop keeps the parser from reading into the
        // next unit.
        complete_ = true;
        stop();
    }
}

void TmxEntryParser::characterData(const std::wstring& text) {
    // Text outside a seg is dropped.
    if (inSeg_)
        appendSegmentText(current_, text);
}

void TmxEntryParser::cdata(const std::wstring& text) {
    if (inSeg_)
        appendSegmentText(current_, text);
}
