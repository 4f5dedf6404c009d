/*
 * Shows search results in a grid with two rows per result, the source segment and then the target,
 * and a second column naming the memory member when the provider has more than one file. fill
 * keeps at most the sanitised maximum of results and gathers the query's words, which the row
 * layouts set apart in the matched font. Layouts are built on first need for a row and cached
 * until the results, size, font or settings change. Colors and fonts come from the tracked
 * settings. A press, drag and release pick a range of runs within one row, which selectedElements
 * returns.
 */
#include "viewer/TmxViewerResultsBox.h"

#include "core/app/GlobalConstants.h"
#include "core/settings/Settings.h"
#include "tmx_engine/TmxEntry.h"
#include "tmx_engine/TmxEntryProvider.h"
#include "tmx_engine/WordTokenizer.h"
#include "ui_toolkit/Style.h"
#include "viewer/SearchSettings.h"
#include "viewer/SegmentPainter.h"

#include <algorithm>
#include <cstdlib>

namespace {

const wchar_t kTextColorKey[] = L"resultsTextColor";
const wchar_t kBackground1Key[] = L"resultsBgColor1";
const wchar_t kBackground2Key[] = L"resultsBgColor2";
const wchar_t kMatchedTextStyleKey[] = L"matchedTextStyle";
const wchar_t kTmColorModeKey[] = L"tmColorMode";
const wchar_t kShowPlaceholdersKey[] = L"showPlaceHolders";
const wchar_t kShowTagsKey[] = L"showTags";
const wchar_t kMemberColumnFontKey[] = L"tmColFont";

// A drag must leave the press point by more than this before it selects.
constexpr int32_t kDragThreshold = 3;
// Marks that no press is in progress; onMouseDragged ignores drags while the anchor holds it, so a
// drag after a release selects nothing.
constexpr int32_t kNoAnchor = static_cast<int32_t>(0x80000001);

} // namespace

TmxViewerResultsBox::TmxViewerResultsBox(winui::Control* parent) : winui::Grid(parent) {
    // Settings are read before the fonts are built, because rebuildFonts picks the matched font by
    // the matchedTextStyle that readSettings loads.
    for (const wchar_t* key : {kTextColorKey, kBackground1Key, kBackground2Key, kMatchedTextStyleKey,
                               kTmColorModeKey, kShowPlaceholdersKey, kShowTagsKey, kMemberColumnFontKey})
        trackSetting(key);
    // The box serves the grid its own rows, columns and cells; the destructor unregisters it
    // before the members go.
    setProvider(this);
    cellPressedLink_.connect(cellPressed, this, &TmxViewerResultsBox::onCellPressed);
    mouseReleasedLink_.connect(mouseReleased, this, &TmxViewerResultsBox::onMouseReleased);
    mouseDraggedLink_.connect(mouseDragged, this, &TmxViewerResultsBox::onMouseDragged);
    readSettings();
    rebuildFonts();
}

TmxViewerResultsBox::~TmxViewerResultsBox() { setProvider(nullptr); }

void TmxViewerResultsBox::fill(const std::wstring& sourceLanguage, const std::wstring& targetLanguage,
                               TmxEntryProvider* provider, const SearchResults& results, int32_t maximum,
                               const std::wstring& query) {
    clearSelection();
    currentRow_ = -1;
    // For example, a maximum of 500 with 120 results keeps 120 results, which makes 240 grid rows.
    const size_t shown = std::min(static_cast<size_t>(sanitiseMaxSearchResults(maximum)), results.size());
    results_.assign(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(shown));
    dropLayouts();

    matchedWords_.clear();
    // Only word tokens are kept; layoutSegmentRuns receives this set to mark the matching runs.
    WordTokenizer tokenizer(query);
    while (tokenizer.start() != tokenizer.end()) {
        const SegmentElement& token = tokenizer.token();
        if (token.kind == SegmentElementKind::Word)
            matchedWords_.insert(token.extra);
        if (tokenizer.advance())
            tokenizer.next();
    }

    entryProvider_ = provider;
    sourceLanguage_ = sourceLanguage;
    targetLanguage_ = targetLanguage;
    // A single-file memory needs no member column, so the segment column takes the whole width;
    // with no provider there is nothing to show.
    columnCount_ = !provider ? 0 : (provider->fileCount() == 1 ? 1 : 2);
    recomputeColumnWidths();
    // New results always start scrolled to the top-left.
    topRow = 0;
    firstColumn = 0;
    fireAllChanged();
}

void TmxViewerResultsBox::clear() {
    clearSelection();
    currentRow_ = -1;
    results_.clear();
    // Releases the results' storage as well as emptying it.
    results_.shrink_to_fit();
    dropLayouts();
    entryProvider_ = nullptr;
    matchedWords_.clear();
    columnCount_ = 0;
    recomputeColumnWidths();
    topRow = 0;
    firstColumn = 0;
    fireAllChanged();
}

