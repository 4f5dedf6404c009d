/*
 * Turns XML reader events into TTX rows: a source "Tuv" starts a row, the first target "Tuv" of
 * the same "Tu" fills its target, and text goes to whichever side is open. Its state is which side
 * is open, a span count that ties a target to its unit, and the depth inside a "ut" whose content
 * is skipped.
 */
#include "viewer/documents/TtxParser.h"

#include "core/util/LanguageCode.h"
#include "core/xml/XmlAttributes.h"
#include "tmx_engine/Segment.h"

void TtxParser::onStartElement(const std::wstring& name, const XmlAttributes& attributes,
                             bool isEmpty) {
    // Inside a "ut" only nesting is tracked, so nothing there starts a side or a row.
    if (insideCode_ > 0) {
        insideCode_ += isEmpty ? 0 : 1;
        return;
    }
    DocumentRow* current = currentRow();
    if (name == L"ut" && current != nullptr && (inSource_ || inTarget_)) {
        (inSource_ ? current->source : current->target)
            .emplace_back(SegmentElementKind::EmptyTag, name, attributes.toMarkup());
        insideCode_ = isEmpty ? 0 : 1;
        return;
    }
    if (name == L"UserSettings") {
        sourceLanguage_ = attributes.get(L"SourceLanguage");
        targetLanguage_ = attributes.get(L"TargetLanguage");
    } else if (name == L"Tu") {
        // Both the start and the end of a "Tu" bump span_. Inside the first unit span_ is 1, so a
        // source there sets rowSpan_ to 1. After that unit ends span_ is 2, so a target "Tuv"
        // outside the unit is not taken.
        ++span_;
    } else if (name == L"Tuv" && !inSource_ && !inTarget_) {
        const std::wstring& language = attributes.get(L"Lang");
        if (sourceLanguage_.empty() || targetLanguage_.empty()) {
            return; // languages not known yet
        }
        // Tools write the settings' codes and the Tuvs' in different letter cases (EN-US and
        // en-US) and with either separator.
        if (sameLanguageCode(language, sourceLanguage_)) {
            addRow();
            rowSpan_ = span_;
            inSource_ = !isEmpty;
        } else if (sameLanguageCode(language, targetLanguage_)) {
            rememberTargetName(name);
            DocumentRow* row = currentRow();
            // Only the first target of the row's own unit counts.
            if (row == nullptr || rowSpan_ != span_ || row->hasTarget()) {
                return;
            }
            beginTarget(*row, name, isEmpty);
            inTarget_ = !isEmpty;
        }
    }
}

void TtxParser::onEndElement(const std::wstring& name, bool isEmpty) {
    if (insideCode_ > 0) {
        insideCode_ -= isEmpty ? 0 : 1;
        return;
    }
    if (name == L"Tu") {
        ++span_;
    } else if (name == L"Tuv") {
        DocumentRow* row = currentRow();
        if (row == nullptr) {
            return;
        }
        // An empty "Tuv" never sets inSource_, so the second clause gives the insert point when
        // this span's row has none yet and no target.
        if (inSource_ || (isEmpty && rowSpan_ == span_ && row->insertAt == kNoPosition &&
                          !row->hasTarget())) {
            // A new target goes right after the source "Tuv".
            row->insertAt = pastTag();
            inSource_ = false;
        } else if (inTarget_) {
            endTarget(*row, isEmpty);
            inTarget_ = false;
        }
    }
}

void TtxParser::characterData(const std::wstring& text) {
    DocumentRow* row = currentRow();
    if (row == nullptr || insideCode_ > 0) {
        return;
    }
    if (inSource_) {
        appendSegmentText(row->source, text);
    } else if (inTarget_) {
        appendSegmentText(row->target, text);
    }
}

void TtxParser::cdata(const std::wstring& text) {
    DocumentRow* row = currentRow();
    if (row != nullptr && (inSource_ || inTarget_) && insideCode_ == 0) {
        // The row is flagged as holding CDATA, and the text is then appended like character data.
        row->flags |= kRowCdata;
        characterData(text);
    }
}
