#include "viewer/TmxViewerForm.h"

#include "core/l10n/Localization.h"
#include "core/settings/Settings.h"
#include "tmx_engine/SegmentClipboard.h"
#include "tmx_engine/SegmentRenderer.h"
#include "ui_toolkit/ComboBox.h"
#include "ui_toolkit/Edit.h"
#include "ui_toolkit/Label.h"
#include "ui_toolkit/tests/DialogScript.h"
#include "viewer/DocumentGrid.h"
#include "viewer/DocumentView.h"
#include "viewer/DocumentViewLayout.h"
#include "viewer/TmxViewerResultsBox.h"
#include "viewer/ViewerCommands.h"
#include "viewer/documents/BilingualDocument.h"
#include "viewer/documents/DocumentFactory.h"
#include "viewer/documents/TranslatableContentProvider.h"
#include "viewer/documents/TypedTarget.h"
#include "viewer/documents/XliffContentProvider.h"
#include "viewer/tests/DocumentViewTestSupport.h"
#include "viewer/tests/LookupTestSupport.h"
#include "viewer/tests/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using documenttest::pressKey;
using documenttest::settle;
using documenttest::typeText;
using winuitest::DialogScript;

// The corpus document with the target of its unit id="5" (the fourth row) taken out, so that
// the row has no target: the bytes of the copy and where that unit lies in them.
struct PartialCopy {
    std::string bytes;
    size_t unitStart = 0;
    size_t unitEnd = 0;
};

PartialCopy makePartialCopy(const std::wstring& corpus, const std::wstring& copy) {
    PartialCopy result;
    std::string bytes = testfiles::readText(corpus);
    const size_t id = bytes.find("id=\"5\"");
    const size_t unitStart = bytes.rfind("<trans-unit", id);
    const size_t targetStart = bytes.find("<target", id);
    const size_t targetEnd = bytes.find("</target>", targetStart);
    if (id == std::string::npos || unitStart == std::string::npos || targetEnd == std::string::npos)
        return result;
    bytes.erase(targetStart, targetEnd + 9 - targetStart);
    result.unitStart = unitStart;
    result.unitEnd = bytes.find("</trans-unit>", unitStart) + 13;
    result.bytes = bytes;
    testfiles::writeText(copy, bytes);
    return result;
}

// The bytes that the saved copy holds for the unit that lacked a target, once every byte before
// and after that unit is found as it was; empty (with the failures noted) otherwise.
std::string unitSavedAlone(const PartialCopy& original, const std::wstring& copy) {
    const std::string saved = testfiles::readText(copy);
    const size_t tail = original.bytes.size() - original.unitEnd;
    EXPECT_GT(saved.size(), original.unitEnd);
    if (saved.size() <= original.unitEnd)
        return std::string();
    EXPECT_EQ(saved.substr(0, original.unitStart), original.bytes.substr(0, original.unitStart));
    EXPECT_EQ(saved.substr(saved.size() - tail), original.bytes.substr(original.unitEnd));
    return saved.substr(original.unitStart, saved.size() - tail - original.unitStart);
}

std::wstring plainTarget(TranslatableContentProvider& document, int32_t row) {
    Segment target;
    document.getTarget(row, target);
    return renderSegmentText(target, false, false);
}

// Answers the next popup menu with keys: a menu runs a loop of its own, so a thread timer that
// it serves presses them once the menu shows, or closes the menu after some seconds so that no
// test can hang in it.
class MenuKeys {
public:
    explicit MenuKeys(std::vector<WORD> keys) {
        keys_ = std::move(keys);
        ticks_ = 0;
        answered_ = false;
        timer_ = SetTimer(nullptr, 0, 50, &MenuKeys::onTimer);
    }
    ~MenuKeys() { KillTimer(nullptr, timer_); }
    MenuKeys(const MenuKeys&) = delete;
    MenuKeys& operator=(const MenuKeys&) = delete;

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        ++ticks_;
        const HWND menu = FindWindowW(L"#32768", nullptr);
        if (!answered_ && menu && IsWindowVisible(menu)) {
            answered_ = true;
            realinput::pressKeys(keys_);
        } else if (!answered_ && ticks_ > 100) {
            answered_ = true;
            realinput::pressKeys({VK_ESCAPE});
        }
    }

    static inline std::vector<WORD> keys_;
    static inline int ticks_ = 0;
    static inline bool answered_ = false;
    UINT_PTR timer_ = 0;
};

class DocumentViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSettings();
        Settings::global().set<bool>(L"disableUpdateChecks", true);
        Localization::instance().setLanguage(L"English");
        corpus = documenttest::corpusDocument(L"diffutils-en-ru-partial.xlf");
        if (corpus.empty())
            GTEST_SKIP() << "../shared/corpus is not beside the project: the real documents are missing";
        dialogWatch = std::make_unique<winuitest::UnexpectedDialogWatch>();
        openForm();
    }
    void TearDown() override {
        form.reset();
        pumpQueued();
        resetSettings();
        if (dialogWatch) {
            for (const std::wstring& text : dialogWatch->cancelled())
                ADD_FAILURE() << "a dialog nobody expected stayed up and was cancelled: "
                              << testing::PrintToString(text);
            dialogWatch.reset();
        }
    }

    void openForm() {
        form = std::make_unique<TmxViewerForm>();
        SetWindowPos(form->hwnd, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(form->hwnd, SW_SHOWNORMAL);
        SetForegroundWindow(form->hwnd);
        settle(300);
    }

    // Posts the command that the menu item posts and answers the real open dialog.
    void openThroughDialog(const std::wstring& path) {
        DialogScript script({DialogScript::fileName(path)});
        form->postCommand(kCommandChooseDocument);
        ASSERT_TRUE(pumpUntil([&] { return form->document() != nullptr; }, 20000));
        settle(300);
        SetForegroundWindow(form->hwnd);
        settle(200);
    }

    // The path as the command line names it; back in the foreground once it is open.
    void openFromCommandLine(const std::wstring& path) {
        form->openCommandLinePath(path);
        ASSERT_TRUE(pumpUntil([&] { return form->document() && form->document()->path() == path; }, 20000));
        settle(300);
        SetForegroundWindow(form->hwnd);
        settle(200);
    }

    // A right click on the results and the menu's "OpenDocument" (the sixth item that is not a
    // separator), then the real open dialog.
    void openThroughMenu(const std::wstring& path) {
        DialogScript script({DialogScript::fileName(path)});
        const MenuKeys keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        realinput::moveTo(form->resultsBox()->hwnd, 40, 40);
        realinput::mouse(MOUSEEVENTF_RIGHTDOWN);
        realinput::mouse(MOUSEEVENTF_RIGHTUP);
        ASSERT_TRUE(pumpUntil([&] { return form->document() != nullptr; }, 20000));
        settle(300);
        SetForegroundWindow(form->hwnd);
        settle(200);
    }

    std::wstring corpus;
    std::unique_ptr<TmxViewerForm> form;
    // A message box that no script answers fails the test instead of hanging it.
    std::unique_ptr<winuitest::UnexpectedDialogWatch> dialogWatch;
};

