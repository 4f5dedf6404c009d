#include "viewer/documents/XliffParser.h"

#include "core/util/StringUtils.h"
#include "core/xml/XmlAttributes.h"
#include "tmx_engine/Segment.h"

#include <algorithm>

namespace {

bool isTargetName(const std::wstring& name) {
    return name == L"target" || name == L"TRADOS_target";
}

bool containsNoCase(const std::wstring& text, const wchar_t* word) {
    return toLowerCase(text).find(word) != std::wstring::npos;
}

// The states of a target that say its translation is done: translated, reviewed or final.
bool isDoneState(const std::wstring& state) {
    return state == L"translated" || state == L"signed-off" || state == L"final" ||
           state.compare(0, 13, L"needs-review-") == 0;
}

bool isXliffNamespace(const std::wstring& uri) {
    return uri == L"urn:oasis:names:tc:xliff:document:1.2" || uri == L"urn:oasis:names:tc:xliff:document:1.1" ||
           uri == L"urn:oasis:names:tc:xliff:document:1.0";
}

// Elements whose content is the original's native code (the formatting a tag stands for).
bool isCodeElement(const std::wstring& name) {
    return name == L"bpt" || name == L"ept" || name == L"it" || name == L"ut";
}

bool isSegmentMarker(const std::wstring& name, const XmlAttributes& attributes) {
    return name == L"mrk" && attributes.get(L"mtype") == L"seg";
}

// A boolean attribute as XML Schema writes it: "true" or "1" (any case, blanks around).
bool isTrue(const std::wstring& value) {
    const std::wstring trimmed = toLowerCase(trim(value));
    return trimmed == L"true" || trimmed == L"1";
}

// The blanks and line ends that lay a document out; any other text is content.
bool isLayoutOnly(const std::wstring& text) {
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

// A root of XLIFF 2: in its namespace (which 2.1 and 2.2 keep), or an "xliff" whose version is 2
// or 2.x. Such a document has units of another shape, which this reader does not know.
bool isXliff2Root(const std::wstring& rawName, const XmlAttributes& attributes) {
    const size_t colon = rawName.find(L':');
    const std::wstring prefix = colon == std::wstring::npos ? std::wstring() : rawName.substr(0, colon);
    const std::wstring namespaceAttribute = prefix.empty() ? std::wstring(L"xmlns") : L"xmlns:" + prefix;
    if (attributes.get(namespaceAttribute) == L"urn:oasis:names:tc:xliff:document:2.0") {
        return true;
    }
    const std::wstring localName = colon == std::wstring::npos ? rawName : rawName.substr(colon + 1);
    const std::wstring version = trim(attributes.get(L"version"));
    return localName == L"xliff" && version.compare(0, 1, L"2") == 0 &&
           (version.size() == 1 || version[1] == L'.');
}

} // namespace

void XliffParser::bindPrefixes(const XmlAttributes& attributes) {
    prefixMarks_.push_back(prefixes_.size());
    for (size_t i = 0; i < attributes.size(); ++i) {
        const std::wstring& name = attributes.nameAt(i);
        if (name.size() > 6 && name.compare(0, 6, L"xmlns:") == 0) {
            prefixes_.emplace_back(name.substr(6), isXliffNamespace(attributes.valueAt(i)));
        }
    }
}

void XliffParser::unbindPrefixes() {
    if (!prefixMarks_.empty()) {
        prefixes_.resize(prefixMarks_.back());
        prefixMarks_.pop_back();
    }
}

const std::wstring& XliffParser::xliffName(const std::wstring& rawName) {
    const size_t colon = rawName.find(L':');
    if (colon == std::wstring::npos || colon == 0) {
        return rawName;
    }
    for (size_t i = prefixes_.size(); i-- > 0;) {
        if (prefixes_[i].first.size() == colon && rawName.compare(0, colon, prefixes_[i].first) == 0) {
            if (!prefixes_[i].second) {
                break;
            }
            localName_.assign(rawName, colon + 1, std::wstring::npos);
            return localName_;
        }
    }
    return rawName;
}

Segment* XliffParser::textSegment() {
    if (inAlternativeSource_) {
        return &alternative_.source;
    }
    if (inAlternativeTarget_) {
        return &alternative_.target;
    }
    DocumentRow* row = currentRow();
    if (row == nullptr || !inUnit_) {
        return nullptr;
    }
    return inSource_ ? &row->source : inTarget_ ? &row->target : nullptr;
}

void XliffParser::onStartElement(const std::wstring& rawName, const XmlAttributes& attributes,
                               bool isEmpty) {
    if (!sawRoot_) {
        sawRoot_ = true;
        if (isXliff2Root(rawName, attributes)) {
            xliff2_ = true;
            stop();
            return;
        }
    }
    bindPrefixes(attributes);
    const std::wstring& name = xliffName(rawName);
    if (name == L"group" && !inUnit_) {
        if (!isEmpty) {
            const std::wstring& translate = attributes.get(L"translate");
            const bool inherited = !groupLocked_.empty() && groupLocked_.back();
            groupLocked_.push_back(translate == L"no" || (translate != L"yes" && inherited));
        }
        return;
    }
    if (name == L"trans-unit") {
        inUnit_ = true;
        inAlternative_ = inSource_ = inTarget_ = false;
        inAlternativeSource_ = inAlternativeTarget_ = false;
        insidePlaceholder_ = 0;
        placeholderText_ = false;
        insideCode_ = 0;
        inSegSource_ = false;
        sourceMarkers_ = targetMarkers_ = 0;
        targetDepth_ = markerDepth_ = 0;
        segSourceDepth_ = sourceMarkerDepth_ = segSourceCodeDepth_ = 0;
        sourceTextOutside_ = targetTextOutside_ = false;
        DocumentRow& row = addRow();
        // The unit's own "translate" wins; without one, the nearest group's counts.
        const std::wstring& translate = attributes.get(L"translate");
        if (translate == L"no" || (translate != L"yes" && !groupLocked_.empty() && groupLocked_.back())) {
            row.flags |= kRowLocked;
        }
        // A target written into the unit later is an element of the same namespace.
        row.namePrefix.assign(rawName, 0, rawName.size() - name.size());
        return;
    }
    if (name == L"file" && !inUnit_ && targetLanguage_.empty()) {
        targetLanguage_ = attributes.get(L"target-language");
        return;
    }
    if (!inUnit_) {
        return; // nothing outside a unit belongs to a row
    }
    if (inTarget_ && !isEmpty) {
        ++targetDepth_;
    }
    if (inSegSource_) {
        startInSegSource(name, isEmpty);
    }
    if (startSegmentMarker(*currentRow(), rawName, name, attributes, isEmpty)) {
        return;
    }
    if (name == L"seg-source" && !inAlternative_ && !inSource_ && !inTarget_) {
        inSegSource_ = !isEmpty;
        return;
    }
    if (name == L"alt-trans" && !inSource_ && !inTarget_) {
        inAlternative_ = true;
        alternative_ = DocumentRow();
        return;
    }
    if (name == L"source" && !inSource_ && !inTarget_ && !inAlternativeSource_ &&
        !inAlternativeTarget_) {
        if (!isEmpty) {
            (inAlternative_ ? inAlternativeSource_ : inSource_) = true;
        }
        return;
    }
    if (isTargetName(name) && !inSource_ && !inTarget_ && !inAlternativeSource_ &&
        !inAlternativeTarget_) {
        if (inAlternative_) {
            inAlternativeTarget_ = !isEmpty;
            return;
        }
        DocumentRow& row = *currentRow();
        if (!row.hasTarget()) {
            beginTarget(row, rawName, isEmpty);
            inTarget_ = !isEmpty;
            if (isDoneState(attributes.get(L"state"))) {
                row.flags |= kRowTargetDoneState;
            }
        }
        return;
    }
    if (Segment* segment = textSegment()) {
        if (insideCode_ > 0) {
            insideCode_ += isEmpty ? 0 : 1;
            return;
        }
        if (insidePlaceholder_ > 0) {
            // Whatever a placeholder holds is its native code: part of it, not of the segment.
            insidePlaceholder_ += !isEmpty && name == L"ph" ? 1 : 0;
            return;
        }
        if (name == L"ph") {
            // A placeholder, whether or not the element has content: what a "ph" holds is the
            // original's native code, not text to translate. It is shown by its "x", else its
            // "id", else (when it has neither) by that code, so that it never goes unseen.
            std::wstring label = attributes.get(L"x");
            if (label.empty()) {
                label = attributes.get(L"id");
            }
            if (label.empty() && isEmpty) {
                label = name; // nothing names it: it shows as what it is
            }
            segment->emplace_back(SegmentElementKind::Placeholder, label);
            if (!isEmpty) {
                placeholderText_ = label.empty();
                ++insidePlaceholder_;
            }
        } else if (isCodeElement(name)) {
            // One tag for the element; its content, the native code, is no text of the unit.
            segment->emplace_back(SegmentElementKind::EmptyTag, name, attributes.toMarkup());
            insideCode_ = isEmpty ? 0 : 1;
        } else {
            appendSegmentStartTag(*segment, name, attributes, isEmpty);
        }
        return;
    }
    if (inAlternative_) {
        return;
    }
    if (name == L"sdl:seg" && isTrue(attributes.get(L"locked"))) {
        currentRow()->flags |= kRowSegmentLocked;
    }
    if ((name == L"sdl:seg" && containsNoCase(attributes.get(L"conf"), L"translated")) ||
        (name == L"iws:status" &&
         containsNoCase(attributes.get(L"translation_status"), L"finished"))) {
        currentRow()->flags |= kRowTargetConfirmed;
    }
}

void XliffParser::onEndElement(const std::wstring& rawName, bool isEmpty) {
    // An empty element's end comes right after its start: its bindings held for itself alone.
    const std::wstring& name = xliffName(rawName);
    unbindPrefixes();
    if (name == L"group" && !inUnit_) {
        if (!isEmpty && !groupLocked_.empty()) {
            groupLocked_.pop_back();
        }
        return;
    }
    if (!inUnit_) {
        return;
    }
    DocumentRow& row = *currentRow();
    if (inTarget_ && !isEmpty && targetDepth_ > 0) {
        endSegmentMarker(row, name);
        --targetDepth_;
    }
    if (inSegSource_ && !isEmpty && segSourceDepth_ > 0) {
        endInSegSource();
    }
    // The elements that frame a segment come first: their end adds nothing to it.
    if (isTargetName(name) && (inTarget_ || inAlternativeTarget_ || isEmpty)) {
        rememberTargetName(name);
        if (inAlternativeTarget_) {
            inAlternativeTarget_ = false;
        } else if (inTarget_) {
            endTarget(row, false);
            inTarget_ = false;
        }
        return;
    }
    if (name == L"source" && (inSource_ || inAlternativeSource_ || isEmpty)) {
        if (inAlternativeSource_) {
            inAlternativeSource_ = false;
        } else if (!inAlternative_) {
            inSource_ = false;
            row.insertAt = std::max(row.insertAt, pastTag());
        }
        return;
    }
    if (name == L"seg-source" && !inAlternative_ && !inSource_ && !inTarget_) {
        row.insertAt = std::max(row.insertAt, pastTag());
        inSegSource_ = false;
        return;
    }
    if (name == L"alt-trans" && inAlternative_ && !inAlternativeSource_ && !inAlternativeTarget_) {
        inAlternative_ = false;
        return;
    }
    if (name == L"trans-unit" && !inSource_ && !inTarget_) {
        inUnit_ = inAlternative_ = false;
        row.segmentCount = std::max(sourceMarkers_, targetMarkers_);
        // Text outside a side's markers is no part of any segment: an edit of the one marker
        // would leave it, so that words deleted in the field came back. Such a side counts as
        // split, as another tool would see it.
        const bool textOutside = (sourceMarkers_ > 0 && sourceTextOutside_) ||
                                 (targetMarkers_ > 0 && targetTextOutside_);
        if (row.segmentCount > 1 || textOutside) {
            row.flags |= kRowSeveralSegments;
        }
        return;
    }
    if (insideCode_ > 0) {
        insideCode_ -= isEmpty ? 0 : 1;
        return;
    }
    if (name == L"ph" && !isEmpty && insidePlaceholder_ > 0) {
        if (--insidePlaceholder_ == 0 && placeholderText_) {
            // A placeholder that nothing named, not even code, shows as what it is.
            Segment* segment = textSegment();
            if (segment != nullptr && !segment->empty() && segment->back().text.empty()) {
                segment->back().text = name;
            }
        }
        return;
    }
    if (Segment* segment = textSegment()) {
        if (!isEmpty && name != L"ph" && insidePlaceholder_ == 0) {
            appendSegmentEndTag(*segment, name, false);
        }
    }
}

void XliffParser::characterData(const std::wstring& text) {
    if (insideCode_ > 0) {
        return;
    }
    if (insidePlaceholder_ > 0) {
        appendPlaceholderText(text);
        return;
    }
    noteTextOutsideMarkers(text);
    if (Segment* segment = textSegment()) {
        appendSegmentText(*segment, text);
    }
}

void XliffParser::cdata(const std::wstring& text) {
    noteTextOutsideMarkers(text);
    Segment* segment = textSegment();
    if (segment == nullptr || insideCode_ > 0) {
        return;
    }
    if (insidePlaceholder_ > 0) {
        appendPlaceholderText(text);
        return;
    }
    if (!inAlternative_) {
        currentRow()->flags |= kRowCdata;
    }
    appendSegmentText(*segment, text);
}

void XliffParser::appendPlaceholderText(const std::wstring& text) {
    Segment* segment = textSegment();
    if (!placeholderText_ || segment == nullptr || segment->empty() ||
        segment->back().kind != SegmentElementKind::Placeholder) {
        return;
    }
    // Capped: the label is for the eye, and the code may be long.
    std::wstring& label = segment->back().text;
    if (label.size() < kMaxPlaceholderLabel) {
        label.append(text, 0, kMaxPlaceholderLabel - label.size());
    }
}

bool XliffParser::startSegmentMarker(DocumentRow& row, const std::wstring& rawName, const std::wstring& name,
                                     const XmlAttributes& attributes, bool isEmpty) {
    if (inAlternative_ || !isSegmentMarker(name, attributes) || insideCode_ > 0 ||
        insidePlaceholder_ > 0) {
        return false;
    }
    if (inSegSource_) {
        if (++sourceMarkers_ == 1) {
            row.segmentId = attributes.get(L"mid");
        }
        if (!isEmpty && sourceMarkerDepth_ == 0) {
            sourceMarkerDepth_ = segSourceDepth_;
        }
        return true; // seg-source is read past otherwise
    }
    if (!inTarget_ || ++targetMarkers_ > 1) {
        return false;
    }
    if (row.segmentId.empty()) {
        row.segmentId = attributes.get(L"mid");
    }
    // The marker is a tag of the target like any other; its place is remembered besides.
    row.markerContentStart = pastTag();
    row.markerName = rawName;
    row.markerOpenIndex = row.target.size();
    appendSegmentStartTag(row.target, name, attributes, isEmpty);
    if (isEmpty) {
        row.markerSelfClosing = true;
        row.markerContentEnd = row.markerEnd = row.markerContentStart;
        row.markerCloseIndex = row.markerOpenIndex;
    } else {
        markerDepth_ = targetDepth_;
    }
    return true;
}

void XliffParser::endSegmentMarker(DocumentRow& row, const std::wstring& name) {
    if (markerDepth_ == 0 || targetDepth_ != markerDepth_ || name != L"mrk") {
        return;
    }
    markerDepth_ = 0;
    row.markerContentEnd = markupByteOffset();
    row.markerEnd = pastTag();
    row.markerCloseIndex = row.target.size();
}

void XliffParser::startInSegSource(const std::wstring& name, bool isEmpty) {
    if (isEmpty) {
        return;
    }
    ++segSourceDepth_;
    // What a code element holds outside a marker is the original's native code, not text.
    if (segSourceCodeDepth_ == 0 && sourceMarkerDepth_ == 0 && (isCodeElement(name) || name == L"ph")) {
        segSourceCodeDepth_ = segSourceDepth_;
    }
}

void XliffParser::endInSegSource() {
    if (segSourceDepth_ == sourceMarkerDepth_) {
        sourceMarkerDepth_ = 0;
    }
    if (segSourceDepth_ == segSourceCodeDepth_) {
        segSourceCodeDepth_ = 0;
    }
    --segSourceDepth_;
}

void XliffParser::noteTextOutsideMarkers(const std::wstring& text) {
    if (!inUnit_ || inAlternative_ || isLayoutOnly(text)) {
        return;
    }
    if (inSegSource_ && sourceMarkerDepth_ == 0 && segSourceCodeDepth_ == 0) {
        sourceTextOutside_ = true;
    } else if (inTarget_ && markerDepth_ == 0 && insideCode_ == 0 && insidePlaceholder_ == 0) {
        targetTextOutside_ = true;
    }
}
