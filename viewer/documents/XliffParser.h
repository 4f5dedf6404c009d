#pragma once

#include "viewer/documents/DocumentParser.h"

#include <utility>
#include <vector>

// Reads an XLIFF document: one row per "trans-unit", its "source" and first "target" (or
// "TRADOS_target") with inline codes as tags, and the status markers "sdl:seg conf" and
// "iws:status translation_status". Alternatives ("alt-trans") are read past. A unit marked
// translate="no", or inside a group so marked, is locked (the nearest "translate" counts), and a
// target whose "state" says it is done is marked so. Elements whose prefix is bound to an XLIFF
// 1.x namespace ("x:trans-unit") are read as the unprefixed ones. A document whose root is XLIFF 2
// is not read: the parse stops at its root, and isXliff2() says why.
// The most characters of a placeholder's content that name it.
constexpr size_t kMaxPlaceholderLabel = 200;

class XliffParser : public DocumentParser {
public:
    using DocumentParser::DocumentParser;

    // The "target-language" of the first "file" element; empty when it names none.
    const std::wstring& targetLanguage() const { return targetLanguage_; }
    // Whether the root is XLIFF 2 (its namespace, or a "version" of 2.x); the parse then failed.
    bool isXliff2() const { return xliff2_; }

private:
    void onStartElement(const std::wstring& rawName, const XmlAttributes& attributes, bool isEmpty) override;
    void onEndElement(const std::wstring& rawName, bool isEmpty) override;
    // The element's own XLIFF name: without its prefix when that is bound to XLIFF.
    const std::wstring& xliffName(const std::wstring& rawName);
    // The namespace prefixes an element binds, kept while it is open.
    void bindPrefixes(const XmlAttributes& attributes);
    void unbindPrefixes();
    void characterData(const std::wstring& text) override;
    void cdata(const std::wstring& text) override;

    // The segment that text and inline codes go to now, or null.
    Segment* textSegment();
    // Text inside a placeholder's element: it names the placeholder that has no "x" or "id".
    void appendPlaceholderText(const std::wstring& text);
    // The segment markers of seg-source and target; true when the element was one.
    bool startSegmentMarker(DocumentRow& row, const std::wstring& rawName, const std::wstring& name,
                            const XmlAttributes& attributes, bool isEmpty);
    void endSegmentMarker(DocumentRow& row, const std::wstring& name);
    // The elements inside seg-source: where its marker and its code elements stand.
    void startInSegSource(const std::wstring& name, bool isEmpty);
    void endInSegSource();
    // Text of seg-source or of the target that stands outside every segment marker.
    void noteTextOutsideMarkers(const std::wstring& text);

    bool inUnit_ = false;
    bool inAlternative_ = false;
    bool inSource_ = false;
    bool inTarget_ = false;
    bool inAlternativeSource_ = false;
    bool inAlternativeTarget_ = false;
    // Depth of "ph" elements with content, whose native code is left out of the text.
    int32_t insidePlaceholder_ = 0;
    // The outermost placeholder is named by its content.
    bool placeholderText_ = false;
    // Depth of elements inside a code element ("bpt", "ept", "it", "ut" with content): their
    // content is the original's native markup, not text to translate.
    int32_t insideCode_ = 0;
    bool inSegSource_ = false;
    // Segment markers met in the unit's seg-source and in its target.
    int32_t sourceMarkers_ = 0;
    int32_t targetMarkers_ = 0;
    // Elements open inside the target, and the depth at which its first marker stands (0: none
    // open).
    int32_t targetDepth_ = 0;
    int32_t markerDepth_ = 0;
    // Elements open inside seg-source, and the depths at which its open marker and the
    // outermost open code element stand (0: none).
    int32_t segSourceDepth_ = 0;
    int32_t sourceMarkerDepth_ = 0;
    int32_t segSourceCodeDepth_ = 0;
    // Text (more than layout blanks) outside the segment markers of seg-source and target: the
    // side is not one segment that its marker holds whole.
    bool sourceTextOutside_ = false;
    bool targetTextOutside_ = false;
    bool sawRoot_ = false;
    bool xliff2_ = false;
    std::wstring targetLanguage_;
    // Prefixes bound by the open elements, innermost last, each with whether it names XLIFF; and
    // for each open element the number of bindings before it.
    std::vector<std::pair<std::wstring, bool>> prefixes_;
    std::vector<size_t> prefixMarks_;
    std::wstring localName_;
    // For each open group, whether its units are locked (its own "translate" or its parent's).
    std::vector<bool> groupLocked_;
    // Text of alternatives is read into this and dropped.
    DocumentRow alternative_;
};