// A translator opens the document from the dialog, goes down three rows to the unit without a
// target, types one with markup characters and a character beyond U+FFFF, confirms it with
// Return and saves with Ctrl+S: only that unit changed in the file, which reads back and which
// the system's XML parser accepts.
TEST_F(DocumentViewWindowTest, TypedTargetIsSavedIntoItsUnitAlone) {
    documenttest::WorkFolder folder(L"typed-target");
    const std::wstring copy = folder.file(L"diffutils.xlf");
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    const PartialCopy original = makePartialCopy(corpus, copy);
    ASSERT_FALSE(original.bytes.empty());

    openThroughMenu(copy);
    DocumentView& view = *form->documentView();
    ASSERT_TRUE(IsWindowVisible(view.hwnd));
    ASSERT_EQ(view.grid->selectedRow(), 0);
    EXPECT_EQ(GetFocus(), view.targetEdit->hwnd);
    EXPECT_GT(form->document()->rowCount(), 200);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_opened.png"));

    for (int i = 0; i < 3; ++i)
        pressKey(VK_DOWN);
    ASSERT_EQ(view.grid->selectedRow(), 3);
    EXPECT_EQ(view.targetEdit->text(), L"");
    const std::wstring typed = L"Ready & set < go \xD834\xDD1E";
    typeText(typed);
    EXPECT_EQ(view.targetEdit->text(), typed);
    pressKey(VK_RETURN);
    EXPECT_TRUE(form->document()->isTargetEdited(3));
    EXPECT_EQ(view.grid->selectedRow(), 4);
    EXPECT_EQ(plainTarget(*form->document(), 3), typed);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_edited.png"));

    pressKey('S', true);
    EXPECT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(3); }, 10000));
    EXPECT_FALSE(form->document()->isTargetEdited(3));
    EXPECT_EQ(plainTarget(*form->document(), 3), typed);

    // Every byte before and after the unit is as it was.
    const std::string unit = unitSavedAlone(original, copy);
    EXPECT_NE(unit.find("Ready &amp; set &lt; go \xF0\x9D\x84\x9E</target>"), std::string::npos) << unit;

    XliffContentProvider reread(copy);
    ASSERT_FALSE(reread.failed());
    EXPECT_EQ(plainTarget(reread, 3), typed);
    EXPECT_EQ(reread.rowCount(), form->document()->rowCount());
    const std::string parsed = documenttest::checkWithSystemParser(folder, "diffutils.xlf");
    if (parsed == "skipped")
        std::printf("python3 is missing: the saved document was not given to the system's XML parser\n");
    else
        EXPECT_EQ(parsed, "parsed");
}

// A text copied from a word processor holds its manual line break (U+000B), its page break
// (U+000C) and a stray control character: pasted into the field with Ctrl+V and confirmed with
// Return, the row takes the breaks as line feeds and leaves the control character out, the field
// shows the same when the row is chosen again, and Ctrl+S writes exactly that: a document lxml
// reads, changed only in that unit.
TEST_F(DocumentViewWindowTest, APastedManualLineBreakIsSavedAsALineFeed) {
    documenttest::WorkFolder folder(L"pasted-break");
    const std::wstring copy = folder.file(L"diffutils.xlf");
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    const PartialCopy original = makePartialCopy(corpus, copy);
    ASSERT_FALSE(original.bytes.empty());
    openFromCommandLine(copy);
    DocumentView& view = *form->documentView();
    SetFocus(view.targetEdit->hwnd);
    settle();
    for (int i = 0; i < 3; ++i)
        pressKey(VK_DOWN);
    ASSERT_EQ(view.grid->selectedRow(), 3);

    const std::wstring pasted = L"Zeile eins\x0B" L"zwei\x01" L"drei\x0C";
    ASSERT_TRUE(putClipboardText(pasted, form->hwnd));
    pressKey('V', true);
    EXPECT_EQ(view.targetEdit->text(), pasted) << "the field takes what was pasted";
    pressKey(VK_RETURN);
    ASSERT_EQ(view.grid->selectedRow(), 4);
    EXPECT_EQ(plainTarget(*form->document(), 3), L"Zeile eins\nzweidrei\n");
    pressKey(VK_UP);
    ASSERT_EQ(view.grid->selectedRow(), 3);
    EXPECT_EQ(view.targetEdit->text(), L"Zeile eins\r\nzweidrei\r\n");
    EXPECT_FALSE(form->document()->isTargetEdited(4)) << "an unchanged field edits nothing";

    pressKey('S', true);
    EXPECT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(3); }, 10000));
    EXPECT_EQ(plainTarget(*form->document(), 3), L"Zeile eins\nzweidrei\n") << "the row shows what was saved";
    EXPECT_EQ(view.targetEdit->text(), L"Zeile eins\r\nzweidrei\r\n");
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_pasted_break.png"));

    const std::string unit = unitSavedAlone(original, copy);
    EXPECT_NE(unit.find(">Zeile eins\nzweidrei\n</target>"), std::string::npos) << unit;
    const std::string parsed = documenttest::checkWithSystemParser(folder, "diffutils.xlf");
    if (parsed == "skipped")
        std::printf("python3 is missing: the saved document was not given to lxml\n");
    else
        EXPECT_EQ(parsed, "parsed");
}

// The document cannot be replaced: the save says so and the edit stays, and so does the file.
TEST_F(DocumentViewWindowTest, SaveOfAReadOnlyDocumentReportsTheErrorAndKeepsTheEdit) {
    documenttest::WorkFolder folder(L"read-only");
    const std::wstring copy = folder.file(L"diffutils.xlf");
    ASSERT_TRUE(documenttest::copyDocument(corpus, copy));
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string before = testfiles::readText(copy);

    openThroughDialog(copy);
    DocumentView& view = *form->documentView();
    pressKey(VK_DOWN);
    pressKey('A', true);
    typeText(L"kept");
    pressKey(VK_RETURN);
    ASSERT_TRUE(form->document()->isTargetEdited(1));

    DialogScript boxes({DialogScript::press(IDOK)});
    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return boxes.remaining() == 0; }, 10000));
    settle();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Localization::instance().getString(L"ErrorWritingFile"));
    EXPECT_TRUE(form->document()->isTargetEdited(1));
    EXPECT_EQ(plainTarget(*form->document(), 1), L"kept");
    EXPECT_EQ(testfiles::readText(copy), before);
    EXPECT_TRUE(IsWindowVisible(view.hwnd));
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Closing the window with unsaved edits asks; Yes saves and closes, No closes without saving,
// Cancel keeps the window, the document and the edit.
TEST_F(DocumentViewWindowTest, ClosingWithUnsavedEditsAsksAndEachAnswerDoesWhatItSays) {
    const struct {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {
        {IDYES, true, true},
        {IDNO, true, false},
        {IDCANCEL, false, false},
    };
    const std::wstring asked = Localization::instance().getString(L"AskSaveDocument");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        documenttest::WorkFolder folder(L"close-" + std::to_wstring(c.answer));
        const std::wstring copy = folder.file(L"diffutils.xlf");
        ASSERT_TRUE(documenttest::copyDocument(corpus, copy));
        const std::string before = testfiles::readText(copy);
        if (!form)
            openForm();
        openThroughDialog(copy);
        // Row 0, the catalogue's header, has too many words to be edited.
        pressKey(VK_DOWN);
        pressKey('A', true);
        typeText(L"changed");
        // Not confirmed with Return: the typed text counts as an edit all the same.

        DialogScript boxes({DialogScript::press(c.answer)});
        int quits = 0;
        PostMessageW(form->hwnd, WM_CLOSE, 0, 0);
        ASSERT_TRUE(pumpUntil([&] { return boxes.remaining() == 0; }, 10000, &quits));
        // The answer is taken once the box has gone: then the window has closed, or not.
        ASSERT_TRUE(pumpUntil([&] { return !c.closes || !IsWindow(form->hwnd); }, 10000, &quits));
        settle();
        pumpQueued(&quits);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], asked);
        EXPECT_EQ(IsWindow(form->hwnd) != FALSE, !c.closes);
        EXPECT_EQ(testfiles::readText(copy) != before, c.saved);
        if (c.closes) {
            form.reset();
            continue;
        }
        EXPECT_TRUE(form->document()->isTargetEdited(1));
        EXPECT_EQ(plainTarget(*form->document(), 1), L"changed");
        // The window goes without asking: the edit goes with it, and the file stays as it was.
        form.reset();
    }
}