Segment TmxViewerResultsBox::selectedElements() {
    // With no current row, or no selection, the result is an empty segment.
    if (noSelection || currentRow_ < 0)
        return Segment();
    const TmxEntry* entry = nullptr;
    const Segment* segment = segmentOfRow(currentRow_, entry);
    return segment ? selectedRunElements(*segment, firstRun_, lastRun_) : Segment();
}

// Even rows are sources and odd rows are targets of the same result; row 5 is the target of result
// 2.
int32_t TmxViewerResultsBox::rowCount() { return static_cast<int32_t>(results_.size() * 2); }

int32_t TmxViewerResultsBox::columnCount() { return columnCount_; }

int32_t TmxViewerResultsBox::rowHeight(int32_t row) {
    const RowLayout* layout = layoutOfRow(row);
    // A row with no entry or segment is zero high.
    return layout ? layout->box.bottom : 0;
}

int32_t TmxViewerResultsBox::columnWidth(int32_t column) {
    if (column == 0)
        return segmentColumnWidth_;
    return column == 1 ? memberColumnWidth_ : 0;
}

void TmxViewerResultsBox::drawCell(int32_t row, int32_t column, winui::Canvas& canvas, const winui::Rect& cell) {
    if (!canvas.dc)
        return;
    // Cell drawing selects fonts and colors into the shared DC, and restoring the saved state
    // keeps them from reaching the grid's later drawing.
    const int saved = SaveDC(canvas.dc);
    if (column == 0)
        drawSegmentCell(row, canvas.dc, cell);
    else if (column == 1)
        drawMemberCell(row, canvas.dc, cell);
    RestoreDC(canvas.dc, saved);
}

void TmxViewerResultsBox::drawEmptyArea(winui::Canvas& canvas, const winui::Rect& area) {
    if (!canvas.dc)
        return;
    // Falls back to the palette's window color when no first background is set.
    fillSolidRect(canvas.dc, area, colors_.background1 != kNoColor ? colors_.background1 : palette().window);
}

void TmxViewerResultsBox::onResized() {
    // Layouts wrap to the segment column's width, so they are dropped whenever the widths can
    // change.
    recomputeColumnWidths();
    dropLayouts();
    winui::Grid::onResized();
}

void TmxViewerResultsBox::onFontChanged() {
    // The order matters: fonts first, then the widths that measure member names with the member
    // font, then the layouts built with the new fonts.
    rebuildFonts();
    recomputeColumnWidths();
    dropLayouts();
    winui::Grid::onResized();
    fireHandlers(contentChanged);
}

void TmxViewerResultsBox::onStyleChanged() { fireHandlers(contentChanged); }

void TmxViewerResultsBox::settingsChanged() {
    readSettings();
    rebuildFonts();
    recomputeColumnWidths();
    dropLayouts();
    winui::Grid::onResized();
    fireHandlers(contentChanged);
}

const TmxEntry* TmxViewerResultsBox::entryOfRow(int32_t row) {
    // Rejects negative rows and rows past the last result, so callers may pass any row.
    if (!entryProvider_ || row < 0 || static_cast<size_t>(row) >= results_.size() * 2)
        return nullptr;
    return entryProvider_->readEntry(results_[static_cast<size_t>(row) / 2].entryId);
}

const Segment* TmxViewerResultsBox::segmentOfRow(int32_t row, const TmxEntry*& entry) {
    entry = entryOfRow(row);
    if (!entry)
        return nullptr;
    // The source row shows the variant the index took as the unit's source, which may be a form
    // of the memory's source language other than its srclang (en under en-US).
    return &findSegment(*entry, row % 2 == 0 ? entry->sourceLanguage : targetLanguage_).segment;
}

const RowLayout* TmxViewerResultsBox::layoutOfRow(int32_t row) {
    if (const RowLayout* cached = layouts_.find(row))
        return cached;
    const TmxEntry* entry = nullptr;
    const Segment* segment = segmentOfRow(row, entry);
    if (!segment)
        return nullptr;
    auto layout = std::make_unique<RowLayout>();
    RunLayoutOptions options;
    options.columnWidth = segmentColumnWidth_;
    options.showPlaceholders = showPlaceholders_;
    options.showTags = showTags_;
    // A box with no font of its own lays out with the fallback font, as drawing does.
    const winui::Font& boxFont = font.isNull() ? fallbackSegmentFont() : font;
    DcRunMeasurer measurer(measuring_.dc, boxFont.handle(), matchedFont_.handle());
    layoutSegmentRuns(*segment, matchedWords_, options, measurer, *layout);
    // Counts each layout actually built, that is, each time the cache missed.
    ++layoutsBuilt_;
    return layouts_.store(row, std::move(layout));
}

