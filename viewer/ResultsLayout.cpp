/*
 * Lays out a segment's elements as runs in a results column, wrapping them into lines and marking
 * the words a search matched, then answers hit tests, bounds and selections from that layout.
 * layoutSegmentRuns measures each run through the caller's RunMeasurer, by runSize or by
 * white-space shaping, and stores one rectangle per run in a RowLayout. runAt, runsBounds and
 * selectedRunElements read those rectangles and indices back. A segment longer than kMaxRuns shows
 * only kMaxRuns runs, with the last one drawn as an ellipsis; layout, runText and
 * selectedRunElements all find that run through isEllipsisRun. RowLayoutCache keeps finished
 * layouts by row and drops the least recently used one when it is full.
 */
#include "viewer/ResultsLayout.h"

#include "tmx_engine/WordTokenizer.h"

#include <algorithm>

namespace {

const std::wstring kEllipsis = L"...";

bool isMatchedWord(const SegmentElement& element, const std::set<std::wstring>& matchedWords) {
    // Only Word elements can match. An empty set returns before any key is built; otherwise the
    // key is extra when it is set, else wordKey of the text.
    if (element.kind != SegmentElementKind::Word || matchedWords.empty())
        return false;
    return matchedWords.count(element.extra.empty() ? wordKey(element.text) : element.extra) != 0;
}

bool isTextKind(SegmentElementKind kind) {
    return kind == SegmentElementKind::Other || kind == SegmentElementKind::Word ||
           kind == SegmentElementKind::Punctuation || kind == SegmentElementKind::Space;
}

// The run's size and whether it is drawn as a shape; hidden tags take no room.
SIZE runSize(const SegmentElement& element, bool ellipsis, bool matched, const RunLayoutOptions& options,
             RunMeasurer& measurer, bool& shape) {
    shape = false;
    if (ellipsis)
        return measurer.measure(kEllipsis, false);
    // A Space whose extra holds its white space is measured by that, not by its shown text.
    const std::wstring& text =
        element.kind == SegmentElementKind::Space && !element.extra.empty() ? element.extra : element.text;
    if (isTextKind(element.kind))
        return measurer.measure(text, matched);
    const bool placeholder = element.kind == SegmentElementKind::Placeholder;
    // Placeholders and the other tag kinds are hidden by separate options. A hidden one is 0 by 0
    // and is not a shape.
    if (placeholder ? !options.showPlaceholders : !options.showTags)
        return SIZE{0, 0};
    const SIZE size = measurer.measure(text, false);
    shape = true;
    // Shapes are padded from the text height. With cx 20 and cy 15, a placeholder or empty tag is
    // max(25, 11) = 25 wide; any other tag is 20 + 9 = 29 wide.
    if (placeholder || element.kind == SegmentElementKind::EmptyTag)
        return SIZE{std::max(size.cx + size.cy / 3, size.cy - 4), size.cy};
    return SIZE{size.cx + (size.cy * 3) / 5, size.cy};
}

// How a run of white space shows: a tab as four blanks, line breaks as the ends of lines.
struct WhiteSpaceShape {
    std::wstring onThisLine;  // before the first line break
    std::wstring onNextLine;  // after the last one
    int32_t lineBreaks = 0;   // CR LF counts once
};

bool needsWhiteSpaceShape(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c == L'\t' || isLineBreak(c))
            return true;
    }
    return false;
}

WhiteSpaceShape whiteSpaceShape(const std::wstring& text) {
    WhiteSpaceShape shape;
    std::wstring* line = &shape.onThisLine;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (isLineBreak(c)) {
            // A CR followed by LF is skipped, so the pair counts once. For example, "\t\r\n  "
            // gives four blanks on this line, one break, and two blanks on the next.
            if (!(c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
                ++shape.lineBreaks;
            // Clearing at each break keeps only the text after the last break.
            shape.onNextLine.clear();
            line = &shape.onNextLine;
        } else if (c == L'\t') {
            line->append(4, L' ');
        } else {
            *line += c;
        }
    }
    return shape;
}

} // namespace

bool isEllipsisRun(const Segment& segment, size_t run) {
    // Only a segment with more than kMaxRuns elements is cut; its last shown index then becomes
    // the ellipsis.
    return segment.size() > kMaxRuns && run == kMaxRuns - 1;
}

const std::wstring& runText(const Segment& segment, size_t run) {
    return isEllipsisRun(segment, run) ? kEllipsis : segment[run].text;
}