// With a memory open, a document named on the command line opens beside it: the memory and its
// results stay, choosing a row searches its source in the memory, and the rows show tags, the
// confirmed, the edited and the unusable state.
TEST_F(DocumentViewWindowTest, CommandLineDocumentOpensBesideTheMemoryAndLooksItsRowsUp) {
    documenttest::WorkFolder folder(L"beside-memory");
    const std::wstring memory = copySample(folder.path);
    form->load(memory);
    ASSERT_TRUE(pumpUntil([&] { return !form->busy() && form->provider(); }, 30000));
    TmxEntryProvider* openMemory = form->provider();

    const std::wstring copy = folder.file(L"manual.xlf");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/manual-en-de.xlf", copy));
    form->openCommandLinePath(copy);
    ASSERT_TRUE(pumpUntil([&] { return form->document() != nullptr && !form->busy(); }, 20000));
    settle(300);
    SetForegroundWindow(form->hwnd);
    settle(200);
    EXPECT_EQ(form->provider(), openMemory);
    EXPECT_TRUE(IsWindowVisible(form->documentView()->hwnd));
    EXPECT_TRUE(IsWindowVisible(form->resultsBox()->hwnd));
    const winui::Rect results = form->resultsBox()->bounds();
    const winui::Rect view = form->documentView()->bounds();
    EXPECT_LE(results.bottom, view.top);

    // Row 3, "Open the file in the main window.", is looked up: its source is searched in the memory.
    for (int i = 0; i < 3; ++i)
        pressKey(VK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return !form->busy(); }, 30000));
    settle(300);
    EXPECT_EQ(form->searchField()->text(), L"Open the file in the main window.");
    EXPECT_FALSE(form->resultsBox()->results().empty());
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_lookup.png"));
    // The typing stays with the document's target.
    EXPECT_EQ(GetFocus(), form->documentView()->targetEdit->hwnd);

    typeText(L"\u00D6ffnen Sie die Datei im Hauptfenster.");
    pressKey(VK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return !form->busy(); }, 30000));
    EXPECT_TRUE(form->document()->isTargetEdited(3));
    EXPECT_TRUE(form->document()->isTargetConfirmed(0));
    EXPECT_TRUE(form->document()->isRowUnusable(2));
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_states.png"));

    // Saved, the edit is in the file and the row reads as saved.
    pressKey('S', true);
    EXPECT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(3); }, 10000));
    EXPECT_FALSE(form->document()->isTargetEdited(3));
    XliffContentProvider reread(copy);
    ASSERT_EQ(reread.rowCount(), 30);
    EXPECT_EQ(plainTarget(reread, 3), L"\u00D6ffnen Sie die Datei im Hauptfenster.");
    EXPECT_NE(testfiles::readText(copy).find("<source>Open the <g id=\"3\">file</g> in the main window.</source><target>"),
              std::string::npos);
}

// A source's plain text with its white space folded, as the search field shows it.
std::wstring foldedText(const Segment& segment) {
    return lookuptest::foldedBlanks(renderSegmentText(segment, false, false));
}

// A real memory of seventeen languages is open, and a real Russian document is opened over it:
// the language list takes Russian, and a row whose source holds an option with hyphenated
// words ("--ignore-file-name-case"), chosen with the arrow keys, lists its own unit. A copy of
// the document that names French as its target takes French.
TEST_F(DocumentViewWindowTest, ARowIsLookedUpInTheDocumentsLanguageAndFindsItsOwnUnit) {
    const std::wstring corpusMemory = testfiles::corpusPath(L"multi-b.tmx");
    if (!testfiles::exists(corpusMemory))
        GTEST_SKIP() << "../shared/corpus is not beside the project: the real memory is missing";
    documenttest::WorkFolder folder(L"row-lookup");
    const std::wstring memory = folder.file(L"multi-b.tmx");
    ASSERT_TRUE(documenttest::copyDocument(corpusMemory, memory));
    DeleteFileW((memory + L".idx").c_str());
    form->load(memory);
    ASSERT_TRUE(pumpUntil([&] { return !form->busy() && form->provider(); }, 180000));
    ASSERT_GT(form->provider()->languages().size(), 10u);
    EXPECT_EQ(form->languageList()->selectedText(), form->provider()->languages().begin()->first);

    const std::wstring copy = folder.file(L"diffutils.xlf");
    ASSERT_TRUE(documenttest::copyDocument(corpus, copy));
    form->openCommandLinePath(copy);
    ASSERT_TRUE(pumpUntil([&] { return form->document() != nullptr && !form->busy(); }, 30000));
    settle(300);
    SetForegroundWindow(form->hwnd);
    settle(200);
    EXPECT_EQ(form->languageList()->selectedText(), L"ru");

    int32_t wanted = -1;
    Segment source;
    for (int32_t row = 0; row < form->document()->rowCount() && wanted < 0; ++row) {
        if (form->document()->getSource(row, source) &&
            renderSegmentText(source, false, false).find(L"--ignore-file-name-case ") != std::wstring::npos)
            wanted = row;
    }
    ASSERT_GT(wanted, 0);
    const std::wstring text = foldedText(source);
    // Each row on the way is looked up too; the window takes keys again once that has ended.
    for (int32_t i = 0; i < wanted; ++i) {
        pressKey(VK_DOWN);
        ASSERT_TRUE(pumpUntil([&] { return !form->busy(); }, 30000));
    }
    settle(300);
    ASSERT_EQ(form->documentView()->grid->selectedRow(), wanted);
    EXPECT_EQ(form->searchField()->text(), text);
    bool ownUnit = false;
    for (const SearchResult& result : form->resultsBox()->results()) {
        const TmxEntry* entry = form->provider()->readEntry(result.entryId);
        ownUnit = ownUnit || (entry && foldedText(findSegment(*entry, L"en").segment) == text &&
                              !findSegment(*entry, L"ru").segment.empty());
    }
    EXPECT_TRUE(ownUnit) << testing::PrintToString(text);
    EXPECT_EQ(GetFocus(), form->documentView()->targetEdit->hwnd);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_row_lookup.png"));

    std::string french = testfiles::readText(copy);
    const size_t language = french.find("target-language=\"ru\"");
    ASSERT_NE(language, std::string::npos);
    french.replace(language, 20, "target-language=\"fr\"");
    const std::wstring frenchCopy = folder.file(L"diffutils-fr.xlf");
    testfiles::writeText(frenchCopy, french);
    form->openCommandLinePath(frenchCopy);
    ASSERT_TRUE(pumpUntil([&] { return form->document() && form->document()->path() == frenchCopy && !form->busy(); },
                          30000));
    EXPECT_EQ(form->languageList()->selectedText(), L"fr");
}

