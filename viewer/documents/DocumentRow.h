#pragma once

#include "tmx_engine/SegmentElement.h"

#include <cstdint>
#include <string>

// Row flags of a bilingual document.
enum DocumentRowFlags : uint32_t {
    kRowTargetEdited = 1,    // the target was set through the provider
    kRowTargetConfirmed = 2, // the document marks the unit as translated or finished
    kRowUnusable = 4,        // empty source, a side of more than kMaxRowElements, or unpaired tags
    kRowCdata = 8,           // the unit's text came from a CDATA section
    kRowTargetDoneState = 16, // the target's state says it is translated, reviewed or final
    kRowLocked = 32,         // the document marks the unit as not to be translated
    kRowSeveralSegments = 64, // the unit's text is split into several segments
    kRowSegmentLocked = 128,  // the document marks a segment of the unit as locked
};

// A row that takes no edit: unusable, locked by the document, or one whose segments an edit of
// the whole text would merge or overwrite.
constexpr uint32_t kRowNotEditable = kRowUnusable | kRowLocked | kRowSeveralSegments | kRowSegmentLocked;

// A unit whose source or target holds more elements than this is not offered for editing.
constexpr size_t kMaxRowElements = 150;

// No byte position.
constexpr int64_t kNoPosition = -1;

// One translation unit of a document. The target is located by the byte offsets of its element
// in the document as read, so that a save copies every other byte unchanged:
//   targetStart         the '<' of the target's start tag
//   targetContentStart  the byte past that tag's '>'
//   targetContentEnd    the '<' of the target's end tag (for <t .../>: equal to content start)
//   targetEnd           the byte past the end tag's '>'
// A unit without a target has kNoPosition there, and insertAt names the byte past the end of
// its source element, where a new target element goes.
struct DocumentRow {
    Segment source;
    Segment target;
    Segment editedTarget;
    uint32_t flags = 0;

    int64_t targetStart = kNoPosition;
    int64_t targetContentStart = kNoPosition;
    int64_t targetContentEnd = kNoPosition;
    int64_t targetEnd = kNoPosition;
    bool targetSelfClosing = false; // written as <t .../>: reopened as <t ...>...</t> on saving
    std::wstring targetName;        // the element name of this unit's target
    int64_t insertAt = kNoPosition;
    // The namespace prefix of the unit's element ("x:" in <x:trans-unit>), which a target written
    // into it takes too; empty for an unprefixed one.
    std::wstring namePrefix;

    // A unit split into segments (markers <mrk mtype="seg" mid="..."> in its seg-source and
    // target): their number, the mid of the first one, and where the first marker of the target
    // stands: the bytes past its start tag, of its end tag's '<' and past its end tag. An edit
    // of a unit with one segment goes inside that marker, so the tool that split the unit still
    // finds it.
    int32_t segmentCount = 0;
    std::wstring segmentId;
    int64_t markerContentStart = kNoPosition;
    int64_t markerContentEnd = kNoPosition;
    int64_t markerEnd = kNoPosition;
    bool markerSelfClosing = false;
    // The marker's element name as written ("mrk", "x:mrk"): a reopened marker is closed by it.
    std::wstring markerName;
    // The target's elements before the marker's content and from its end tag on.
    size_t markerOpenIndex = 0;
    size_t markerCloseIndex = 0;

    bool hasTarget() const { return targetStart != kNoPosition; }
    bool hasTargetMarker() const { return markerEnd != kNoPosition; }
};

// Applies the unusable rule after a parse: an empty source, a side of more than
// kMaxRowElements elements, or tags that do not pair.
void markUnusableRow(DocumentRow& row);