void TmxViewerResultsBox::dropLayouts() { layouts_.clear(); }

void TmxViewerResultsBox::readSettings() {
    Settings& settings = Settings::global();
    // Each key falls back to the value already held, so a missing setting leaves the previous one
    // in place.
    colors_.text = settings.get<unsigned long>(kTextColorKey, colors_.text);
    colors_.background1 = settings.get<unsigned long>(kBackground1Key, colors_.background1);
    colors_.background2 = settings.get<unsigned long>(kBackground2Key, colors_.background2);
    colors_.matchedTextStyle = settings.get<int>(kMatchedTextStyleKey, colors_.matchedTextStyle);
    colors_.tmColorMode = settings.get<int>(kTmColorModeKey, colors_.tmColorMode);
    showPlaceholders_ = settings.get<bool>(kShowPlaceholdersKey, showPlaceholders_);
    showTags_ = settings.get<bool>(kShowTagsKey, showTags_);
}

void TmxViewerResultsBox::rebuildFonts() {
    const winui::Font& boxFont = font.isNull() ? fallbackSegmentFont() : font;
    if (colors_.matchedTextStyle == MatchedBold)
        matchedFont_.assignStyled(winui::FontMakeBold, boxFont);
    else if (colors_.matchedTextStyle == MatchedItalic)
        matchedFont_.assignStyled(winui::FontMakeItalic, boxFont);
    else
        matchedFont_.assign(boxFont);
    // Tags are drawn in a font two pixels smaller than the box font.
    tagFont_.assignStyled(winui::FontTwoPixelsSmaller, boxFont);
    memberColumnFont_.assign(Settings::global().get<winui::Font>(kMemberColumnFontKey, boxFont));
    // A stored font that comes back null yields to the box font.
    if (memberColumnFont_.isNull())
        memberColumnFont_.assign(boxFont);

    cornerRadius_ = placeholderCornerRadius(measuring_.dc, boxFont.handle());
}

// Only a two-column box gets a member column. For example, with a widest name of 80 pixels, 20 for
// the padding text and a 600-pixel client area, the member column is 100 and the segment column
// 500; neither goes below zero.
void TmxViewerResultsBox::recomputeColumnWidths() {
    const int32_t width = std::max<int32_t>(clientRect().width(), 0);
    memberColumnWidth_ = 0;
    if (columnCount_ == 2 && entryProvider_ && measuring_.dc) {
        const int saved = SaveDC(measuring_.dc);
        SelectObject(measuring_.dc, memberColumnFont_.handle());
        auto textWidth = [this](const std::wstring& text) {
            SIZE size{0, 0};
            return GetTextExtentPoint32W(measuring_.dc, text.c_str(), static_cast<int>(text.size()), &size)
                       ? static_cast<int32_t>(size.cx)
                       : 0;
        };
        int32_t widest = 0;
        for (const std::wstring& name : entryProvider_->memberNames())
            widest = std::max(widest, textWidth(name));
        memberColumnWidth_ = widest + textWidth(L"tttt");
        RestoreDC(measuring_.dc, saved);
    }
    segmentColumnWidth_ = std::max<int32_t>(width - memberColumnWidth_, 0);
}

ResultsPalette TmxViewerResultsBox::palette() const { return segmentPalette(style); }

void TmxViewerResultsBox::repaintSelection() {
    // Nothing is repainted while no row is current.
    if (currentRow_ >= 0)
        repaintRow(currentRow_);
}

void TmxViewerResultsBox::clearSelection() {
    firstRun_ = -1;
    lastRun_ = -1;
    noSelection = true;
    // Dropping the anchor and the runs' rectangle stops any drag in progress from selecting.
    anchorX_ = kNoAnchor;
    anchorY_ = kNoAnchor;
    runsRect_ = winui::Rect();
}

bool TmxViewerResultsBox::rowOrigin(int32_t row, winui::Point& origin) {
    const winui::GridSpan span = rowBounds(row);
    // Gives the row's top in grid coordinates, or false when the row is scrolled out of view.
    if (!span.visible)
        return false;
    origin = winui::Point(0, span.start);
    return true;
}

void TmxViewerResultsBox::fireAllChanged() {
    fireHandlers(columnsChanged);
    fireHandlers(rowsChanged);
    fireHandlers(contentChanged);
}