// Each real XLIFF document and a TTX document (UTF-16, one unit without a target), opened from
// the command line, edited with the keyboard and saved: the file differs only at the row's
// target, and reads back with the new target and as many rows.
TEST_F(DocumentViewWindowTest, EachKindOfDocumentIsEditedAndSavedInPlace) {
    // A document of plain ASCII without a declaration is UTF-8, as XML has it: the typed "ü"
    // goes into it as UTF-8, not in the system's code page.
    const struct {
        std::wstring source;
        const wchar_t* name;
        int32_t row;
        const char* typedU; // the bytes of the typed "ü" in the saved file, when checked
        const wchar_t* shot;
    } documents[] = {
        {documenttest::corpusDocument(L"sed-en-de.xlf"), L"sed.xlf", 2, nullptr, nullptr},
        {documenttest::corpusDocument(L"grep-en-ja.xlf"), L"grep.xlf", 7, nullptr, nullptr},
        {corpus, L"diffutils.sdlxliff", 7, nullptr, nullptr},
        {L"" TEST_DATA_DIR "/ascii-nodecl.xlf", L"ascii.xlf", 1, "\xC3\xBC", L"viewer_document_ascii_saved.png"},
        {L"" TEST_DATA_DIR "/guide-en-de.ttx", L"guide.ttx", 1, nullptr, nullptr},
    };
    const std::wstring typed = L"Neu & <gut> \u00FC\xD83D\xDE00";
    documenttest::WorkFolder folder(L"each-kind");
    for (const auto& d : documents) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(d.name)));
        ASSERT_FALSE(d.source.empty());
        const std::wstring copy = folder.file(d.name);
        ASSERT_TRUE(documenttest::copyDocument(d.source, copy));
        const std::string before = testfiles::readText(copy);
        std::unique_ptr<TranslatableContentProvider> original = openTranslatableDocument(copy);
        const auto* originalRows = dynamic_cast<BilingualDocument*>(original.get());
        ASSERT_NE(originalRows, nullptr);
        ASSERT_FALSE(originalRows->isRowUnusable(d.row));
        const DocumentRow& row = *originalRows->row(d.row);
        const int64_t from = row.hasTarget() ? row.targetStart : row.insertAt;
        const int64_t to = row.hasTarget() ? row.targetEnd : row.insertAt;
        const int32_t rowCount = original->rowCount();
        original.reset();

        openFromCommandLine(copy);
        for (int32_t i = 0; i < d.row; ++i)
            pressKey(VK_DOWN);
        ASSERT_EQ(form->documentView()->grid->selectedRow(), d.row);
        pressKey('A', true);
        typeText(typed);
        pressKey(VK_RETURN);
        ASSERT_TRUE(form->document()->isTargetEdited(d.row));
        pressKey('S', true);
        // The save is done once the row no longer reads as edited.
        ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(d.row); }, 10000));

        const std::string saved = testfiles::readText(copy);
        const size_t tail = before.size() - static_cast<size_t>(to);
        ASSERT_GT(saved.size(), tail);
        EXPECT_EQ(saved.substr(0, static_cast<size_t>(from)), before.substr(0, static_cast<size_t>(from)));
        EXPECT_EQ(saved.substr(saved.size() - tail), before.substr(static_cast<size_t>(to)));
        std::unique_ptr<TranslatableContentProvider> reread = openTranslatableDocument(copy);
        ASSERT_TRUE(reread && !reread->failed());
        EXPECT_EQ(reread->rowCount(), rowCount);
        EXPECT_EQ(plainTarget(*reread, d.row), typed);
        if (d.typedU != nullptr) {
            EXPECT_NE(saved.find(std::string("Neu &amp; &lt;gut&gt; ") + d.typedU), std::string::npos)
                << saved;
        }
        if (d.shot != nullptr) {
            ASSERT_TRUE(documenttest::screenshot(form->hwnd, d.shot));
        }
    }
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_ttx.png"));
}

