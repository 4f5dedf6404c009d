/*
 * Runs the main viewer window. It builds a search field, a language list, a results grid and a
 * document view that starts hidden, and connects their signals and keyboard shortcuts to its
 * handlers. Loads, searches and exports go to a memory session, and bilingual documents go to a
 * document session; both are driven through callback tables passed in the constructor. Startup
 * runs through posted commands: the ready command posts the update check and, when an open request
 * is waiting, the stored-path command. While a task runs the window is disabled, and endTask
 * enables it again and drops the progress popup; a close refused during a job is posted again by
 * closeIfPending.
 */
#include "viewer/TmxViewerForm.h"

#include "core/app/Application.h"
#include "core/app/GlobalConstants.h"
#include "core/l10n/Localization.h"
#include "core/settings/Settings.h"
#include "core/util/StringUtils.h"
#include "tmx_engine/Segment.h"
#include "tmx_engine/SegmentClipboard.h"
#include "tmx_engine/SegmentRenderer.h"
#include "ui_toolkit/Button.h"
#include "ui_toolkit/ComboBox.h"
#include "ui_toolkit/Edit.h"
#include "ui_toolkit/FileDialog.h"
#include "ui_toolkit/Menu.h"
#include "ui_toolkit/ProgressPopup.h"
#include "ui_toolkit/StyleLibrary.h"
#include "viewer/ContextMenuStates.h"
#include "viewer/DocumentGrid.h"
#include "viewer/DocumentLookup.h"
#include "viewer/DocumentView.h"
#include "viewer/DocumentViewLayout.h"
#include "viewer/ExportResultsJob.h"
#include "viewer/MainLayout.h"
#include "viewer/SearchSettings.h"
#include "viewer/StartupRules.h"
#include "viewer/TmxEntryDetailsForm.h"
#include "viewer/TmxSearchJob.h"
#include "viewer/TmxViewerResultsBox.h"
#include "viewer/TmxViewerSettingsForm.h"
#include "viewer/UpdateChecker.h"
#include "viewer/ViewerCommands.h"
#include "viewer/ViewerSettingKeys.h"
#include "viewer/documents/DocumentFactory.h"
#include "viewer/documents/PathKind.h"

