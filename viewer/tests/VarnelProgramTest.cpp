#include "core/l10n/Localization.h"
#include "core/settings/Settings.h"
#include "core/tests/CodePageText.h"
#include "core/tests/ProgramRun.h"
#include "core/tests/TestFiles.h"
#include "ui_toolkit/Image.h"
#include "ui_toolkit/WindowCapture.h"
#include "ui_toolkit/tests/RealInput.h"
#include "ui_toolkit/values/Rect.h"
#include "tmx_engine/SegmentElement.h"
#include "viewer/DocumentView.h"
#include "viewer/documents/TypedTarget.h"
#include "viewer/documents/XliffContentProvider.h"
#include "viewer/tests/DocumentViewTestSupport.h"
#include "viewer/tests/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Starts a copy of the built program in the folder on the file and closes its window once it
// shows the file's name. The program's exit code; 99 when no such window appeared.
DWORD runVarnel(const std::wstring& folder, const std::wstring& file) {
    const std::wstring program = folder + L"\\Varnel.exe";
    if (!CopyFileW(L"" VARNEL_EXE_PATH, program.c_str(), FALSE))
        return 98;
    const programtest::ProgramRun run =
        programtest::runProgramUntilClosed(program, L"\"" + file + L"\"", folder, L"sample");
    if (!run.started)
        return 97;
    if (!run.windowShown)
        return 99;
    return run.exited ? run.exitCode : 96;
}

// A copy of the built program in the folder, with a settings file that turns the update check
// off (the run must not reach out).
bool placeProgram(const std::wstring& folder) {
    Settings seeded;
    seeded.set<bool>(L"disableUpdateChecks", true);
    return CopyFileW(L"" VARNEL_EXE_PATH, (folder + L"\\Varnel.exe").c_str(), FALSE) &&
           seeded.saveFile(folder + L"\\Varnel.cfg");
}