// A translator empties a target (Ctrl+A, BackSpace, Return) of a row never edited, and of a row
// whose target was typed over before: both rows read as edited and empty, a save is due, and
// Ctrl+S writes the two targets empty, a "translated" state as "needs-translation", and changes
// no other byte of the file.
TEST_F(DocumentViewWindowTest, EmptiedTargetsAreEditsThatTheSaveWrites) {
    const struct {
        std::wstring source;
        const wchar_t* name;
        int32_t neverEdited;
        int32_t editedBefore;
    } documents[] = {
        {corpus, L"diffutils.xlf", 2, 4},
        {L"" TEST_DATA_DIR "/manual-en-de.xlf", L"manual.xlf", 0, 5},
    };
    documenttest::WorkFolder folder(L"emptied");
    for (const auto& d : documents) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(d.name)));
        const std::wstring copy = folder.file(d.name);
        ASSERT_TRUE(documenttest::copyDocument(d.source, copy));
        const std::string before = testfiles::readText(copy);
        // Where the two targets' start tags and contents lie in the file.
        std::vector<std::pair<size_t, size_t>> contents;
        std::vector<size_t> starts;
        {
            std::unique_ptr<TranslatableContentProvider> original = openTranslatableDocument(copy);
            const auto* rows = dynamic_cast<BilingualDocument*>(original.get());
            ASSERT_NE(rows, nullptr);
            for (int32_t r : {d.neverEdited, d.editedBefore}) {
                ASSERT_FALSE(rows->isRowUnusable(r));
                ASSERT_NE(plainTarget(*original, r), L"") << "row " << r;
                contents.emplace_back(static_cast<size_t>(rows->row(r)->targetContentStart),
                                      static_cast<size_t>(rows->row(r)->targetContentEnd));
                starts.push_back(static_cast<size_t>(rows->row(r)->targetStart));
            }
        }

        openFromCommandLine(copy);
        DocumentView& view = *form->documentView();
        for (int32_t i = 0; i < d.neverEdited; ++i)
            pressKey(VK_DOWN);
        ASSERT_EQ(view.grid->selectedRow(), d.neverEdited);
        pressKey('A', true);
        pressKey(VK_BACK);
        EXPECT_EQ(view.targetEdit->text(), L"");
        pressKey(VK_RETURN);
        EXPECT_TRUE(form->document()->isTargetEdited(d.neverEdited));
        EXPECT_EQ(plainTarget(*form->document(), d.neverEdited), L"");

        for (int32_t i = d.neverEdited + 1; i < d.editedBefore; ++i)
            pressKey(VK_DOWN);
        ASSERT_EQ(view.grid->selectedRow(), d.editedBefore);
        pressKey('A', true);
        typeText(L"vorher");
        pressKey(VK_RETURN);
        pressKey(VK_UP);
        ASSERT_EQ(view.grid->selectedRow(), d.editedBefore);
        EXPECT_EQ(view.targetEdit->text(), L"vorher");
        pressKey('A', true);
        pressKey(VK_BACK);
        pressKey(VK_RETURN);
        EXPECT_EQ(view.grid->selectedRow(), d.editedBefore + 1);
        EXPECT_TRUE(form->document()->isTargetEdited(d.editedBefore));
        EXPECT_EQ(plainTarget(*form->document(), d.editedBefore), L"");
        EXPECT_TRUE(view.hasUnsavedEdits());
        // Back on the emptied row: the field stays empty.
        pressKey(VK_UP);
        EXPECT_EQ(view.targetEdit->text(), L"");
        ASSERT_TRUE(documenttest::screenshot(form->hwnd, std::wstring(L"viewer_document_emptied_") + d.name + L".png"));

        pressKey('S', true);
        ASSERT_TRUE(pumpUntil([&] { return !view.hasUnsavedEdits(); }, 10000));
        // The contents go, and a target that said it was translated no longer says so.
        std::string expected = before;
        for (size_t i = contents.size(); i-- > 0;) {
            expected.erase(contents[i].first, contents[i].second - contents[i].first);
            const std::string done = "state=\"translated\"";
            const size_t state = expected.find(done, starts[i]);
            if (state < contents[i].first)
                expected.replace(state, done.size(), "state=\"needs-translation\"");
        }
        EXPECT_EQ(testfiles::readText(copy), expected);
        EXPECT_EQ(plainTarget(*form->document(), d.neverEdited), L"");
        EXPECT_EQ(plainTarget(*form->document(), d.editedBefore), L"");
    }
}

// Another document chosen while this one has unsaved edits: Cancel keeps this one and its edit,
// No opens the other and leaves this file as it was.
TEST_F(DocumentViewWindowTest, OpeningAnotherDocumentWithUnsavedEditsAsksFirst) {
    documenttest::WorkFolder folder(L"another");
    const std::wstring first = folder.file(L"first.xlf");
    const std::wstring second = folder.file(L"second.xlf");
    for (const std::wstring& path : {first, second}) {
        ASSERT_TRUE(documenttest::copyDocument(corpus, path));
    }
    const std::string before = testfiles::readText(first);
    openThroughDialog(first);
    pressKey(VK_DOWN);
    pressKey('A', true);
    typeText(L"unsaved");
    pressKey(VK_RETURN);
    ASSERT_TRUE(form->document()->isTargetEdited(1));

    const std::wstring asked = Localization::instance().getString(L"AskSaveDocument");
    {
        DialogScript script({DialogScript::fileName(second), DialogScript::press(IDCANCEL)});
        form->postCommand(kCommandChooseDocument);
        ASSERT_TRUE(pumpUntil([&] { return script.remaining() == 0; }, 20000));
        settle(300);
        EXPECT_EQ(script.texts, std::vector<std::wstring>{asked});
    }
    EXPECT_EQ(form->document()->path(), first);
    EXPECT_TRUE(form->document()->isTargetEdited(1));
    {
        DialogScript script({DialogScript::fileName(second), DialogScript::press(IDNO)});
        form->postCommand(kCommandChooseDocument);
        ASSERT_TRUE(pumpUntil([&] { return form->document() && form->document()->path() == second; }, 20000));
        settle(300);
        EXPECT_EQ(script.texts, std::vector<std::wstring>{asked});
    }
    EXPECT_FALSE(form->document()->isTargetEdited(1));
    EXPECT_EQ(testfiles::readText(first), before);
}

// The rows' context menu saves: a right click on a row, then the menu's first item.
TEST_F(DocumentViewWindowTest, TheRowsContextMenuSavesTheDocument) {
    documenttest::WorkFolder folder(L"menu-save");
    const std::wstring copy = folder.file(L"diffutils.xlf");
    ASSERT_TRUE(documenttest::copyDocument(corpus, copy));
    openThroughDialog(copy);
    pressKey(VK_DOWN);
    pressKey('A', true);
    typeText(L"from the menu");
    pressKey(VK_RETURN);
    ASSERT_TRUE(form->document()->isTargetEdited(1));

    DocumentGrid& grid = *form->documentView()->grid;
    const winui::Rect cell = grid.cellRect(grid.topRow, kColumnSource);
    realinput::moveTo(grid.hwnd, cell.left + 20, cell.top + 5);
    // The menu runs a loop of its own: a thread timer served by it chooses the first item once
    // the menu shows, or closes it after some seconds so that the test cannot hang.
    const MenuKeys keys({VK_DOWN, VK_RETURN});
    realinput::mouse(MOUSEEVENTF_RIGHTDOWN);
    realinput::mouse(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(1); }, 10000));
    EXPECT_NE(testfiles::readText(copy).find("from the menu</target>"), std::string::npos);
}

// A point in a row's source cell, in the grid's client coordinates: the row is scrolled to
// the top, so that all of its first line is in sight.
POINT rowPoint(DocumentGrid& grid, int32_t row) {
    grid.setTopRow(row);
    settle(100);
    const winui::Rect cell = grid.cellRect(row, kColumnSource);
    return POINT{cell.left + cell.width() / 2, cell.top + std::min(12, cell.height() / 2)};
}

void clickRow(DocumentGrid& grid, int32_t row) {
    const POINT at = rowPoint(grid, row);
    realinput::click(grid.hwnd, at.x, at.y);
    settle(300);
}

// The file as it was with the given rows' target contents replaced by texts (UTF-8).
std::string withTargets(const std::string& before, const std::wstring& path,
                        const std::vector<std::pair<int32_t, std::string>>& targets) {
    std::unique_ptr<TranslatableContentProvider> original = openTranslatableDocument(path);
    const auto* rows = dynamic_cast<BilingualDocument*>(original.get());
    if (!rows)
        return std::string();
    std::vector<std::pair<int32_t, std::string>> sorted = targets;
    std::sort(sorted.begin(), sorted.end());
    std::string expected;
    size_t copied = 0;
    for (const auto& target : sorted) {
        const DocumentRow& row = *rows->row(target.first);
        expected += before.substr(copied, static_cast<size_t>(row.targetContentStart) - copied) + target.second;
        copied = static_cast<size_t>(row.targetContentEnd);
    }
    return expected + before.substr(copied);
}