namespace {

// Client size handed to the base Form, which centres the window.
constexpr int32_t kClientWidth = 592;
constexpr int32_t kClientHeight = 368;
// Lower bounds copied into minWidth and minHeight in the constructor.
constexpr int32_t kMinimumWidth = 320;
constexpr int32_t kMinimumHeight = 200;

// Vertical scroll requests of the results grid.
constexpr int32_t kScrollPageUp = 2;
constexpr int32_t kScrollPageDown = 3;
constexpr int32_t kScrollTop = 6;
constexpr int32_t kScrollBottom = 7;

// Modifier values given to addShortcut by the constructor's shortcut table.
constexpr int16_t kNoModifier = 0;
constexpr int16_t kCtrl = 2;

// Shorthand for the process-wide settings store that this form both reads and writes.
Properties& settings() {
    return Settings::global();
}

// Every label, menu item and message goes through this lookup, which is why localeChanged can
// rebuild the menus and relabel the button.
std::wstring localized(const wchar_t* key) {
    return Localization::instance().getString(key);
}

// Returns false for a null control or one without a window handle. It tests only the control's own
// WS_VISIBLE style bit, so a control whose parent is hidden still counts as visible.
bool isVisible(const winui::Control* control) {
    return control && control->hwnd && (GetWindowLongW(control->hwnd, GWL_STYLE) & WS_VISIBLE);
}

// The focused window when it is an edit holding a selection: Ctrl+C belongs to it then.
HWND focusedEditWithSelection() {
    // Without a focused window, Ctrl+C falls through to copying the results.
    const HWND focused = GetFocus();
    if (!focused)
        return nullptr;
    // The class name is compared case-insensitively; a longer name, cut to 15 characters, can
    // never equal "Edit".
    wchar_t className[16] = {};
    if (!GetClassNameW(focused, className, 16) || lstrcmpiW(className, L"Edit") != 0)
        return nullptr;
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL writes the selection bounds. Equal bounds mean only a caret, so the copy goes to
    // the results grid instead.
    SendMessageW(focused, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start != end ? focused : nullptr;
}

} // namespace

// The session callback tables capture this and are called only after construction. The controls
// they touch (search field, results box, document view) are created further down by
// createControls.
TmxViewerForm::TmxViewerForm()
    : winui::Form(nullptr, kClientWidth, kClientHeight, winui::FormMain | winui::FormCentered),
      prompts_(std::make_unique<ViewerPrompts>()),
      documents_(DocumentSession::WindowSteps{
          [this] { documentView_->confirmTarget(); },
          [this] { documentView_->setDocument(nullptr); },
          [this] { documentView_->documentReloaded(); },
          [this](const wchar_t* key, UINT type) { return message(key, type); },
      }),
      memory_(MemorySession::WindowSteps{
          // The results read the memory: they go before it.
          [this] {
              // Resetting the memory empties the query and the results together, so no row refers
              // to a memory that is gone.
              searchField_->setText(L"");
              resultsBox_->clear();
          },
          [this](bool lowerPriority) { beginTask(lowerPriority); },
          [this] { endTask(); },
          [this](bool on) {
              // While a load runs, this timer calls pollLoader from onTimer every
              // kViewerTimerIntervalMs.
              if (on)
                  SetTimer(hwnd, kLoadPollTimer, kViewerTimerIntervalMs, nullptr);
              else
                  KillTimer(hwnd, kLoadPollTimer);
          },
          [this](const PollStep& step) { showProgress(step); },
          [this] { onLoadEnded(); },
          [this](const TmxSearchJob& job) { showResults(job); },
          [this](bool found) { onSearchEnded(found); },
          [this] { onExportBegun(); },
          [this](int percent) { onExportProgress(percent); },
          [this] { closeIfPending(); },
          [this](const wchar_t* key, const std::wstring& detail, UINT type) {
              // An empty detail shows only the localized text. Otherwise the detail goes on its
              // own line below it, so a failure message and a file name appear as two lines.
              return prompts_->showMessage(*this, detail.empty() ? localized(key) : localized(key) + L"\n" + detail,
                                           kViewerCaption, type);
          },
      }) {
    // Names of the watched settings. settingsChanged below rereads the font, the style and the
    // rule for showing the language list.
    trackSetting(L"font");
    trackSetting(L"UIStyle");
    trackSetting(kAlwaysShowLanguageComboSetting.name);

    // The keyboard shortcuts, previewed for every child of the window.
    const struct {
        int32_t key;
        int16_t modifiers;
        // Pointer to the member that keeps the connection for this key.
        HandlerHolder TmxViewerForm::*holder;
        void (TmxViewerForm::*action)();
    } shortcutTable[] = {
        {'C', kCtrl, &TmxViewerForm::copyKey_, &TmxViewerForm::onCopyKey},
        {VK_INSERT, kCtrl, &TmxViewerForm::copyKey_, &TmxViewerForm::onCopyKey},
        {VK_PRIOR, kNoModifier, &TmxViewerForm::pageUpKey_, &TmxViewerForm::onPageUpKey},
        {VK_NEXT, kNoModifier, &TmxViewerForm::pageDownKey_, &TmxViewerForm::onPageDownKey},
        {VK_PRIOR, kCtrl, &TmxViewerForm::topKey_, &TmxViewerForm::onTopKey},
        {VK_HOME, kCtrl, &TmxViewerForm::topKey_, &TmxViewerForm::onTopKey},
        {VK_NEXT, kCtrl, &TmxViewerForm::bottomKey_, &TmxViewerForm::onBottomKey},
        {VK_END, kCtrl, &TmxViewerForm::bottomKey_, &TmxViewerForm::onBottomKey},
        {VK_UP, kNoModifier, &TmxViewerForm::upKey_, &TmxViewerForm::onUpKey},
        {VK_DOWN, kNoModifier, &TmxViewerForm::downKey_, &TmxViewerForm::onDownKey},
        {VK_ESCAPE, kNoModifier, &TmxViewerForm::escapeKey_, &TmxViewerForm::onEscapePressed},
        {'S', kCtrl, &TmxViewerForm::saveKey_, &TmxViewerForm::onSaveKey},
    };
    // When addShortcut returns null, that key is skipped and nothing is connected.
    for (const auto& entry : shortcutTable) {
        if (winui::Shortcut* shortcut = addShortcut(entry.key, entry.modifiers))
            (this->*entry.holder).connect(shortcut->pressed, this, entry.action);
    }
    // The menus need only localized strings, so they are built before the controls exist.
    buildContextMenu();

    setText(kViewerCaption);
    minWidth = kMinimumWidth;
    minHeight = kMinimumHeight;

    // The controls come before the settings and details forms, which are owned by this window.
    createControls();
    settingsForm_ = new TmxViewerSettingsForm(this, Settings::global());
    detailsForm_ = new TmxEntryDetailsForm(this);
    settingsHidden_.connect(settingsForm_->hidden, this, &TmxViewerForm::onSettingsHidden);
    updateChecker_ = std::make_unique<UpdateChecker>(*this, updateEndpoint(), Settings::global(),
                                                    Application::instance().settingsFilePath());
    // Posted, not called: onReady runs from the message loop after construction. By then a
    // command-line path given through openCommandLinePath is already waiting in pendingOpen_.
    postCommand(kCommandReady);
}

// The steps below run in order: detach the document, stop both timers so no tick reaches a
// half-destroyed form, drop the popup, then empty the results before the memory goes.
TmxViewerForm::~TmxViewerForm() {
    // The view lets go of the document before the document goes.
    if (documentView_)
        documentView_->setDocument(nullptr);
    KillTimer(hwnd, kLoadPollTimer);
    KillTimer(hwnd, kExportPopupTimer);
    progressPopup_.reset();
    // The results let go of the memory, which goes with the session (a loader asked to stop and
    // waited for first; a memory a job still reads is kept to the end of the process).
    if (resultsBox_)
        resultsBox_->clear();
    contextMenu_.reset();
}

void TmxViewerForm::createControls() {
    // The language list starts hidden, so the first layout gives the search field the width up to
    // the button.
    searchField_ = new winui::Edit(this, winui::EditSingleLine);
    searchButton_ = new winui::Button(this);
    languageList_ = new winui::ComboBox(this);
    resultsBox_ = new TmxViewerResultsBox(this);
    searchButton_->setDefault(true);
    searchField_->anchors = winui::AnchorLeft | winui::AnchorTop | winui::AnchorRight;
    searchButton_->anchors = winui::AnchorTop | winui::AnchorRight;
    languageList_->anchors = winui::AnchorTop | winui::AnchorRight;
    resultsBox_->anchors =
        winui::AnchorLeft | winui::AnchorTop | winui::AnchorRight | winui::AnchorBottom;
    // Hidden until updateLanguageComboVisibility finds a reason to show it.
    ShowWindow(languageList_->hwnd, SW_HIDE);
    layoutControls();
    searchButton_->setText(localized(L"Search"));

    // Enter in the field and a click on the button both run a search. The button is the default
    // button as well.
    searchClicked_.connect(searchButton_->clicked, this, &TmxViewerForm::onSearchClicked);
    connectLanguageList();
    returnPressed_.connect(searchField_->returnPressed, this, &TmxViewerForm::onSearchEnter);
    fieldFocused_.connect(searchField_->focusGained, this, &TmxViewerForm::onSearchFieldFocused);
    fieldPasted_.connect(searchField_->pasted, this, &TmxViewerForm::onSearchFieldPasted);
    rowPressed_.connect(resultsBox_->rowPressed, this, &TmxViewerForm::onResultsRowPressed);
    selectionChanged_.connect(resultsBox_->selectionChanged, this,
                              &TmxViewerForm::onResultsSelectionChanged);
    contextMenuRequested_.connect(resultsBox_->contextMenuRequested, this,
                                  &TmxViewerForm::onContextMenu);

    // Hidden until a document is opened; placed by layoutControls, not by anchors.
    documentView_ = new DocumentView(this);
    documentRowChosen_.connect(documentView_->rowChosen, this, &TmxViewerForm::onDocumentRowChosen);
    documentContextMenu_.connect(documentView_->contextMenuRequested, this,
                                 &TmxViewerForm::onDocumentContextMenu);
}

void TmxViewerForm::connectLanguageList() {
    // Kept separate because fillLanguageCombo and selectDocumentLanguage unlink this handler and
    // link it again around selections they make in code. Without that, onLanguageChanged would
    // start a search for them.
    languageChanged_.connect(languageList_->selectionChanged, this, &TmxViewerForm::onLanguageChanged);
}

void TmxViewerForm::buildContextMenu() {
    // Rebuilt on every locale change. The old menu goes and every item pointer is reset to null
    // first, so an item that fails to be added stays null instead of pointing into the old menu.
    contextMenu_.reset();
    for (winui::MenuItem*& item : menuItems_)
        item = nullptr;
    contextMenu_ = std::make_unique<winui::Menu>();
    const auto separator = [this] { AppendMenuW(contextMenu_->handle, MF_SEPARATOR, 0, nullptr); };
    menuItems_[kItemCopy] = contextMenu_->addItem(localized(L"Copy"));
    menuItems_[kItemCopyText] = contextMenu_->addItem(localized(L"CopyText"));
    separator();
    menuItems_[kItemViewEntry] = contextMenu_->addItem(localized(L"ViewEntry"));
    menuItems_[kItemExportResults] = contextMenu_->addItem(localized(L"ExportResults"));
    separator();
    menuItems_[kItemOpenTm] = contextMenu_->addItem(localized(L"OpenTM"));
    openDocumentItem_ = contextMenu_->addItem(localized(L"OpenDocument"));
    separator();
    menuItems_[kItemSettings] = contextMenu_->addItem(localized(L"Settings"));
    // actions[i] is paired with menuItems_[i], so the order here must follow the kItem index
    // values.
    void (TmxViewerForm::*actions[kItemCount])() = {
        &TmxViewerForm::copySelection, &TmxViewerForm::copySelectionText,
        &TmxViewerForm::viewEntry,     &TmxViewerForm::exportResults,
        &TmxViewerForm::onOpenTmChosen, &TmxViewerForm::showSettings,
    };
    // Items that could not be created are left without a handler.
    for (int i = 0; i < kItemCount; ++i) {
        if (menuItems_[i])
            menuClicks_[i].connect(menuItems_[i]->clicked, this, actions[i]);
    }

    // Documents: opened from the results' menu, saved or replaced from the document view's.
    if (openDocumentItem_)
        openDocumentClick_.connect(openDocumentItem_->clicked, this, &TmxViewerForm::onOpenDocumentChosen);
    // The document view's own menu, shown at the cursor by onDocumentContextMenu.
    documentMenu_.reset();
    documentMenu_ = std::make_unique<winui::Menu>();
    saveDocumentItem_ = documentMenu_->addItem(localized(L"SaveDocument"));
    AppendMenuW(documentMenu_->handle, MF_SEPARATOR, 0, nullptr);
    documentOpenItem_ = documentMenu_->addItem(localized(L"OpenDocument"));
    if (saveDocumentItem_)
        saveDocumentClick_.connect(saveDocumentItem_->clicked, this, &TmxViewerForm::onSaveDocumentChosen);
    if (documentOpenItem_)
        documentOpenClick_.connect(documentOpenItem_->clicked, this, &TmxViewerForm::onOpenDocumentChosen);
}

// ---- commands, timers and window events ----

void TmxViewerForm::onCommand(uint16_t code) {
    // Each case runs its work from the message loop. Unknown codes are ignored.
    switch (code) {
    case kCommandChooseTmxFile:
        chooseTmxFile();
        break;
    case kCommandChooseDocument:
        chooseBilingualDocument();
        break;
    case kCommandReady:
        onReady();
        break;
    case kCommandOpenStoredPath:
        openRequested();
        break;
    case kCommandStartUpdateCheck:
        updateChecker_->start();
        break;
    default:
        break;
    }
}

void TmxViewerForm::onReady() {
    // A second ready command does nothing, so the update check and the stored open request are
    // each posted only once.
    if (ready_)
        return;
    ready_ = true;
    // Posted, so the check starts only after the window has finished its first round of messages.
    postCommand(kCommandStartUpdateCheck);
    if (pendingOpen_)
        postCommand(kCommandOpenStoredPath);
}

void TmxViewerForm::onShown() {
    focusSearchField();
}

void TmxViewerForm::onActivated() {
    // The typing goes back to the document's target when it was there last.
    if (documentHadFocus_ && documentView_ && isVisible(documentView_))
        documentView_->focusTarget();
    else
        focusSearchField();
}

void TmxViewerForm::onDeactivated() {
    // Remembered on leaving, so that onActivated can put the focus back into the document view.
    documentHadFocus_ = documentView_ && documentView_->containsFocus();
}

void TmxViewerForm::onClosing(bool& allow) {
    // A running job defers the close; loads are handled below instead.
    if (memory_.jobRunning()) {
        // The job reads the open file: the window closes once it has reported back.
        allow = false;
        closePending_ = true;
        return;
    }
    // When the document session does not settle, the window stays open and no close is remembered.
    if (!documents_.settle()) {
        allow = false;
        return;
    }
    // A load still in progress is ended before the window goes.
    if (memory_.loader())
        memory_.endLoad();
}

void TmxViewerForm::onClose() {
    // The results are emptied before the forms and the memory are torn down.
    if (resultsBox_)
        resultsBox_->clear();
    // From now on a close request closes them instead of hiding them.
    settingsForm_->closing = true;
    detailsForm_->closing = true;
    // The window's bounds are stored so a later start can restore them.
    settings().set<winui::Rect>(L"mainFormRect", bounds());
}

void TmxViewerForm::onTimer(UINT_PTR timerId) {
    // While a load runs, each tick of this timer polls the loader.
    if (timerId == kLoadPollTimer) {
        pollLoader();
    } else if (timerId == kExportPopupTimer) {
        // The export timer fires once. The popup appears only if the export is still running by
        // then, so a short export never shows it.
        KillTimer(hwnd, kExportPopupTimer);
        if (memory_.exportJob() && progressPopup_)
            ShowWindow(progressPopup_->hwnd, SW_SHOWNORMAL);
    }
}

void TmxViewerForm::onMouseWheel(int32_t notches, bool& handled) {
    // The wheel moves the top row against the notch count: one notch of 1 gives topRow - 1, and -2
    // gives topRow + 2.
    moveResultsTop(-notches);
    // Marks the wheel event as consumed.
    handled = true;
}

// Every size the window takes, the first one included (a start maximised), places the controls
// for the client area it has now; the split between the results and a document follows it.
void TmxViewerForm::onResized() {
    layoutControls();
}

void TmxViewerForm::onFontChanged() {
    layoutControls();
}

void TmxViewerForm::onStyleChanged() {
    // Each child form whose style differs from the new style stops inheriting and takes it
    // directly.
    winui::Form::onStyleChanged();
    for (winui::Form* window : {static_cast<winui::Form*>(settingsForm_), static_cast<winui::Form*>(detailsForm_)}) {
        if (window && window->style != style) {
            window->inheritStyle = false;
            window->setStyle(style);
        }
    }
}

void TmxViewerForm::onMaximized() {
    settings().set<bool>(L"mainFormMaximized", true);
}

void TmxViewerForm::onRestored() {
    settings().set<bool>(L"mainFormMaximized", false);
}

void TmxViewerForm::settingsChanged() {
    // Order matters. The search field gets the configured font first, the language list a font one
    // pixel smaller than it, and the results the field's font. Layout comes last because the row
    // height is measured from the field's font.
    updateLanguageComboVisibility();
    searchField_->inheritFont = false;
    searchField_->setFont(settings().get<winui::Font>(L"font", font));
    languageList_->inheritFont = false;
    winui::Font smaller;
    smaller.assignStyled(winui::FontOnePixelSmaller, searchField_->font);
    languageList_->setFont(smaller);
    resultsBox_->inheritFont = false;
    resultsBox_->setFont(searchField_->font);
    // Tells the results box that its content changed, so it reacts to the new font.
    fireHandlers(resultsBox_->contentChanged);
    // An unknown style name goes to getStyle as given. The style is applied only when it differs
    // from the current one.
    winui::Style* wanted = winui::getStyle(settings().get<std::wstring>(L"UIStyle", kDefaultStyleName));
    if (wanted != style) {
        inheritStyle = false;
        setStyle(wanted);
    }
    layoutControls();
}

void TmxViewerForm::localeChanged() {
    // Menu texts are fixed when the menus are built, so the menus are rebuilt to take the new
    // language.
    buildContextMenu();
    if (documentView_)
        documentView_->localeChanged();
    if (searchButton_)
        searchButton_->setText(localized(L"Search"));
}

// ---- layout and the language list ----

int32_t TmxViewerForm::rowHeight() const {
    // The row height comes from the height of "W" in the search field's font. With no window or no
    // DC, 0 is passed to mainRowHeight.
    int32_t textHeight = 0;
    if (searchField_ && searchField_->hwnd) {
        if (HDC dc = GetDC(searchField_->hwnd)) {
            // A null font leaves the DC's current font in place; otherwise the original font is
            // put back before the DC is released.
            const HGDIOBJ old = searchField_->font.isNull()
                                    ? nullptr
                                    : SelectObject(dc, searchField_->font.handle());
            SIZE size = {};
            if (GetTextExtentPoint32W(dc, L"W", 1, &size))
                textHeight = size.cy;
            if (old)
                SelectObject(dc, old);
            ReleaseDC(searchField_->hwnd, dc);
        }
    }
    return mainRowHeight(textHeight);
}

void TmxViewerForm::layoutControls() {
    // Called on resizes that can come before createControls has made all four controls, so it does
    // nothing until they exist.
    if (!searchField_ || !searchButton_ || !languageList_ || !resultsBox_)
        return;
    const winui::Rect client = clientRect();
    const int32_t h = rowHeight();
    // The layout depends on whether the language list is shown, so a change in visibility needs a
    // new layout.
    const MainLayout layout = computeMainLayout(client.width(), client.height(), h, isVisible(languageList_));
    const auto place = [](winui::Control* control, const winui::Rect& r) {
        MoveWindow(control->hwnd, r.left, r.top, r.width(), r.height(), TRUE);
    };
    place(languageList_, layout.languageList);
    // The results area is split only while the document view is visible; otherwise the results
    // keep the whole area.
    const DocumentSplit split = splitForDocument(layout.resultsBox, documentView_ && isVisible(documentView_));
    place(resultsBox_, split.results);
    if (documentView_ && isVisible(documentView_))
        place(documentView_, split.document);
    place(searchButton_, layout.searchButton);
    place(searchField_, layout.searchField);
    // Makes the language list cover the same row height as the search field.
    languageList_->setCoverHeight(h);
}

void TmxViewerForm::fillLanguageCombo(const LanguageMap& languages, const std::wstring& source) {
    // Unlinked around the refill, so the reset and the new selection made here do not start a
    // search.
    unlinkHandler(languageChanged_, languageList_->selectionChanged);
    SendMessageW(languageList_->hwnd, CB_RESETCONTENT, 0, 0);
    for (const auto& language : languages)
        languageList_->addItem(language.first);
    if (!languages.empty()) {
        // A document open beside the memory is looked up in its own target language.
        const int32_t chosen = documentLanguageIndex(languages, documents_.targetLanguage());
        SendMessageW(languageList_->hwnd, CB_SETCURSEL, chosen < 0 ? 0 : chosen, 0);
    }
    // Runs after the refill, since visibility depends on the new item count.
    updateLanguageComboVisibility();
    // Kept for showResults, which passes it as the source language of each result.
    sourceLanguage_ = source;
    connectLanguageList();
}

// The document's target language when the open memory holds it; else the list stays as it is.
void TmxViewerForm::selectDocumentLanguage() {
    // Assumes a memory is open; openBilingualDocument checks this before calling.
    const int32_t chosen = documentLanguageIndex(memory_.memory()->languages(), documents_.targetLanguage());
    if (chosen < 0)
        return;
    unlinkHandler(languageChanged_, languageList_->selectionChanged);
    SendMessageW(languageList_->hwnd, CB_SETCURSEL, chosen, 0);
    connectLanguageList();
}

void TmxViewerForm::updateLanguageComboVisibility() {
    const LRESULT count = SendMessageW(languageList_->hwnd, CB_GETCOUNT, 0, 0);
    // Shown when the setting asks for it or when there are at least two languages.
    const bool show = readSetting(settings(), kAlwaysShowLanguageComboSetting) || count > 1;
    // The field keeps its left, top and height and ends 8 pixels before the next control.
    const winui::Rect field = searchField_->bounds();
    const winui::Rect next = show ? languageList_->bounds() : searchButton_->bounds();
    // With the field's left edge at 8 and the list's left edge at 400, the field becomes 384
    // pixels wide.
    MoveWindow(searchField_->hwnd, field.left, field.top, next.left - 8 - field.left, field.height(), TRUE);
    ShowWindow(languageList_->hwnd, show ? SW_SHOW : SW_HIDE);
}

// ---- opening files ----

void TmxViewerForm::openCommandLinePath(const std::wstring& path) {
    // Goes through the same stored-request path as a dialog choice, so a path given before the
    // ready step waits for it.
    requestOpen(OpenRequest{path, OpenRequest::kFromCommandLine});
}

// The request waits for its command; before the ready step, the ready step posts it.
void TmxViewerForm::requestOpen(OpenRequest request) {
    // A newer request replaces one that has not been handled yet.
    pendingOpen_ = std::move(request);
    if (ready_)
        postCommand(kCommandOpenStoredPath);
}

void TmxViewerForm::onOpenTmChosen() {
    postCommand(kCommandChooseTmxFile);
}

void TmxViewerForm::chooseTmxFile() {
    // No dialog opens while a task runs.
    if (busy())
        return;
    winui::FileDialog dialog(this);
    dialog.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    dialog.addFilter(localized(L"TMXfiles"), L"*.tmx", L".tmx");
    dialog.addFilter(localized(L"PlexaFiles"), L"*.plexa", L".plexa");
    const int32_t index = readSetting(settings(), kTmxOpenFilterIndexSetting);
    // A stored index of 0 or below becomes 1, the first filter.
    dialog.filterIndex = index <= 0 ? 1 : index;
    dialog.initialFolder = settings().get<std::wstring>(
        kTmxOpenFolderKey, Application::instance().programFolder());
    if (!prompts_->showOpen(dialog))
        return;
    // The folder is stored now. The filter index is stored later in open, after the memory session
    // accepts the path.
    settings().set<std::wstring>(kTmxOpenFolderKey, getDirectory(dialog.fileName));
    requestOpen(OpenRequest{dialog.fileName, dialog.filterIndex});
}

void TmxViewerForm::chooseBilingualDocument() {
    // This path has no check for a running task.
    winui::FileDialog dialog(this);
    dialog.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    dialog.addFilter(localized(L"XLFfiles"), dialogPatternOf(PathKind::XliffDocument), L".xlf");
    dialog.addFilter(localized(L"TTXfiles"), L"*.ttx", L".ttx");
    const int32_t index = readSetting(settings(), kDocumentOpenFilterIndexSetting);
    dialog.filterIndex = index <= 0 ? 1 : index;
    dialog.initialFolder = settings().get<std::wstring>(kDocumentOpenFolderKey, std::wstring());
    if (!prompts_->showOpen(dialog))
        return;
    const std::wstring path = dialog.fileName;
    // The folder is stored even when the chosen file proves unsupported.
    settings().set<std::wstring>(kDocumentOpenFolderKey, getDirectory(path));
    if (!isDocumentKind(pathKindOf(path))) {
        showError(L"UnsupportedFileFormat");
        return;
    }
    openBilingualDocument(path);
    settings().set<int>(kDocumentOpenFilterIndexSetting.name, dialog.filterIndex);
}

void TmxViewerForm::openBilingualDocument(const std::wstring& path) {
    const DocumentSession::OpenResult result = documents_.open(path);
    // On Kept or NotADocument the view keeps whatever it shows. Any other result gives the view
    // the session's current document, possibly null.
    if (result == DocumentSession::OpenResult::Kept || result == DocumentSession::OpenResult::NotADocument)
        return;
    TranslatableContentProvider* document = documents_.document();
    // Before the view selects the first row, which looks that row up.
    if (document && memory_.memory())
        selectDocumentLanguage();
    documentView_->setDocument(document);
    // A null document hides the view, which gives the results the whole area again.
    showDocumentView(document != nullptr);
    documentHadFocus_ = document != nullptr;
    if (document)
        documentView_->focusTarget();
}

TranslatableContentProvider* TmxViewerForm::document() const {
    return documents_.document();
}

void TmxViewerForm::showDocumentView(bool show) {
    ShowWindow(documentView_->hwnd, show ? SW_SHOW : SW_HIDE);
    layoutControls();
}

void TmxViewerForm::onOpenDocumentChosen() {
    postCommand(kCommandChooseDocument);
}

void TmxViewerForm::onSaveDocumentChosen() {
    documents_.save();
}

void TmxViewerForm::onSaveKey() {
    // Ctrl+S saves only when a document is open and no task runs. The menu item saves without this
    // check.
    if (documents_.document() && !busy())
        documents_.save();
}

// Choosing a row looks its source up in the open memory: the source goes into the search field,
// its white space made single spaces, and every word of it is searched for. Nothing happens
// without a memory.
void TmxViewerForm::onDocumentRowChosen(int32_t row) {
    // Nothing happens without a memory, during a task, or without an open document.
    if (!memory_.memory() || busy() || !documents_.document())
        return;
    DocumentLookup lookup = documents_.lookupOfRow(row, searchBudgetMaximum(readMaxSearchResults()));
    if (lookup.text.empty())
        return;
    searchField_->setText(lookup.text);
    // Set before the search so onSearchEnded puts the focus back into the document. It is cleared
    // again when the search does not start.
    refocusDocument_ = true;
    if (memory_.search(languageList_->selectedText(), std::move(lookup)) != MemorySession::SearchStart::Started)
        refocusDocument_ = false;
}

void TmxViewerForm::onDocumentContextMenu(winui::Point) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    // The point argument is ignored; the menu opens at the cursor.
    TrackPopupMenu(documentMenu_->handle, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
}

void TmxViewerForm::openRequested() {
    if (!pendingOpen_)
        return;
    // The request is moved out and cleared before opening, so a request made during the open is
    // not lost.
    const OpenRequest request = std::move(*pendingOpen_);
    pendingOpen_.reset();
    open(request);
}

void TmxViewerForm::open(const OpenRequest& request) {
    if (busy())
        return;
    // Documents, unsupported paths and memories each take their own branch.
    const PathKind kind = pathKindOf(request.path);
    if (isDocumentKind(kind)) {
        openBilingualDocument(request.path);
        return;
    }
    if (kind == PathKind::Unsupported) {
        showError(L"UnsupportedFileFormat");
        // A path from the command line that cannot be opened ends the program.
        if (request.fromCommandLine())
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    // When the session does not let go of the current file for this path, nothing more happens.
    if (!memory_.letGoFor(request.path))
        return;
    // An index below 1 leaves the stored filter setting as it is.
    if (request.filterIndex >= 1)
        settings().set<int>(kTmxOpenFilterIndexSetting.name, request.filterIndex);
    focusSearchField();
    memory_.startLoad();
}

void TmxViewerForm::load(const std::wstring& path) {
    // Opens a memory by path with no check of its kind and no dialog settings.
    if (memory_.letGoFor(path))
        memory_.startLoad();
}

void TmxViewerForm::pollLoader() {
    // Tells the session whether a popup exists and whether its bar is hidden, so the session knows
    // which changes to ask for.
    memory_.poll(progressPopup_ != nullptr, progressPopup_ && !isVisible(progressPopup_->bar));
}

void TmxViewerForm::showProgress(const PollStep& step) {
    // The popup is created on the step that asks for it and reused on later steps.
    if (step.createPopup) {
        progressPopup_ = std::make_unique<winui::ProgressPopup>(this);
        progressPopup_->bar->setRange(0);
    }
    if (progressPopup_) {
        // A null label key keeps the current label, and a negative position keeps the bar where it
        // is.
        if (step.labelKey)
            progressPopup_->label->setText(localized(step.labelKey));
        if (step.bar != PollStep::Bar::Unchanged)
            ShowWindow(progressPopup_->bar->hwnd, step.bar == PollStep::Bar::Show ? SW_SHOW : SW_HIDE);
        if (step.position >= 0)
            progressPopup_->bar->setPosition(step.position);
    }
    if (step.createPopup) {
        // The owner is disabled while the load runs, so the popup keeps the activation.
        ShowWindow(progressPopup_->hwnd, SW_SHOWNORMAL);
        progressPopup_->bringToFront();
    }
}

void TmxViewerForm::onLoadEnded() {
    // A load that ended without a memory leaves nothing open.
    TmxEntryProvider* memory = memory_.memory();
    if (!memory) {
        // Nothing is open now: the previous file's languages go with it.
        fillLanguageCombo(LanguageMap(), std::wstring());
        return;
    }
    setText(captionForPath(memory_.path()));
    fillLanguageCombo(memory->languages(), memory->sourceLanguage().srcLang);
    // The focus moves only when the window is visible.
    if (IsWindowVisible(hwnd))
        focusSearchField();
}

// ---- search ----

bool TmxViewerForm::busy() const {
    return memory_.busy();
}

void TmxViewerForm::onSearchClicked() {
    search(searchField_->text());
}

void TmxViewerForm::onSearchEnter() {
    // The focus leaves the field before the search starts.
    SetFocus(hwnd);
    search(searchField_->text());
}

void TmxViewerForm::onLanguageChanged() {
    // A query that is not blank is searched again in the newly chosen language. A blank one only
    // clears the results, and not while a task runs.
    if (!trim(searchField_->text()).empty()) {
        search(searchField_->text());
        return;
    }
    if (!busy())
        resultsBox_->clear();
    focusSearchField();
}

void TmxViewerForm::onSearchFieldPasted() {
    // A paste triggers a search only when the setting asks for it.
    if (readSetting(settings(), kAutoSearchPastedTextSetting))
        search(searchField_->text());
}

void TmxViewerForm::onSearchFieldFocused() {
    const int length = GetWindowTextLengthW(searchField_->hwnd);
    // Every time the field gains focus, its whole text is selected, so typing replaces the last
    // query.
    SendMessageW(searchField_->hwnd, EM_SETSEL, 0, length);
}

void TmxViewerForm::search(const std::wstring& query) {
    // The result limit comes from the settings through searchBudgetMaximum. Started and Busy need
    // nothing here; NoWords also beeps.
    switch (memory_.search(languageList_->selectedText(), query, searchBudgetMaximum(readMaxSearchResults()))) {
    case MemorySession::SearchStart::Started:
    case MemorySession::SearchStart::Busy:
        break;
    case MemorySession::SearchStart::NoWords:
        focusSearchField();
        MessageBeep(0);
        break;
    case MemorySession::SearchStart::NoMemory:
    case MemorySession::SearchStart::Refused:
        focusSearchField();
        break;
    }
}

void TmxViewerForm::showResults(const TmxSearchJob& job) {
    // Fills the grid with the job's results, limited to readMaxSearchResults rows.
    resultsBox_->fill(sourceLanguage_, job.targetLanguage(), job.provider(), job.results(), readMaxSearchResults(),
                      job.query());
}

void TmxViewerForm::onSearchEnded(bool found) {
    // A search that found nothing leaves the focus in the field for a new query.
    if (!found)
        focusSearchField();
    if (refocusDocument_) {
        refocusDocument_ = false;
        documentView_->focusTarget();
    }
    // A close refused while this search ran goes through now.
    closeIfPending();
}

// ---- results: selection, copying, keys and the context menu ----

void TmxViewerForm::onResultsRowPressed() {
    // Pressing a row takes the focus away from the search field to the window.
    SetFocus(hwnd);
}

void TmxViewerForm::onResultsSelectionChanged() {
    // With instant copy on, every change of selection goes straight to the clipboard.
    if (readSetting(settings(), kInstantCopyTextSetting))
        copySelection();
}

void TmxViewerForm::onCopyKey() {
    // An edit that holds a selection keeps Ctrl+C for itself.
    if (const HWND edit = focusedEditWithSelection()) {
        SendMessageW(edit, WM_COPY, 0, 0);
        return;
    }
    copySelection();
}

void TmxViewerForm::copySelection() {
    // An empty selection copies nothing and leaves the clipboard as it was.
    const Segment elements = resultsBox_->selectedElements();
    if (elements.empty())
        return;
    const bool showTags = readSetting(settings(), kShowTagsSetting);
    const bool showPlaceholders = readSetting(settings(), kShowPlaceHoldersSetting);
    // Follows the tag and placeholder settings. copySelectionText renders with both turned off.
    copySegmentToClipboard(elements, showPlaceholders, showTags, hwnd);
}

void TmxViewerForm::copySelectionText() {
    const Segment elements = resultsBox_->selectedElements();
    if (elements.empty())
        return;
    putClipboardText(renderSegmentText(elements, false, false), hwnd);
}

void TmxViewerForm::onPageUpKey() {
    scrollResults(kScrollPageUp);
}

void TmxViewerForm::onPageDownKey() {
    scrollResults(kScrollPageDown);
}

void TmxViewerForm::onTopKey() {
    scrollResults(kScrollTop);
}

void TmxViewerForm::onBottomKey() {
    scrollResults(kScrollBottom);
}

void TmxViewerForm::onUpKey() {
    // Up and Down move the document's selection while the focus is inside the document view, and
    // scroll the results otherwise.
    if (documentView_ && documentView_->containsFocus())
        documentView_->moveSelection(-1);
    else
        moveResultsTop(-1);
}

void TmxViewerForm::onDownKey() {
    if (documentView_ && documentView_->containsFocus())
        documentView_->moveSelection(1);
    else
        moveResultsTop(1);
}

void TmxViewerForm::scrollResults(int32_t request) {
    resultsBox_->scrollVertically(request, 0);
}

void TmxViewerForm::moveResultsTop(int32_t rows) {
    // A relative move from the current top row; any limits are up to setTopRow.
    resultsBox_->setTopRow(resultsBox_->topRow + rows);
}

void TmxViewerForm::onEscapePressed() {
    // Escape minimises only a visible window that is not already minimised.
    if (IsWindowVisible(hwnd) && !IsIconic(hwnd))
        ShowWindow(hwnd, SW_MINIMIZE);
}

void TmxViewerForm::prepareContextMenu() {
    const std::vector<SearchResult>& results = resultsBox_->results();
    // The row count passed on is twice the number of results, so 5 results give 10.
    const int32_t rows = static_cast<int32_t>(results.size() * 2);
    // currentEntry_ is set from the pressed row and used later by viewEntry. The callback reads
    // the entry id of result i.
    currentEntry_ = entryUnderRow(resultsBox_->pressedRow, rows,
                                 [&](int32_t i) { return results[static_cast<size_t>(i)].entryId; });
    const ContextMenuStates states = contextMenuStates(
        !resultsBox_->noSelection, readSetting(settings(), kShowTagsSetting),
        readSetting(settings(), kShowPlaceHoldersSetting), currentEntry_, rows);
    const auto enable = [this](int item, bool on) {
        if (menuItems_[item])
            EnableMenuItem(contextMenu_->handle, menuItems_[item]->id,
                           MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(kItemCopy, states.copy);
    enable(kItemCopyText, states.copyText);
    enable(kItemViewEntry, states.viewEntry);
    enable(kItemExportResults, states.exportResults);
    // Opening a memory and the settings stay enabled whatever the state.
    enable(kItemOpenTm, true);
    enable(kItemSettings, true);
}

void TmxViewerForm::onContextMenu(winui::Point) {
    prepareContextMenu();
    POINT cursor = {};
    GetCursorPos(&cursor);
    TrackPopupMenu(contextMenu_->handle, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
}

void TmxViewerForm::viewEntry() {
    TmxEntryProvider* memory = memory_.memory();
    // A negative currentEntry_ means no entry lies under the pressed row.
    if (currentEntry_ < 0 || !memory)
        return;
    const auto id = static_cast<uint32_t>(currentEntry_);
    const TmxEntry* entry = memory->readEntry(id);
    if (!entry)
        return;
    // The details form gets the entry together with its offset in the memory.
    detailsForm_->showEntry(*entry, memory->entryOffset(id));
    ShowWindow(detailsForm_->hwnd, SW_SHOWNORMAL);
}

void TmxViewerForm::showSettings() {
    // The main window stays disabled while the settings form is up. onSettingsHidden enables it
    // again.
    enableWindow(false);
    settingsForm_->showModal();
}

void TmxViewerForm::onSettingsHidden() {
    // The window stays disabled if a task began meanwhile.
    enableWindow(!busy());
    settingsForm_->centerOnScreen();
}

// ---- export ----

void TmxViewerForm::exportResults() {
    // No dialog opens when the session cannot export.
    if (!memory_.canExport())
        return;
    winui::FileDialog dialog(this);
    dialog.flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    dialog.addFilter(localized(L"TMXfiles"), L"*.tmx", L".tmx");
    dialog.addFilter(localized(L"TXTfiles"), L"*.txt", L".txt");
    const int32_t index = settings().get<int>(L"tmxExportResultsFilterIndex", 1);
    // A stored index below 1 becomes 1.
    dialog.filterIndex = index < 1 ? 1 : index;
    const std::wstring openFolder = settings().get<std::wstring>(
        L"tmxOpenFileInitialDir", Application::instance().programFolder());
    // The starting folder is the last export folder, else the last open folder, else the program
    // folder.
    dialog.initialFolder = settings().get<std::wstring>(L"tmxExportResultsInitialDir", openFolder);
    if (!prompts_->showSave(dialog))
        return;
    settings().set<std::wstring>(L"tmxExportResultsInitialDir", getDirectory(dialog.fileName));
    settings().set<int>(L"tmxExportResultsFilterIndex", dialog.filterIndex);

    // The export uses the language chosen now and the results the grid currently holds.
    memory_.startExport(dialog.fileName, languageList_->selectedText(), resultsBox_->results());
}

void TmxViewerForm::onExportBegun() {
    // An existing popup is hidden and reused; otherwise a new one is created. Either way it
    // appears only when kExportPopupTimer fires.
    if (progressPopup_)
        ShowWindow(progressPopup_->hwnd, SW_HIDE);
    else
        progressPopup_ = std::make_unique<winui::ProgressPopup>(this);
    progressPopup_->bar->setRange(0);
    progressPopup_->bar->setPosition(0);
    ShowWindow(progressPopup_->bar->hwnd, SW_SHOW);
    progressPopup_->label->setText(localized(L"Exporting"));
    SetTimer(hwnd, kExportPopupTimer, kViewerTimerIntervalMs, nullptr);
}

void TmxViewerForm::onExportProgress(int percent) {
    // Ignored when no popup exists.
    if (progressPopup_)
        progressPopup_->bar->setPosition(percent);
}

// ---- the life of a load, a search or an export ----

// The window is disabled from the start of a task to its report. A load and an export also
// lower the GUI thread's priority, so that the worker gets the processor.
void TmxViewerForm::beginTask(bool lowerPriority) {
    enableWindow(false);
    if (lowerPriority)
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

// The task has reported back, or did not start. The window is enabled before the task's popup
// goes, so that the activation returns to it.
void TmxViewerForm::endTask() {
    // An export's popup, shown late by its timer, is not shown after the export.
    KillTimer(hwnd, kExportPopupTimer);
    // Priority goes back to normal whether or not beginTask lowered it.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    enableWindow(true);
    progressPopup_.reset();
}

// After a search or an export has gone: a close refused while it ran goes through now.
void TmxViewerForm::closeIfPending() {
    // Runs only when no task is busy, and only once for each refused close.
    if (closePending_ && !busy()) {
        closePending_ = false;
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
}

// ---- small helpers ----

int TmxViewerForm::message(const wchar_t* key, UINT type) {
    // Every message uses the viewer caption and the localized text for the key.
    return prompts_->showMessage(*this, localized(key), kViewerCaption, type);
}

void TmxViewerForm::showError(const wchar_t* key) {
    message(key, MB_ICONERROR);
}

void TmxViewerForm::enableWindow(bool enable) {
    // Disables or enables the whole main window.
    setEnabled(enable);
}

void TmxViewerForm::focusSearchField() {
    // Does nothing before the field has a window.
    if (searchField_ && searchField_->hwnd)
        SetFocus(searchField_->hwnd);
}

// ---- seams ----

void TmxViewerForm::setPrompts(std::unique_ptr<ViewerPrompts> prompts) {
    // Replaces the object that shows every dialog and message of this form.
    prompts_ = std::move(prompts);
}

void TmxViewerForm::setUpdateChecker(std::unique_ptr<UpdateChecker> checker) {
    // Replaces the update checker made in the constructor. It is started when
    // kCommandStartUpdateCheck arrives, so only one set before then is the one started.
    updateChecker_ = std::move(checker);
}