struct EditSearch {
    HWND found = nullptr;
    static BOOL CALLBACK visit(HWND window, LPARAM parameter) {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (IsWindowVisible(window) && lstrcmpiW(name, L"Edit") == 0) {
            reinterpret_cast<EditSearch*>(parameter)->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

// In the program's window: clicks into the search field, lets type() type the query and Return
// start the search, and photographs the window with its hits to the PNG. False when the window
// has no search field or the photograph could not be written.
bool searchAndPhotograph(HWND window, const std::function<void()>& type, const std::wstring& png) {
    SetForegroundWindow(window);
    EditSearch search;
    EnumChildWindows(window, &EditSearch::visit, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    RECT field = {};
    GetClientRect(search.found, &field);
    realinput::click(search.found, field.right / 2, field.bottom / 2);
    programtest::waitPumping(GetCurrentProcess(), 300);
    type();
    realinput::pressKeys({VK_RETURN});
    programtest::waitPumping(GetCurrentProcess(), 3000);
    return winui::writeWindowPng(window, png);
}

} // namespace

// The built program on a copy of a real memory: a word that ends a line in a segment is found,
// and the hit shows on lines of its own. The screenshot is there to be looked at.
TEST(VarnelProgramTest, FindsAWordAtALineEndOfARealMemory) {
    const std::wstring corpus = testfiles::corpusPath(L"multi-b.tmx");
    if (GetFileAttributesW(corpus.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "../shared/corpus is absent: the real memory is not tried";
    const std::wstring folder = makeScratchFolder(L"varnel-lines");
    const std::wstring program = folder + L"\\Varnel.exe";
    const std::wstring memory = folder + L"\\multi-b.tmx";
    ASSERT_TRUE(CopyFileW(corpus.c_str(), memory.c_str(), FALSE));
    ASSERT_TRUE(placeProgram(folder));

    const realinput::CursorKeeper cursor;
    const std::wstring png = L"varnel_multi_b_line_breaks.png";
    DeleteFileW(png.c_str());
    bool searched = false;
    const programtest::ProgramRun run = programtest::runProgramUntilClosed(
        program, L"\"" + memory + L"\"", folder, L"multi-b", [&](HWND window) {
            // "botched" ends the second line of "\r\nmalloc: %s:%d: assertion botched\r\n", a
            // unit that has the first language of the list ("ca").
            searched = searchAndPhotograph(
                window, [] { realinput::pressKeys({'B', 'O', 'T', 'C', 'H', 'E', 'D'}); }, png);
        });
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_TRUE(searched);
    const std::string bytes = testfiles::readText(png);
    winui::Image decoded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_GT(decoded.width(), 0);
    for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\multi-b.tmx", L"\\multi-b.tmx.idx"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// The built program, started from a folder of its own on a copy of the sample: it opens the
// file from its command line, and closing its window ends it with code 0 and a settings file
// that holds the window's place, whatever settings file it found.
TEST(VarnelProgramTest, OpensTheSampleFromItsCommandLineAndSavesItsSettings) {
    enum class Seed { UpdatesOff, UnknownStyleAndLanguage, Damaged };
    const Seed seeds[] = {Seed::UpdatesOff, Seed::UnknownStyleAndLanguage, Seed::Damaged};
    for (Seed seed : seeds) {
        SCOPED_TRACE(static_cast<int>(seed));
        const std::wstring folder = makeScratchFolder(L"varnel-run");
        const std::wstring sample = copySample(folder);
        const std::wstring settingsPath = folder + L"\\Varnel.cfg";
        if (seed == Seed::Damaged) {
            HANDLE file = CreateFileW(settingsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            WriteFile(file, "\x07\x00not a settings file", 22, &written, nullptr);
            CloseHandle(file);
        } else {
            Settings seeded;
            seeded.set<bool>(L"disableUpdateChecks", true);
            if (seed == Seed::UnknownStyleAndLanguage) {
                seeded.set<std::wstring>(L"UIStyle", L"NoSuchStyle");
                seeded.set<std::wstring>(L"UILanguage", L"NoSuchLanguage");
            }
            ASSERT_TRUE(seeded.saveFile(settingsPath));
        }

        EXPECT_EQ(runVarnel(folder, sample), 0u);

        Settings saved;
        ASSERT_TRUE(saved.loadFile(settingsPath));
        const winui::Rect place = saved.get<winui::Rect>(L"mainFormRect", winui::Rect());
        EXPECT_GT(place.width(), 0);
        EXPECT_GT(place.height(), 0);
        EXPECT_EQ(saved.get<bool>(L"disableUpdateChecks", false), seed != Seed::Damaged);

        for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\sample.tmx", L"\\sample.tmx.idx"})
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

namespace {

struct ChildBounds {
    RECT client = {};
    RECT largest = {};   // the results box
    RECT button = {};    // the "Search" button
    bool allInside = true;
};

struct ChildWalk {
    HWND window;
    ChildBounds* bounds;
    long largestArea;
};

BOOL CALLBACK visitChild(HWND child, LPARAM param) {
    auto* w = reinterpret_cast<ChildWalk*>(param);
    if (GetParent(child) != w->window || !IsWindowVisible(child))
        return TRUE;
    RECT r = {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, w->window, reinterpret_cast<POINT*>(&r), 2);
    const RECT& c = w->bounds->client;
    if (r.left < 0 || r.top < 0 || r.right > c.right || r.bottom > c.bottom || r.right <= r.left)
        w->bounds->allInside = false;
    const long area = (r.right - r.left) * (r.bottom - r.top);
    if (area > w->largestArea) {
        w->largestArea = area;
        w->bounds->largest = r;
    }
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Button") == 0)
        w->bounds->button = r;
    return TRUE;
}

ChildBounds readChildBounds(HWND window) {
    ChildBounds bounds;
    GetClientRect(window, &bounds.client);
    ChildWalk walk = {window, &bounds, -1};
    EnumChildWindows(window, visitChild, reinterpret_cast<LPARAM>(&walk));
    return bounds;
}

// The controls stand where the layout puts them for the client area the window has now.
void expectLaidOut(HWND window, const char* state) {
    SCOPED_TRACE(state);
    const ChildBounds b = readChildBounds(window);
    EXPECT_TRUE(b.allInside);
    EXPECT_EQ(b.largest.left, 12);
    EXPECT_EQ(b.largest.right, b.client.right - 12);
    EXPECT_EQ(b.largest.bottom, b.client.bottom - 12);
    EXPECT_EQ(b.button.right, b.client.right - 12);
}

void settle(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

} // namespace

// The built program in each state it can start in: the controls are laid out for the window's
// size from the start, and again after restoring and maximising it.
TEST(VarnelProgramTest, EveryStartStateLaysOutTheControls) {
    struct Start {
        const char* name;
        bool maximized;
        bool withRect;
        winui::Rect rect;
    } starts[] = {
        {"normal", false, false, winui::Rect()},
        {"maximised", true, false, winui::Rect()},
        {"stored place", false, true, winui::Rect(60, 40, 900, 700)},
        {"stored place, maximised", true, true, winui::Rect(60, 40, 900, 700)},
        {"place off the desktop", false, true, winui::Rect(6000, 5000, 6800, 5600)},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        const std::wstring folder = makeScratchFolder(L"varnel-start");
        const std::wstring sample = copySample(folder);
        const std::wstring program = folder + L"\\Varnel.exe";
        ASSERT_TRUE(CopyFileW(L"" VARNEL_EXE_PATH, program.c_str(), FALSE));
        Settings seeded;
        seeded.set<bool>(L"disableUpdateChecks", true);
        seeded.set<bool>(L"mainFormMaximized", start.maximized);
        if (start.withRect)
            seeded.set<winui::Rect>(L"mainFormRect", start.rect);
        ASSERT_TRUE(seeded.saveFile(folder + L"\\Varnel.cfg"));

        bool maximizedSeen = false;
        const programtest::ProgramRun run = programtest::runProgramUntilClosed(
            program, L"\"" + sample + L"\"", folder, L"sample", [&](HWND window) {
                settle(600);
                maximizedSeen = IsZoomed(window) != FALSE;
                expectLaidOut(window, "as started");
                if (start.maximized && start.withRect)
                    winui::writeWindowPng(window, L"varnel_start_maximized.png");
                ShowWindow(window, maximizedSeen ? SW_RESTORE : SW_MAXIMIZE);
                settle(400);
                expectLaidOut(window, maximizedSeen ? "restored" : "maximised");
                ShowWindow(window, maximizedSeen ? SW_MAXIMIZE : SW_RESTORE);
                settle(400);
                expectLaidOut(window, maximizedSeen ? "maximised again" : "restored");
            });
        EXPECT_TRUE(run.windowShown);
        EXPECT_EQ(maximizedSeen, start.maximized);
        EXPECT_TRUE(run.exited);
        for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\sample.tmx", L"\\sample.tmx.idx"})
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

namespace {

struct ChildSearch {
    std::vector<HWND> multiLineEdits;
    static BOOL CALLBACK visit(HWND window, LPARAM parameter) {
        auto* search = reinterpret_cast<ChildSearch*>(parameter);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(window) &&
            (GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE))
            search->multiLineEdits.push_back(window);
        return TRUE;
    }
};

} // namespace

// The built program started on a real XLIFF document shows its rows in the document view, with
// the first row's target in the field, and closes with code 0.
TEST(VarnelProgramTest, OpensADocumentFromItsCommandLineAndShowsItsRows) {
    const std::wstring corpus = documenttest::corpusDocument(L"sed-en-de.xlf");
    if (corpus.empty())
        GTEST_SKIP() << "../shared/corpus is not beside the project: the real documents are missing";
    documenttest::WorkFolder folder(L"varnel-document");
    const std::wstring program = folder.file(L"Varnel.exe");
    ASSERT_TRUE(CopyFileW(L"" VARNEL_EXE_PATH, program.c_str(), FALSE));
    Settings seeded;
    seeded.set<bool>(L"disableUpdateChecks", true);
    ASSERT_TRUE(seeded.saveFile(folder.file(L"Varnel.cfg")));
    const std::wstring copy = folder.file(L"sed-en-de.xlf");
    SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(CopyFileW(corpus.c_str(), copy.c_str(), FALSE));
    const std::string before = testfiles::readText(copy);

    XliffContentProvider expected(copy);
    ASSERT_GT(expected.rowCount(), 0);
    Segment firstTarget;
    expected.getTarget(0, firstTarget);
    const std::wstring field = typedTextOf(firstTarget);

    std::vector<std::wstring> shownTexts;
    const programtest::ProgramRun run = programtest::runProgramUntilClosed(
        program, L"\"" + copy + L"\"", folder.path, L"Varnel", [&](HWND window) {
            // The document opens on the first turns of the program's message loop.
            for (int i = 0; i < 100; ++i) {
                ChildSearch search;
                EnumChildWindows(window, &ChildSearch::visit, reinterpret_cast<LPARAM>(&search));
                shownTexts.clear();
                for (HWND edit : search.multiLineEdits) {
                    // Asked of the edit itself: another process's GetWindowText reads only captions.
                    DWORD_PTR length = 0;
                    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
                    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                    DWORD_PTR copied = 0;
                    SendMessageTimeoutW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                                        SMTO_ABORTIFHUNG, 5000, &copied);
                    text.resize(static_cast<size_t>(copied));
                    shownTexts.push_back(text);
                }
                if (!shownTexts.empty())
                    break;
                programtest::waitPumping(GetCurrentProcess(), 100);
            }
            documenttest::settle(500);
            winui::writeWindowPng(window, L"varnel_document_command_line.png");
        });
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.windowShown);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(shownTexts, std::vector<std::wstring>{field});
    // Nothing was edited: the document is as it was.
    EXPECT_EQ(testfiles::readText(copy), before);
}

namespace {

// The texts of a window's child controls, one after another.
std::wstring childTexts(HWND window) {
    std::wstring all;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[512] = {};
        GetWindowTextW(child, text, 512);
        all += text;
        all += L"\n";
    }
    return all;
}

// What a run of the program showed in the message it put up while opening.
struct MessageRun {
    programtest::ProgramRun run;
    bool captured = false; // the message's screenshot was written
    std::wstring shown;    // the texts of the message's controls
};

// Starts the program with the arguments, waits for its window with the caption and then for the
// message box its process puts up: the message is photographed to the PNG, its texts are kept,
// and Enter answers it. The program's window is closed after it.
MessageRun runUntilMessageAnswered(const std::wstring& program, const std::wstring& arguments,
                                   const std::wstring& folder, const std::wstring& caption, const std::wstring& png) {
    MessageRun result;
    result.run = programtest::runProgramUntilClosed(program, arguments, folder, caption, [&](HWND window) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        HWND message = nullptr;
        for (int i = 0; i < 400 && !message; ++i) {
            programtest::waitPumping(GetCurrentProcess(), 50);
            message = programtest::findProcessDialog(process);
        }
        if (!message)
            return;
        programtest::waitPumping(GetCurrentProcess(), 300);
        result.captured = winui::writeWindowPng(message, png);
        result.shown = childTexts(message);
        SetForegroundWindow(message);
        realinput::pressKeys({VK_RETURN});
        programtest::waitPumping(GetCurrentProcess(), 500);
    });
    return result;
}

} // namespace

// A group of a real memory and a member whose index cannot be written (a folder stands at its
// name): the program says which member it could not open. The screenshot is there to be looked at.
TEST(VarnelProgramTest, AGroupNamesTheMemberItCouldNotIndex) {
    const std::wstring corpus = testfiles::corpusPath(L"fr-small.tmx");
    if (GetFileAttributesW(corpus.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "../shared/corpus is absent: the real memory is not tried";
    const std::wstring folder = makeScratchFolder(L"varnel-group-member");
    const std::wstring program = folder + L"\\Varnel.exe";
    ASSERT_TRUE(placeProgram(folder));
    ASSERT_TRUE(CopyFileW(corpus.c_str(), (folder + L"\\fr-small.tmx").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(corpus.c_str(), (folder + L"\\locked.tmx").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\locked.tmx.idx").c_str(), nullptr));
    ASSERT_TRUE(testfiles::writeText(folder + L"\\team.plexa",
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plexa>\n"
                                     "<tmxfile shortName=\"A\" color=\"FF0000\">fr-small.tmx</tmxfile>\n"
                                     "<tmxfile shortName=\"B\" color=\"0000FF\">locked.tmx</tmxfile>\n</plexa>\n"));

    const realinput::CursorKeeper cursor;
    const std::wstring png = L"varnel_group_member_not_opened.png";
    DeleteFileW(png.c_str());
    const MessageRun answered =
        runUntilMessageAnswered(program, L"\"" + folder + L"\\team.plexa\"", folder, L"Varnel", png);
    EXPECT_TRUE(answered.run.windowShown);
    EXPECT_EQ(answered.run.exitCode, 0u);
    EXPECT_TRUE(answered.captured);
    EXPECT_NE(answered.shown.find(L"locked.tmx"), std::wstring::npos) << testing::PrintToString(answered.shown);
    EXPECT_EQ(answered.shown.find(L"fr-small.tmx"), std::wstring::npos) << testing::PrintToString(answered.shown);
    // The member that could be indexed has its index; the folder at the other's name is left alone.
    EXPECT_NE(GetFileAttributesW((folder + L"\\fr-small.tmx.idx").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((folder + L"\\locked.tmx.idx").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\fr-small.tmx", L"\\fr-small.tmx.idx",
                                L"\\locked.tmx", L"\\team.plexa"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW((folder + L"\\locked.tmx.idx").c_str());
    RemoveDirectoryW(folder.c_str());
}

// A template (units of a source only) opens, and the program says that it holds nothing to
// search, in an information message; after it the memory stays open. The screenshot is there to
// be looked at.
TEST(VarnelProgramTest, AMemoryWithoutAPairSaysThereIsNothingToSearch) {
    const std::wstring folder = makeScratchFolder(L"varnel-no-pairs");
    const std::wstring program = folder + L"\\Varnel.exe";
    const std::wstring memory = folder + L"\\template.tmx";
    ASSERT_TRUE(placeProgram(folder));
    ASSERT_TRUE(testfiles::writeText(memory, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">"
                                             "<header creationtool=\"t\" srclang=\"en\"/><body>\n"
                                             "<tu><tuv xml:lang=\"en\"><seg>Open the file</seg></tuv></tu>\n"
                                             "<tu><tuv xml:lang=\"en\"><seg>Close the file</seg></tuv></tu>\n"
                                             "</body></tmx>\n"));

    const realinput::CursorKeeper cursor;
    const std::wstring png = L"varnel_memory_without_pairs.png";
    DeleteFileW(png.c_str());
    const MessageRun answered = runUntilMessageAnswered(program, L"\"" + memory + L"\"", folder, L"template", png);
    EXPECT_TRUE(answered.run.windowShown);
    EXPECT_EQ(answered.run.exitCode, 0u);
    EXPECT_TRUE(answered.captured);
    EXPECT_NE(answered.shown.find(Localization::instance().getString(L"MemoryHoldsNoPairs")), std::wstring::npos)
        << testing::PrintToString(answered.shown);
    // Opened: its index was built.
    EXPECT_NE(GetFileAttributesW((memory + L".idx").c_str()), INVALID_FILE_ATTRIBUTES);
    for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\template.tmx", L"\\template.tmx.idx"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

// A memory whose declaration has tabs around '=' and names the code page its text is in (KOI8-R)
// opens from the command line with no message, and a Russian word typed into the search finds its
// unit. The screenshot is there to be looked at.
TEST(VarnelProgramTest, OpensAMemoryWhoseDeclarationHasTabsAroundTheEquals) {
    const std::wstring folder = makeScratchFolder(L"varnel-declaration");
    const std::wstring program = folder + L"\\Varnel.exe";
    const std::wstring memory = folder + L"\\koi8.tmx";
    ASSERT_TRUE(placeProgram(folder));
    const std::wstring open = L"\u041E\u0442\u043A\u0440\u044B\u0442\u044C";
    ASSERT_TRUE(testfiles::writeText(
        memory, "<?xml version=\"1.0\" encoding\t=\t\"KOI8-R\"?>\n<tmx version=\"1.4\">"
                "<header creationtool=\"t\" srclang=\"ru\"/><body>\n"
                "<tu><tuv xml:lang=\"ru\"><seg>" + testfiles::inCodePage(open + L" \u0444\u0430\u0439\u043B", 20866) +
                "</seg></tuv><tuv xml:lang=\"en\"><seg>Open file</seg></tuv></tu>\n"
                "<tu><tuv xml:lang=\"ru\"><seg>" + testfiles::inCodePage(L"\u0421\u043E\u0445\u0440\u0430\u043D\u0438\u0442\u044C", 20866) +
                "</seg></tuv><tuv xml:lang=\"en\"><seg>Save</seg></tuv></tu>\n</body></tmx>\n"));

    const realinput::CursorKeeper cursor;
    const std::wstring png = L"varnel_declaration_with_tabs.png";
    DeleteFileW(png.c_str());
    bool searched = false;
    HWND message = nullptr;
    const programtest::ProgramRun run = programtest::runProgramUntilClosed(
        program, L"\"" + memory + L"\"", folder, L"koi8", [&](HWND window) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            programtest::waitPumping(GetCurrentProcess(), 2000);
            message = programtest::findProcessDialog(process);
            if (!message)
                searched = searchAndPhotograph(window, [&] { realinput::typeText(open); }, png);
        });
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(message, nullptr) << "the memory was refused";
    EXPECT_TRUE(searched);
    // Opened: its index was built.
    EXPECT_NE(GetFileAttributesW((memory + L".idx").c_str()), INVALID_FILE_ATTRIBUTES);
    for (const wchar_t* name : {L"\\Varnel.exe", L"\\Varnel.cfg", L"\\koi8.tmx", L"\\koi8.tmx.idx"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}