// A translator types into a row and clicks another row without pressing Return: the typing
// goes into the row it was typed for, which Ctrl+S writes, and no other byte of the file
// changes. Then typing into that row, a click on a third and closing the window: the question
// is asked, and Yes writes that typing too.
TEST_F(DocumentViewWindowTest, TypingLeftByAClickIsKeptSavedAndAskedAbout) {
    documenttest::WorkFolder folder(L"left-by-click");
    const std::wstring copy = folder.file(L"diffutils.xlf");
    ASSERT_TRUE(documenttest::copyDocument(corpus, copy));
    const std::string before = testfiles::readText(copy);
    // Rows 1, 3 and 5 have targets of their own in the file.
    const std::string afterFirst = withTargets(before, copy, {{1, "typed, then clicked away"}});
    const std::string afterSecond =
        withTargets(before, copy, {{1, "typed, then clicked away"}, {3, "typed before closing"}});
    ASSERT_FALSE(afterFirst.empty());
    openThroughDialog(copy);
    DocumentView& view = *form->documentView();
    DocumentGrid& grid = *view.grid;

    pressKey(VK_DOWN);
    ASSERT_EQ(grid.selectedRow(), 1);
    pressKey('A', true);
    typeText(L"typed, then clicked away");
    EXPECT_EQ(view.targetEdit->text(), L"typed, then clicked away");
    clickRow(grid, 3);
    ASSERT_EQ(grid.selectedRow(), 3);
    EXPECT_TRUE(form->document()->isTargetEdited(1));
    EXPECT_EQ(plainTarget(*form->document(), 1), L"typed, then clicked away");
    EXPECT_FALSE(form->document()->isTargetEdited(3));
    Segment shown;
    form->document()->getTarget(3, shown);
    EXPECT_EQ(view.targetEdit->text(), typedTextOf(shown));
    EXPECT_TRUE(view.hasUnsavedEdits());
    EXPECT_EQ(GetFocus(), view.targetEdit->hwnd);
    // The row left behind in sight, with its edited band.
    grid.setTopRow(1);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_left_by_click.png"));

    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return !view.hasUnsavedEdits(); }, 10000));
    EXPECT_EQ(testfiles::readText(copy), afterFirst);

    // Typed, clicked away from, and the window closed: asked, and Yes saves.
    pressKey('A', true);
    typeText(L"typed before closing");
    clickRow(grid, 5);
    ASSERT_EQ(grid.selectedRow(), 5);
    EXPECT_TRUE(form->document()->isTargetEdited(3));
    DialogScript boxes({DialogScript::press(IDYES)});
    int quits = 0;
    PostMessageW(form->hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return boxes.remaining() == 0; }, 10000, &quits));
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(form->hwnd); }, 10000, &quits));
    settle();
    pumpQueued(&quits);
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{Localization::instance().getString(L"AskSaveDocument")});
    EXPECT_EQ(testfiles::readText(copy), afterSecond);
    form.reset();
}

// Placeholders with and without "x" are drawn as boxes that say what they stand for, and a
// unit marked translate="no" is shown locked: the grey band, a note that says so, and a field
// that takes no typing.
TEST_F(DocumentViewWindowTest, PlaceholdersAreDrawnAndALockedUnitTakesNoTyping) {
    documenttest::WorkFolder folder(L"placeholders");
    const std::wstring copy = folder.file(L"codes.xliff");
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
        "target-language=\"de\"><body>\n"
        "<trans-unit id=\"1\"><source>one <ph id=\"1\">&lt;br/&gt;</ph> three</source>"
        "<target state=\"translated\">eins <ph id=\"1\">&lt;br/&gt;</ph> drei</target></trans-unit>\n"
        "<trans-unit id=\"2\"><source>Press <ph>{0}</ph> to go</source></trans-unit>\n"
        "<trans-unit id=\"3\"><source>Use <ph x=\"B1\" id=\"7\">&lt;b&gt;</ph>bold</source></trans-unit>\n"
        "<trans-unit id=\"4\" translate=\"no\"><source>Varnel Pro</source><target>Varnel Pro</target></trans-unit>\n"
        "</body></file></xliff>\n";
    ASSERT_TRUE(testfiles::writeText(copy, bytes));
    openFromCommandLine(copy);
    DocumentView& view = *form->documentView();
    DocumentGrid& grid = *view.grid;
    ASSERT_EQ(form->document()->rowCount(), 4);

    // Each placeholder is a run of its own with its text and room on the row.
    const struct {
        int32_t row;
        int32_t side;
        std::vector<std::wstring> boxes;
    } expected[] = {
        {0, 0, {L"1"}}, {0, 1, {L"1"}}, {1, 0, {L"{0}"}}, {2, 0, {L"B1"}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " side " << e.side);
        Segment segment;
        e.side == 0 ? form->document()->getSource(e.row, segment) : form->document()->getTarget(e.row, segment);
        const RowLayout* layout = grid.sideLayout(e.row, e.side);
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->runs.size(), segment.size());
        std::vector<std::wstring> boxes;
        for (size_t i = 0; i < segment.size(); ++i) {
            if (segment[i].kind != SegmentElementKind::Placeholder)
                continue;
            boxes.push_back(runText(segment, i));
            EXPECT_GT(layout->runs[i].rect.width(), 0);
        }
        EXPECT_EQ(boxes, e.boxes);
    }

    for (int i = 0; i < 3; ++i)
        pressKey(VK_DOWN);
    ASSERT_EQ(grid.selectedRow(), 3);
    EXPECT_TRUE(form->document()->isRowLocked(3));
    EXPECT_NE(view.note->text().find(Localization::instance().getString(L"DocumentRowLocked")), std::wstring::npos);
    typeText(L"x");
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(3));
    EXPECT_EQ(plainTarget(*form->document(), 3), L"Varnel Pro");
    EXPECT_FALSE(view.hasUnsavedEdits());
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_placeholders_locked.png"));
}

// The documents of other tools that the document tests read (viewer/documents/tests/data).
std::wstring otherToolsDocument(const wchar_t* name) {
    return std::wstring(L"" TEST_DATA_DIR) + L"\\..\\..\\documents\\tests\\data\\" + name;
}

