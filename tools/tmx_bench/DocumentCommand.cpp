// document FILE [ROW TEXT]: lists a bilingual document's rows, or sets one row's target to a
// plain text, as typed into the window's field, and saves the document.

#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentRenderer.h"
#include "tools/tmx_bench/BenchCommands.h"
#include "tools/tmx_bench/BenchSupport.h"
#include "viewer/documents/DocumentFactory.h"
#include "viewer/documents/TypedTarget.h"

#include <cstdio>
#include <memory>

namespace {

using namespace bench;

// One line per row: tabs and line breaks inside a text would break the columns.
std::wstring oneLine(const Segment& segment) {
    std::wstring text = renderSegmentText(segment, false, false);
    for (wchar_t& unit : text) {
        if (unit == L'\t' || unit == L'\r' || unit == L'\n')
            unit = L' ';
    }
    return text;
}

// Why the row takes no target, as the user needs to hear it.
const char* refusalText(RowRefusal refusal) {
    switch (refusal) {
    case RowRefusal::Locked:
        return "the unit is locked: the document marks it as not to be translated";
    case RowRefusal::SegmentLocked:
        return "the unit is not edited here: the document marks one of its segments as locked";
    case RowRefusal::SeveralSegments:
        return "the unit is not edited here: it is split into several segments, which one text would merge";
    case RowRefusal::NoSource:
        return "the row has no source text and takes no target";
    case RowRefusal::Unusable:
        return "the unit cannot be edited: its source or target is too long, or its tags do not pair";
    case RowRefusal::None:
    case RowRefusal::NoRow:
        break;
    }
    return "the row takes no target";
}

} // namespace

int commandDocument(const std::vector<std::wstring>& args) {
    if (args.size() != 1 && args.size() != 3)
        return -1;
    std::unique_ptr<TranslatableContentProvider> document = openTranslatableDocument(args[0]);
    if (!document) {
        line("error: not a TTX or XLIFF document (.ttx, .xlf, .xliff, .sdlxliff)");
        return 1;
    }
    if (document->failed()) {
        line(document->isXliff2()
                 ? "error: XLIFF 2 documents cannot be opened; XLIFF 1.x, SDLXLIFF and TTX documents can."
                 : "error: the document cannot be read");
        return 1;
    }
    if (document->rowCount() == 0) {
        line("error: no translation unit was found in the document");
        return 1;
    }
    if (args.size() == 1) {
        Segment source;
        Segment target;
        for (int32_t row = 0; row < document->rowCount(); ++row) {
            document->getSource(row, source);
            document->getTarget(row, target);
            const uint32_t flags = (document->isTargetEdited(row) ? 1u : 0u) |
                                   (document->isTargetConfirmed(row) ? 2u : 0u) |
                                   (document->isRowUnusable(row) ? 4u : 0u);
            line(std::to_string(row) + "\t" + std::to_string(flags) + "\t" +
                 toUtf8(oneLine(source)) + "\t" + toUtf8(oneLine(target)));
        }
        print("rows", static_cast<uint64_t>(document->rowCount()));
        return 0;
    }
    uint32_t row = 0;
    if (!parseUnsigned(args[1], row) || row >= static_cast<uint32_t>(document->rowCount())) {
        line("error: no such row");
        return 1;
    }
    // As typed into the window's field: a text that the row already reads leaves it as it is.
    switch (setTypedTarget(*document, static_cast<int32_t>(row), args[2])) {
    case TypedTargetResult::Unchanged:
        line("the row's target already reads so: the document is left as it was");
        return 0;
    case TypedTargetResult::Refused:
        line(std::string("error: ") + refusalText(document->rowRefusal(static_cast<int32_t>(row))));
        return 1;
    case TypedTargetResult::Set:
        break;
    }
    if (!document->save()) {
        line("error: the document could not be written (read-only, in use, or the disk is full)");
        return 1;
    }
    return 0;
}
