#pragma once

#include "tmx_engine/SegmentElement.h"

#include <cstdint>
#include <string>

// Why a row takes no edit, most telling reason first.
enum class RowRefusal {
    None,           // the row takes edits
    NoRow,          // no such row
    Locked,         // the document marks the unit as not to be translated
    SegmentLocked,  // the document marks a segment of the unit as locked
    SeveralSegments, // the unit is split into segments, which one text would merge
    NoSource,       // the unit has no source text
    Unusable,       // its source or target is too long, or its tags do not pair
};

// What the viewer sees of a bilingual document: rows of source and target segments with status
// flags, and targets that can be edited and saved back into the document. The class itself is
// the empty provider (a document that could not be opened); row operations answer false or
// nothing for a row outside 0 .. rowCount() - 1.
class TranslatableContentProvider {
public:
    TranslatableContentProvider() = default;
    virtual ~TranslatableContentProvider() = default;
    TranslatableContentProvider(const TranslatableContentProvider&) = delete;
    TranslatableContentProvider& operator=(const TranslatableContentProvider&) = delete;

    virtual bool failed() const { return true; }
    // Whether the document failed because it is XLIFF 2, which is not read (the user is told so
    // rather than that the file is unreadable).
    virtual bool isXliff2() const { return false; }
    virtual std::wstring path() const { return std::wstring(); }
    // The language the document is translated into, as the document names it; empty when it
    // names none.
    virtual std::wstring targetLanguage() const { return std::wstring(); }
    virtual int32_t rowCount() const { return 0; }
    virtual bool isTargetEdited(int32_t row) const { return false; }
    virtual bool isTargetConfirmed(int32_t row) const { return false; }
    // Unusable rows take no edit; a locked row (one the document marks as not to be
    // translated) counts among them.
    virtual bool isRowUnusable(int32_t row) const { return false; }
    virtual bool isRowLocked(int32_t row) const { return false; }
    virtual RowRefusal rowRefusal(int32_t row) const { return RowRefusal::NoRow; }
    virtual bool getSource(int32_t row, Segment& out) const { return false; }
    // The edited target when the row was edited (even when it is empty), else the target read.
    virtual bool getTarget(int32_t row, Segment& out) const { return false; }
    virtual bool setTarget(int32_t row, const Segment& target) { return false; }
    virtual bool clearTarget(int32_t row) { return false; }
    // Writes the edited targets into the document; false leaves the document as it was.
    virtual bool save() { return false; }

    // The one shared empty provider, which stands for "no document".
    static TranslatableContentProvider& empty();
};