// Documents other tools wrote, worked with real keys: a prefixed XLIFF takes a typed target as an
// element of its own prefix; in a locked group only the unit that a "yes" opens takes typing; a
// document without an XLIFF unit says so instead of opening empty.
TEST_F(DocumentViewWindowTest, APrefixedDocumentAndALockedGroupAreWorkedWithRealKeys) {
    documenttest::WorkFolder folder(L"other-tools");
    const std::wstring prefixed = folder.file(L"prefix-x.xlf");
    ASSERT_TRUE(documenttest::copyDocument(otherToolsDocument(L"prefix-x.xlf"), prefixed));
    const std::string prefixedBefore = testfiles::readText(prefixed);
    ASSERT_FALSE(prefixedBefore.empty());

    openThroughDialog(prefixed);
    DocumentView& view = *form->documentView();
    ASSERT_EQ(form->document()->rowCount(), 2);
    EXPECT_EQ(view.grid->selectedRow(), 0);
    EXPECT_EQ(view.targetEdit->text(), L"Speichern");
    pressKey(VK_DOWN);
    ASSERT_EQ(view.grid->selectedRow(), 1);
    typeText(L"Jetzt drucken");
    pressKey(VK_RETURN);
    EXPECT_TRUE(form->document()->isTargetEdited(1));
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_prefixed.png"));
    pressKey('S', true);
    EXPECT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(1); }, 10000));
    std::string expected = prefixedBefore;
    const std::string end = "</x:source></x:trans-unit>\n  </x:body>";
    ASSERT_NE(expected.find(end), std::string::npos);
    expected.replace(expected.find(end), end.size(),
                     "</x:source><x:target>Jetzt drucken</x:target></x:trans-unit>\n  </x:body>");
    EXPECT_EQ(testfiles::readText(prefixed), expected);
    EXPECT_EQ(documenttest::checkWithSystemParser(folder, "prefix-x.xlf"), "parsed");

    const std::wstring grouped = folder.file(L"locked-groups.xlf");
    ASSERT_TRUE(documenttest::copyDocument(otherToolsDocument(L"locked-groups.xlf"), grouped));
    const std::string groupedBefore = testfiles::readText(grouped);
    {
        DialogScript script({DialogScript::fileName(grouped)});
        form->postCommand(kCommandChooseDocument);
        ASSERT_TRUE(pumpUntil([&] { return form->document() && form->document()->path() == grouped; }, 20000));
        settle(300);
        SetForegroundWindow(form->hwnd);
        settle(200);
    }
    ASSERT_EQ(form->document()->rowCount(), 6);
    // Row 0 lies in the group marked "no": typing and Return change nothing.
    EXPECT_TRUE(form->document()->isRowLocked(0));
    typeText(L"x");
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(0));
    // Row 2 lies in a "yes" group inside it: it takes the typing. Row 3 inherits the "no".
    while (view.grid->selectedRow() < 2)
        pressKey(VK_DOWN);
    ASSERT_EQ(view.grid->selectedRow(), 2);
    typeText(L"Ja im Nein");
    pressKey(VK_RETURN);
    EXPECT_TRUE(form->document()->isTargetEdited(2));
    ASSERT_EQ(view.grid->selectedRow(), 3);
    EXPECT_TRUE(form->document()->isRowLocked(3));
    EXPECT_NE(view.note->text().find(Localization::instance().getString(L"DocumentRowLocked")), std::wstring::npos);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_locked_group.png"));
    typeText(L"y");
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(3));
    pressKey('S', true);
    EXPECT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(2); }, 10000));
    expected = groupedBefore;
    const std::string source = "Yes inside no</source>";
    ASSERT_NE(expected.find(source), std::string::npos);
    expected.replace(expected.find(source), source.size(), "Yes inside no</source><target>Ja im Nein</target>");
    EXPECT_EQ(testfiles::readText(grouped), expected);

    // A document whose prefix names another namespace holds no unit: a message, and no document.
    const std::wstring foreign = folder.file(L"foreign-prefix.xlf");
    ASSERT_TRUE(documenttest::copyDocument(otherToolsDocument(L"foreign-prefix.xlf"), foreign));
    DialogScript script({DialogScript::fileName(foreign), DialogScript::press(IDOK)});
    form->postCommand(kCommandChooseDocument);
    ASSERT_TRUE(pumpUntil([&] { return script.remaining() == 0; }, 20000));
    settle(300);
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(script.texts[0], Localization::instance().getString(L"NoUnitsInDocument"));
    EXPECT_EQ(form->document(), nullptr);
}

// A unit split into one segment is typed over as one text and saved inside its marker; a unit
// of two segments and one with a locked segment are grey, say why, and take no typing. Native
// code inside tags never reaches the field: a target typed on is saved without it. A "ph" that
// nothing names is drawn as a box labelled "ph".
TEST_F(DocumentViewWindowTest, SegmentsKeepTheirMarkersAndCodeStaysOutOfTheField) {
    documenttest::WorkFolder folder(L"segments");
    const std::wstring copy = folder.file(L"guide.sdlxliff");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/segments-en-de.sdlxliff", copy));
    const std::string before = testfiles::readText(copy);
    openFromCommandLine(copy);
    DocumentView& view = *form->documentView();
    DocumentGrid& grid = *view.grid;
    ASSERT_EQ(form->document()->rowCount(), 5);
    ASSERT_EQ(grid.selectedRow(), 0);
    EXPECT_EQ(view.targetEdit->text(), L"Datei \u00F6ffnen.");

    pressKey('A', true);
    typeText(L"Die Datei \u00F6ffnen & <los>");
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_segment_editing.png"));
    pressKey(VK_RETURN);
    EXPECT_TRUE(form->document()->isTargetEdited(0));
    ASSERT_EQ(grid.selectedRow(), 1);

    // Two segments: grey, the note says why, typing changes nothing.
    const std::wstring segmented = Localization::instance().getString(L"DocumentRowSegmented");
    EXPECT_TRUE(form->document()->isRowUnusable(1));
    EXPECT_NE(view.note->text().find(segmented), std::wstring::npos) << testing::PrintToString(view.note->text());
    EXPECT_EQ(view.targetEdit->text(), L"Schlie\u00DFen Sie sie. Dann beenden.");
    typeText(L"x");
    EXPECT_EQ(view.targetEdit->text(), L"Schlie\u00DFen Sie sie. Dann beenden.");
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_segments_refused.png"));
    // Return sets nothing there and goes on, to the unit whose one segment is locked.
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(1));
    ASSERT_EQ(grid.selectedRow(), 2);
    EXPECT_NE(view.note->text().find(Localization::instance().getString(L"DocumentRowSegmentLocked")),
              std::wstring::npos);

    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(0); }, 10000));
    std::string expected = before;
    const std::string old = "<mrk mtype=\"seg\" mid=\"1\">Datei \xC3\xB6" "ffnen.</mrk></target>";
    ASSERT_NE(expected.find(old), std::string::npos);
    expected.replace(expected.find(old), old.size(),
                     "<mrk mtype=\"seg\" mid=\"1\">Die Datei \xC3\xB6" "ffnen &amp; &lt;los&gt;</mrk></target>");
    EXPECT_EQ(testfiles::readText(copy), expected);

    // Code in tags: the field holds the text alone; a target typed on is saved without the code.
    const std::wstring coded = folder.file(L"page.xlf");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/code-en-de.xlf", coded));
    const std::string codedBefore = testfiles::readText(coded);
    openFromCommandLine(coded);
    ASSERT_EQ(form->document()->path(), coded);
    ASSERT_EQ(grid.selectedRow(), 0);
    EXPECT_EQ(view.targetEdit->text(), L"Der flinke Fuchs.");
    pressKey('A', true);
    typeText(L"Der flinke Fuchs. Ja.");
    pressKey(VK_RETURN);
    ASSERT_EQ(grid.selectedRow(), 1);
    // The "ph" of row 2 that nothing names has a box of its own, labelled "ph".
    Segment source;
    form->document()->getSource(1, source);
    const RowLayout* layout = grid.sideLayout(1, 0);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(source.size(), 3u);
    EXPECT_EQ(source[1].kind, SegmentElementKind::Placeholder);
    EXPECT_EQ(runText(source, 1), L"ph");
    EXPECT_GT(layout->runs[1].rect.width(), 0);
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_ph_box.png"));

    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(0); }, 10000));
    std::string codedExpected = codedBefore;
    const size_t start = codedExpected.find("Der <bpt");
    const size_t end = codedExpected.find("</target>", start);
    ASSERT_NE(start, std::string::npos);
    codedExpected.replace(start, end - start, "Der flinke Fuchs. Ja.");
    EXPECT_EQ(testfiles::readText(coded), codedExpected);
}