void TmxViewerResultsBox::drawSegmentCell(int32_t row, HDC dc, const winui::Rect& cell) {
    const TmxEntry* entry = nullptr;
    const Segment* segment = segmentOfRow(row, entry);
    const RowLayout* layout = segment ? layoutOfRow(row) : nullptr;
    if (!layout)
        return;
    // The result's entry gives the member color; odd rows get the target-row colors.
    const uint32_t entryId = results_[static_cast<size_t>(row) / 2].entryId;
    SegmentPaint paint;
    paint.colors = resultsCellColors(colors_, palette(), entryProvider_->memberColor(entryId), row % 2 == 1);
    paint.matched = matchedRunColors(colors_, paint.colors);
    paint.font = (font.isNull() ? fallbackSegmentFont() : font).handle();
    paint.matchedFont = matchedFont_.handle();
    paint.tagFont = tagFont_.handle();
    paint.cornerRadius = cornerRadius_;
    // The selection is painted only on the row it belongs to, and only once a run has been hit.
    if (row == currentRow_ && firstRun_ >= 0) {
        paint.selectionFirst = firstRun_;
        paint.selectionLast = lastRun_;
    }
    paintSegmentRuns(dc, *segment, *layout, cell, paint);
}

void TmxViewerResultsBox::drawMemberCell(int32_t row, HDC dc, const winui::Rect& cell) {
    // Uses the same bounds check as entryOfRow, since this cell reads results_ directly.
    if (!entryProvider_ || row < 0 || static_cast<size_t>(row) >= results_.size() * 2)
        return;
    const uint32_t entryId = results_[static_cast<size_t>(row) / 2].entryId;
    const MemberCellColors m =
        memberCellColors(colors_, palette(), entryProvider_->memberColor(entryId), row % 2 == 1);
    fillSolidRect(dc, cell, m.background);
    SelectObject(dc, memberColumnFont_.handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m.text);
    drawCenteredText(dc, entryProvider_->memberName(entryId), cell);
    if (m.leftLine)
        fillSolidRect(dc, winui::Rect(cell.left, cell.top, cell.left + 1, cell.bottom), m.line);
}

void TmxViewerResultsBox::onCellPressed() {
    const bool hadSelection = firstRun_ >= 0;
    // The old row is repainted before the selection is cleared, while currentRow_ still names that
    // row.
    if (hadSelection) {
        repaintSelection();
        clearSelection();
    }
    currentRow_ = pressedRow;
    anchorX_ = mouseX;
    anchorY_ = mouseY;
    const RowLayout* layout = layoutOfRow(currentRow_);
    winui::Point origin;
    const bool hasRuns = layout && !layout->runs.empty();
    // The runs' rectangle, in grid coordinates, bounds where a later drag may select; it stays
    // empty for rows without runs or rows off screen.
    runsRect_ = hasRuns && rowOrigin(currentRow_, origin)
                    ? offsetRect(runsBounds(*layout), origin.x, origin.y)
                    : winui::Rect();
    if (hasRuns)
        fireHandlers(rowPressed);
    if (hadSelection)
        fireHandlers(selectionChanged);
}

void TmxViewerResultsBox::onMouseDragged() {
    // A drag counts only on the pressed row while the press is held.
    if (currentRow_ < 0 || pressedRow != currentRow_ || anchorX_ == kNoAnchor || runsRect_.isEmpty())
        return;
    // The pointer is clamped inside the runs so a drag past them still picks the first or last
    // run.
    const int32_t x = std::min(std::max(mouseX, runsRect_.left), runsRect_.right - 1);
    const int32_t y = std::min(std::max(mouseY, runsRect_.top), runsRect_.bottom - 1);
    // Distances use the larger axis. Anchored at (100,20), a pointer at (102,23) gives 3 and
    // selects nothing, while one at (104,20) gives 4 and selects.
    if (std::max(std::abs(x - anchorX_), std::abs(y - anchorY_)) <= kDragThreshold) {
        if (firstRun_ >= 0) {
            firstRun_ = lastRun_ = -1;
            noSelection = true;
            repaintSelection();
        }
        return;
    }
    const RowLayout* layout = layoutOfRow(currentRow_);
    winui::Point origin;
    if (!layout || !rowOrigin(currentRow_, origin))
        return;
    const int32_t run = runAt(*layout, x - origin.x, y - origin.y);
    if (run < 0)
        return;
    // The first run hit stays the selection's start; only the end follows the pointer.
    if (firstRun_ < 0)
        firstRun_ = run;
    // Skips the repaint when the end run has not changed.
    if (lastRun_ == run && !noSelection)
        return;
    lastRun_ = run;
    noSelection = false;
    repaintSelection();
}

void TmxViewerResultsBox::onMouseReleased() {
    anchorX_ = kNoAnchor;
    anchorY_ = kNoAnchor;
    runsRect_ = winui::Rect();
    // A leftward drag leaves the end before the start; swapping puts them in order for
    // selectedElements and painting.
    if (firstRun_ > lastRun_)
        std::swap(firstRun_, lastRun_);
    if (firstRun_ >= 0)
        fireHandlers(selectionChanged);
}
