#include "tmx_engine/TmxParser.h"

#include "core/util/LanguageCode.h"
#include "core/xml/TuvLanguage.h"
#include "tmx_engine/TmxEntry.h"
#include "tmx_engine/TmxIndexBuilder.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/WordTokenizer.h"

namespace {

// Enough for the longest segments met in practice; more are freed.
constexpr size_t kMaxSpareElements = 4096;

} // namespace

TmxParser::TmxParser(TmxIndexBuilder& builder) : TmxParser(static_cast<TmxEntrySink&>(builder)) {}

TmxParser::TmxParser(TmxEntrySink& builder) : builder_(builder) {
    current_.reserve(128);
    savedSource_.reserve(128);
}

void TmxParser::startElement(const std::wstring& name, const XmlAttributes& attributes, bool isEmpty) {
    if (root_ == Root::NotYet) {
        root_ = name == L"tmx" ? Root::Tmx : Root::Other;
        if (root_ == Root::Other && tmxRootRequired_) {
            stop();
            return;
        }
    }
    if (inSeg_) {
        // Only kinds and names matter here: the segment feeds counts and terms, so the attribute
        // text is not rendered.
        if (!targetSegment_)
            setSegmentStartTag(newElement(), name, attributes, isEmpty, false);
        return;
    }
    if (inTu_) {
        if (name == L"tuv") {
            language_ = trimAndNormaliseLanguageCode(tuvLanguageAttribute(attributes));
            recycle(current_);
            tuvSeen_ = true;
        } else if (name == L"seg") {
            needsEarlierText_ = needsEarlierText_ || !tuvSeen_;
            inSeg_ = true;
            // Only a segment that may become the source is read: the terms are the source's.
            segmentRank_ = sourceRank(language_, builder_.header().srcLang, unitSrcLang_);
            targetSegment_ = segmentRank_ <= savedRank_;
            if (targetSegment_)
                recycle(current_);
        }
        return;
    }
    if (name == L"tu") {
        tuOffset_.store(static_cast<uint32_t>(markupByteOffset()), std::memory_order_relaxed);
        inTu_ = true;
        // Only a memory that leaves the source to its units asks for the unit's own srclang.
        if (anySourceLanguage(builder_.header().srcLang))
            unitSrcLang_ = trimAndNormaliseLanguageCode(attributes.get(L"srclang"));
    } else if (name == L"tmx") {
        needsEarlierText_ = true;
        builder_.header().version = attributes.get(L"version");
    } else if (name == L"header") {
        needsEarlierText_ = true;
        TmxHeader& header = builder_.header();
        header.creationTool = attributes.get(L"creationtool");
        header.creationToolVersion = attributes.get(L"creationtoolversion");
        header.oTmf = attributes.get(L"o-tmf");
        header.srcLang = trimAndNormaliseLanguageCode(attributes.get(L"srclang"));
        header.creationDate = parsePackedDate(attributes.get(L"creationdate"));
    }
}

void TmxParser::endElement(const std::wstring& name, bool isEmpty) {
    if (inSeg_) {
        if (name == L"seg") {
            inSeg_ = false;
            if (variantCount_ == variants_.size())
                variants_.emplace_back();
            variants_[variantCount_++] = language_;
            if (!targetSegment_) {
                savedLanguage_ = language_;
                savedSource_.swap(current_);
                savedRank_ = segmentRank_;
                savedIndex_ = variantCount_ - 1;
            }
            recycle(current_);
            targetSegment_ = false;
        } else if (!targetSegment_ && !isEmpty) {
            // (The end of an empty tag adds nothing: its start made the element.)
            setSegmentEndTag(newElement(), name);
        }
        return;
    }
    if (!inTu_)
        return;
    if (name == L"tuv") {
        recycle(current_);
    } else if (name == L"tu") {
        settleUnit();
        clearUnit();
    }
}

void TmxParser::settleUnit() {
    const bool hasSource = savedRank_ > 0;
    const bool ownPrefix = builder_.languageMode() == 1;
    bool entered = false; // the source went to an entry of this unit already
    for (size_t i = 0; i < variantCount_; ++i) {
        if (hasSource && i == savedIndex_)
            continue;
        const std::wstring& language = variants_[i];
        builder_.enterLanguage(language);
        if (!hasSource || !ownPrefix)
            continue;
        const wchar_t prefix = builder_.prefixOf(language);
        if (entered)
            builder_.repeatEntry(savedLanguage_, savedSource_, prefix, tuOffset());
        else
            builder_.addEntry(savedLanguage_, savedSource_, prefix, tuOffset());
        entered = true;
    }
    // With one prefix for all languages the source is one entry of its own.
    if (hasSource && !ownPrefix)
        builder_.addEntry(savedLanguage_, savedSource_, TmxIndexBuilder::kSharedPrefix, tuOffset());
}

void TmxParser::clearUnit() {
    recycle(savedSource_);
    savedLanguage_.clear();
    savedRank_ = 0;
    savedIndex_ = 0;
    variantCount_ = 0;
    unitSrcLang_.clear();
    inTu_ = false;
}

void TmxParser::characterData(const std::wstring& text) {
    appendText(text);
}

void TmxParser::cdata(const std::wstring& text) {
    appendText(text);
}

void TmxParser::appendText(const std::wstring& text) {
    // Only the source text feeds terms; text of a segment that cannot be the source is not even
    // tokenized.
    if (!inSeg_ || targetSegment_)
        return;
    // As appendSegmentText does, with elements taken over from the spares.
    WordTokenizer tokenizer(text, &token_);
    while (tokenizer.start() != tokenizer.end()) {
        const SegmentElement& token = tokenizer.token();
        SegmentElement& element = newElement();
        element.kind = token.kind;
        element.text = token.text;
        element.extra = token.extra;
        if (tokenizer.advance())
            tokenizer.next();
    }
}

SegmentElement& TmxParser::newElement() {
    // Tags take spares too: elements made anew for them would crowd the spares, which are capped,
    // and push out the elements whose strings have grown to the room words need.
    if (spare_.empty()) {
        current_.emplace_back();
    } else {
        current_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    return current_.back();
}

void TmxParser::recycle(Segment& segment) {
    for (SegmentElement& element : segment) {
        if (spare_.size() >= kMaxSpareElements)
            break;
        spare_.push_back(std::move(element));
    }
    segment.clear();
}