// Units of one segment under an XLIFF prefix take typing in each kind of target (a plain one, none,
// an empty marker) and are saved inside markers of their own prefix, which a namespace-aware
// reader finds; a target with text outside its only marker is grey, says it is segmented and
// takes no typing, and its file stays as it was; a segment locked="1" takes none either; an
// XLIFF 2 document chosen in the open dialog
// says what it is and what can be opened.
TEST_F(DocumentViewWindowTest, PrefixedSegmentsTextOutsideAMarkerAndXliff2AreWorkedWithRealKeys) {
    documenttest::WorkFolder folder(L"segment-markers");
    const std::wstring prefixed = folder.file(L"prefixed-segments.xlf");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/prefixed-segments.xlf", prefixed));
    const std::string prefixedBefore = testfiles::readText(prefixed);
    openThroughDialog(prefixed);
    DocumentView& view = *form->documentView();
    DocumentGrid& grid = *view.grid;
    ASSERT_EQ(form->document()->rowCount(), 3);
    ASSERT_EQ(grid.selectedRow(), 0);
    EXPECT_EQ(view.targetEdit->text(), L"Auf");
    pressKey('A', true);
    typeText(L"\u00D6ffnen");
    pressKey(VK_RETURN);
    ASSERT_EQ(grid.selectedRow(), 1);
    typeText(L"Schlie\u00DF" L"en");
    pressKey(VK_RETURN);
    ASSERT_EQ(grid.selectedRow(), 2);
    typeText(L"Speichern");
    pressKey(VK_RETURN);
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_TRUE(form->document()->isTargetEdited(row)) << row;
    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(2); }, 10000));
    std::string expected = prefixedBefore;
    const std::pair<std::string, std::string> changes[] = {
        {"<x:target>Auf</x:target>", "<x:target><x:mrk mtype=\"seg\" mid=\"1\">\xC3\x96" "ffnen</x:mrk></x:target>"},
        {"Close</x:mrk></x:seg-source>",
         "Close</x:mrk></x:seg-source><x:target><x:mrk mtype=\"seg\" mid=\"1\">Schlie\xC3\x9F" "en</x:mrk></x:target>"},
        {"<x:target><x:mrk mtype=\"seg\" mid=\"1\"/></x:target>",
         "<x:target><x:mrk mtype=\"seg\" mid=\"1\">Speichern</x:mrk></x:target>"},
    };
    for (const auto& change : changes) {
        const size_t at = expected.find(change.first);
        ASSERT_NE(at, std::string::npos) << change.first;
        expected.replace(at, change.first.size(), change.second);
    }
    EXPECT_EQ(testfiles::readText(prefixed), expected);
    EXPECT_EQ(documenttest::checkWithSystemParser(folder, "prefixed-segments.xlf", "segments"), "parsed; segments 1,1,1");
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_prefixed_segments.png"));

    const std::wstring outside = folder.file(L"text-outside-marker.xlf");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/text-outside-marker.xlf", outside));
    const std::string outsideBefore = testfiles::readText(outside);
    openFromCommandLine(outside);
    ASSERT_EQ(form->document()->rowCount(), 1);
    ASSERT_EQ(grid.selectedRow(), 0);
    EXPECT_TRUE(form->document()->isRowUnusable(0));
    EXPECT_NE(view.note->text().find(Localization::instance().getString(L"DocumentRowSegmented")), std::wstring::npos)
        << testing::PrintToString(view.note->text());
    EXPECT_EQ(view.targetEdit->text(), L"Datei \u00F6" L"ffnen. stray outside");
    pressKey('A', true);
    typeText(L"Neu");
    EXPECT_EQ(view.targetEdit->text(), L"Datei \u00F6" L"ffnen. stray outside");
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_text_outside_marker.png"));
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(0));

    // A segment locked="1" is locked as one locked="true" is; locked="0" takes typing.
    const std::wstring locked = folder.file(L"locked-one.sdlxliff");
    ASSERT_TRUE(documenttest::copyDocument(L"" TEST_DATA_DIR "/locked-one.sdlxliff", locked));
    std::string lockedExpected = testfiles::readText(locked);
    const std::string print = "mid=\"3\">Druck</mrk>";
    ASSERT_NE(lockedExpected.find(print), std::string::npos);
    lockedExpected.replace(lockedExpected.find(print), print.size(), "mid=\"3\">Drucken</mrk>");
    openFromCommandLine(locked);
    ASSERT_EQ(form->document()->rowCount(), 3);
    ASSERT_EQ(grid.selectedRow(), 0);
    EXPECT_NE(view.note->text().find(Localization::instance().getString(L"DocumentRowSegmentLocked")),
              std::wstring::npos);
    typeText(L"x");
    EXPECT_EQ(view.targetEdit->text(), L"Copyright 2026 Example Ltd.");
    pressKey(VK_RETURN);
    EXPECT_FALSE(form->document()->isTargetEdited(0));
    ASSERT_EQ(grid.selectedRow(), 1);
    EXPECT_TRUE(form->document()->isRowUnusable(1));
    pressKey(VK_DOWN);
    ASSERT_EQ(grid.selectedRow(), 2);
    pressKey('A', true);
    typeText(L"Drucken");
    pressKey(VK_RETURN);
    EXPECT_TRUE(form->document()->isTargetEdited(2));
    ASSERT_TRUE(documenttest::screenshot(form->hwnd, L"viewer_document_locked_one.png"));
    pressKey('S', true);
    ASSERT_TRUE(pumpUntil([&] { return !form->document()->isTargetEdited(2); }, 10000));
    EXPECT_EQ(testfiles::readText(locked), lockedExpected);

    // Chosen in the real open dialog: the message box (pictured) says it is XLIFF 2, and no
    // document stays open.
    const std::wstring two = folder.file(L"xliff2.xlf");
    ASSERT_TRUE(documenttest::copyDocument(otherToolsDocument(L"xliff2.xlf"), two));
    DialogScript script({DialogScript::fileName(two),
                         {DialogScript::MessageBox, [](DialogScript& self, HWND box) {
                              documenttest::screenshot(box, L"viewer_document_xliff2_refused.png");
                              DialogScript::press(IDOK).act(self, box);
                          }}});
    form->postCommand(kCommandChooseDocument);
    ASSERT_TRUE(pumpUntil([&] { return script.remaining() == 0; }, 20000));
    settle(300);
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(script.texts[0], Localization::instance().getString(L"Xliff2Document"));
    EXPECT_EQ(form->document(), nullptr);
    EXPECT_EQ(testfiles::readText(outside), outsideBefore);
}

} // namespace
