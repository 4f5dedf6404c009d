/*
 * Shows a document as a grid, a note and an edit field. The constructor wires the grid's
 * selection, press and context-menu events and the field's confirmed event to the view. showRow
 * ties the field to a row through shownRow_ and shownDocument_. confirmTarget writes the field
 * into that row only while the shown document is still the current one. confirmTarget runs before
 * the selection moves or the document changes, so typed text reaches the row it was typed for.
 * Return in the field confirms the text and moves one row down through moveSelection. Layout comes
 * from computeDocumentViewLayout, using the font's line height.
 */
#include "viewer/DocumentView.h"

#include "core/app/GlobalConstants.h"
#include "core/l10n/Localization.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentRenderer.h"
#include "ui_toolkit/Canvas.h"
#include "ui_toolkit/Label.h"
#include "ui_toolkit/Style.h"
#include "viewer/DocumentGrid.h"
#include "viewer/DocumentSession.h"
#include "viewer/DocumentViewLayout.h"
#include "viewer/documents/TranslatableContentProvider.h"
#include "viewer/documents/TypedTarget.h"

namespace {

constexpr uint16_t kShiftCtrlAlt = winui::ModShift | winui::ModCtrl | winui::ModAlt;

void place(winui::Control* control, const winui::Rect& r) {
    MoveWindow(control->hwnd, r.left, r.top, r.width(), r.height(), TRUE);
}

} // namespace

DocumentTargetEdit::DocumentTargetEdit(winui::Control* parent) : winui::Edit(parent, winui::EditMultiLine) {}

void DocumentTargetEdit::onMessage(winui::Message& message) {
    // WM_CHAR carries Return as VK_RETURN. Any of Shift, Ctrl or Alt lets Edit insert its newline.
    if (message.message == WM_CHAR && message.wParam == VK_RETURN &&
        (winui::getModifierKeys() & kShiftCtrlAlt) == 0) {
        // Marking the message handled keeps Edit from inserting a line break before confirmed
        // fires.
        message.handled = true;
        fireHandlers(confirmed);
        return;
    }
    winui::Edit::onMessage(message);
}

DocumentView::DocumentView(winui::Control* parent) : winui::Control(parent) {
    paintFlags = winui::EraseThroughErase;
    createWindow(parent ? parent->hwnd : nullptr, winui::childWindowClass,
                 WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, false, winui::Rect());
    grid = new DocumentGrid(this);
    note = new winui::Label(this, winui::LabelNoPrefix);
    targetEdit = new DocumentTargetEdit(this);
    selectionChangedLink_.connect(grid->selectionChanged, this, &DocumentView::onSelectionChanged);
    confirmedLink_.connect(targetEdit->confirmed, this, &DocumentView::onConfirmed);
    contextMenuLink_.connect(grid->contextMenuRequested, this, &DocumentView::onGridContextMenu);
    pressedLink_.connect(grid->cellPressed, this, &DocumentView::onGridPressed);
    // Starts with no shown row: the field is empty and read-only, and shownRow_ is -1, so
    // confirmTarget does nothing yet.
    showRow(-1);
}

DocumentView::~DocumentView() = default;

void DocumentView::setDocument(TranslatableContentProvider* document) {
    if (!document)
        document = &TranslatableContentProvider::empty();
    // Returning before confirmTarget when the same provider comes again leaves the field's text
    // unconfirmed and in place.
    if (document == &grid->documentProvider())
        return;
    // What was typed goes into the document it was typed for before that one goes.
    confirmTarget();
    grid->setDocumentProvider(document);
    if (document->rowCount() > 0)
        grid->selectDocumentRow(0);
}

TranslatableContentProvider& DocumentView::document() const { return grid->documentProvider(); }

bool DocumentView::hasDocument() const { return &document() != &TranslatableContentProvider::empty(); }

bool DocumentView::confirmTarget() {
    // The field belongs to the row it shows, which is no longer the selected one while the
    // selection moves; a field whose document is gone has nowhere to go.
    const int32_t row = shownRow_;
    // The field's window may already be destroyed while the view is torn down.
    if (row < 0 || shownDocument_ != &document() || !IsWindow(targetEdit->hwnd))
        return false;
    // Any result other than Set, such as an unchanged text or a refused row, leaves the grid and
    // the field untouched.
    if (setTypedTarget(document(), row, targetEdit->text()) != TypedTargetResult::Set)
        return false;
    // The row and the field show the target as the document will hold it.
    grid->documentRowChanged(row);
    showRow(row);
    return true;
}

void DocumentView::moveSelection(int32_t delta) {
    confirmTarget();
    // The move is clamped to the rows. For example, row 4 of 5 moved by 1 asks for row 5, and
    // documentRowAfterMove returns 4.
    grid->selectDocumentRow(documentRowAfterMove(grid->selectedRow(), delta, document().rowCount()));
}