void layoutSegmentRuns(const Segment& segment, const std::set<std::wstring>& matchedWords,
                       const RunLayoutOptions& options, RunMeasurer& measurer, RowLayout& layout) {
    // At most kMaxRuns runs are kept, so runs[i] always pairs with segment[i].
    const size_t count = std::min(segment.size(), kMaxRuns);
    layout.runs.assign(count, SegmentRun());
    for (size_t i = 0; i < count; ++i) {
        if (!isEllipsisRun(segment, i) && isMatchedWord(segment[i], matchedWords))
            layout.runs[i].flags |= RunMatched;
    }
    // A space between two matched words belongs to the matched phrase.
    for (size_t i = 2; i < count; ++i) {
        // Only a single Space element between two matched words joins them; any other element
        // between them leaves them apart.
        if ((layout.runs[i].flags & RunMatched) && (layout.runs[i - 2].flags & RunMatched) &&
            segment[i - 1].kind == SegmentElementKind::Space)
            layout.runs[i - 1].flags |= RunMatched;
    }

    int32_t left = kRunsLeft;
    int32_t top = kRunsTop;
    bool previousShape = false;
    for (size_t i = 0; i < count; ++i) {
        SegmentRun& run = layout.runs[i];
        const SegmentElement& element = segment[i];
        const bool matched = (run.flags & RunMatched) != 0;
        bool shape = false;
        SIZE size;
        // White space that holds tabs or line breaks: its blanks before the first break stand on
        // this line, and the text goes on at the start of a new one after the last break.
        WhiteSpaceShape blanks;
        const std::wstring& spaceText = element.extra.empty() ? element.text : element.extra;
        const bool shapedSpace = element.kind == SegmentElementKind::Space && !isEllipsisRun(segment, i) &&
                                 needsWhiteSpaceShape(spaceText);
        if (shapedSpace) {
            blanks = whiteSpaceShape(spaceText);
            // The blanks before the first break give the run its height. With none, one blank is
            // measured for the height and its width is dropped to zero.
            size = measurer.measure(blanks.onThisLine.empty() ? std::wstring(L" ") : blanks.onThisLine, matched);
            if (blanks.onThisLine.empty())
                size.cx = 0;
        } else {
            size = runSize(element, isEllipsisRun(segment, i), matched, options, measurer, shape);
        }
        if (shape)
            run.flags |= RunShape;
        // Three pixels separate a shape from the run before and the run after it.
        if (i > 0 && (shape || previousShape))
            left += 3;
        // A run wraps when it would pass the right margin, unless it already starts a line. So a
        // run wider than the column sits alone and overflows rather than leaving an empty line.
        // The new line starts this run's height plus one lower.
        if (left + size.cx > options.columnWidth - kRunsLeft && left > kRunsLeft) {
            top += size.cy + 1;
            left = kRunsLeft;
        }
        run.rect = winui::Rect(left, top, left + size.cx, top + size.cy);
        left = run.rect.right;
        // Each break moves the next run down one line. The next run then starts right of the
        // blanks that follow the last break.
        if (blanks.lineBreaks > 0) {
            top += blanks.lineBreaks * (size.cy + 1);
            left = kRunsLeft + (blanks.onNextLine.empty() ? 0 : measurer.measure(blanks.onNextLine, matched).cx);
        }
        previousShape = shape;
    }
    // The lowest run ends the row; a hidden tag at the end (a run of no height) does not cut it.
    int32_t bottom = kEmptyRowHeight;
    // An empty segment gets kEmptyRowHeight.
    if (count > 0) {
        int32_t lowest = 0;
        for (const SegmentRun& run : layout.runs)
            lowest = std::max(lowest, run.rect.bottom);
        bottom = lowest + kRunsBottomMargin;
    }
    layout.box = winui::Rect(0, 0, options.columnWidth, bottom);
}

int32_t runAt(const RowLayout& layout, int32_t x, int32_t y) {
    for (size_t i = 0; i < layout.runs.size(); ++i) {
        const winui::Rect& r = layout.runs[i].rect;
        // Rectangles are half-open, so zero-sized hidden tags are never hit. The first run holding
        // the point wins, and -1 means no run holds it.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

winui::Rect runsBounds(const RowLayout& layout) {
    if (layout.runs.empty())
        return winui::Rect();
    winui::Rect bounds = layout.runs.front().rect;
    for (const SegmentRun& run : layout.runs) {
        bounds.left = std::min(bounds.left, run.rect.left);
        bounds.top = std::min(bounds.top, run.rect.top);
        bounds.right = std::max(bounds.right, run.rect.right);
        bounds.bottom = std::max(bounds.bottom, run.rect.bottom);
    }
    return bounds;
}

Segment selectedRunElements(const Segment& segment, int32_t first, int32_t last) {
    if (first < 0 || last < 0)
        return Segment();
    if (first > last)
        std::swap(first, last);
    // The end is clipped to the segment and, for a cut segment, stops before the ellipsis run, so
    // that run is never copied. For example, first 3 and last 1 copy elements 1 to 3.
    size_t end = std::min(static_cast<size_t>(last) + 1, segment.size());
    if (segment.size() > kMaxRuns)
        end = std::min(end, kMaxRuns - 1);
    // A selection that starts at or past the end, such as one on the ellipsis alone, gives an
    // empty segment.
    if (static_cast<size_t>(first) >= end)
        return Segment();
    return Segment(segment.begin() + first, segment.begin() + static_cast<std::ptrdiff_t>(end));
}

// A capacity of at least 1 means one eviction always makes room in store.
RowLayoutCache::RowLayoutCache(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

const RowLayout* RowLayoutCache::find(int32_t row) {
    auto found = entries_.find(row);
    if (found == entries_.end())
        return nullptr;
    // order_ holds entries most recent first, and entries_ maps each row to its list node. splice
    // moves the node without invalidating that stored iterator.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->layout.get();
}

const RowLayout* RowLayoutCache::store(int32_t row, std::unique_ptr<RowLayout> layout) {
    auto found = entries_.find(row);
    // Storing a row that is already held replaces its layout and frees the one an earlier find
    // returned.
    if (found != entries_.end()) {
        found->second->layout = std::move(layout);
        order_.splice(order_.begin(), order_, found->second);
        return order_.front().layout.get();
    }
    // When full, the least recently used entry at the back leaves both the map and the list.
    if (entries_.size() >= capacity_) {
        entries_.erase(order_.back().row);
        order_.pop_back();
    }
    order_.push_front(Entry{row, std::move(layout)});
    entries_[row] = order_.begin();
    return order_.front().layout.get();
}

void RowLayoutCache::clear() {
    // Both containers are cleared together, since entries_ holds iterators into order_.
    entries_.clear();
    order_.clear();
}