bool DocumentView::hasUnsavedEdits() const { return DocumentSession::saveDue(document()); }

void DocumentView::documentReloaded() {
    grid->documentRowsChanged();
    // Reads the selected row's target again, replacing the field's text with the reloaded one.
    showRow(grid->selectedRow());
}

bool DocumentView::containsFocus() const {
    const HWND focused = GetFocus();
    // Without a focused window or without the view's own window, the answer is false.
    return focused && hwnd && (focused == hwnd || IsChild(hwnd, focused));
}

void DocumentView::focusTarget() {
    if (targetEdit && targetEdit->hwnd && IsWindowVisible(hwnd))
        SetFocus(targetEdit->hwnd);
}

void DocumentView::localeChanged() { showRow(grid->selectedRow()); }

void DocumentView::onResized() { layoutParts(); }

void DocumentView::onFontChanged() { layoutParts(); }

void DocumentView::eraseBackground(HDC dc, const winui::Rect& clientRect) {
    const RECT r = {clientRect.left, clientRect.top, clientRect.right, clientRect.bottom};
    // Without a style, the system colour is used. DC_BRUSH paints in the colour just set, without
    // creating a brush.
    SetDCBrushColor(dc, style ? style->color(winui::kColorFormBody) : systemColor(kSysFormBody));
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

int32_t DocumentView::lineHeight() const {
    int32_t height = 0;
    if (HDC dc = GetDC(hwnd)) {
        // Measures with the view's font so the parts fit its text. The old font is put back before
        // the DC is released. If there is no DC or the metrics fail, the height falls back to 16.
        const HGDIOBJ old = font.isNull() ? nullptr : SelectObject(dc, font.handle());
        TEXTMETRICW metrics = {};
        if (GetTextMetricsW(dc, &metrics))
            height = metrics.tmHeight;
        if (old)
            SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    }
    return height > 0 ? height : 16;
}

void DocumentView::layoutParts() {
    // The window is sized once while it is created, before its parts exist.
    if (!grid || !note || !targetEdit)
        return;
    const winui::Rect client = clientRect();
    const DocumentViewPlaces places = computeDocumentViewLayout(client.width(), client.height(), lineHeight());
    place(grid, places.grid);
    place(note, places.note);
    place(targetEdit, places.edit);
}

// The field and the note follow the selected row.
void DocumentView::showRow(int32_t row) {
    const TranslatableContentProvider& doc = document();
    Segment target;
    // A negative row or a target that cannot be read counts as no row. shownRow_ then becomes -1
    // and the field stays read-only.
    const bool hasRow = row >= 0 && doc.getTarget(row, target);
    shownDocument_ = &doc;
    shownRow_ = hasRow ? row : -1;
    targetEdit->setText(hasRow ? typedTextOf(target) : std::wstring());
    const bool unusable = hasRow && doc.isRowUnusable(row);
    SendMessageW(targetEdit->hwnd, EM_SETREADONLY, hasRow && !unusable ? FALSE : TRUE, 0);
    // Later keys replace earlier ones: the state note, then the lock note, then the segment note,
    // which wins when present.
    const wchar_t* key = hasRow ? documentRowNoteKey(documentRowState(doc.isTargetEdited(row),
                                                                      doc.isTargetConfirmed(row), unusable))
                                : nullptr;
    if (hasRow && doc.isRowLocked(row))
        key = L"DocumentRowLocked";
    const RowRefusal refusal = hasRow ? doc.rowRefusal(row) : RowRefusal::NoRow;
    if (const wchar_t* segmentKey = documentSegmentNoteKey(refusal == RowRefusal::SegmentLocked,
                                                           refusal == RowRefusal::SeveralSegments))
        key = segmentKey;
    std::wstring text;
    // Row 0 of 12 reads "1 / 12". The localised note follows after two spaces.
    if (hasRow)
        text = std::to_wstring(row + 1) + L" / " + std::to_wstring(doc.rowCount());
    if (key)
        text += L"  " + Localization::instance().getString(key);
    note->setText(text);
}

// Whatever moved the selection (a press on the grid, a key, the program), the text typed into
// the row being left is confirmed first, as Return would.
void DocumentView::onSelectionChanged(int32_t, int32_t newRow) {
    // confirmTarget still sees the old row in shownRow_, because showRow moves to the new row only
    // afterwards. Swapping these two lines would drop the typed text.
    confirmTarget();
    showRow(newRow);
    // Clearing the selection (-1) reports no row.
    if (newRow >= 0)
        fireHandlersT1(rowChosen, newRow);
}

void DocumentView::onConfirmed() { moveSelection(1); }

void DocumentView::onGridContextMenu(winui::Point point) { fireHandlersT1(contextMenuRequested, point); }

// A row chosen with the mouse takes the typing.
void DocumentView::onGridPressed() { focusTarget(); }
