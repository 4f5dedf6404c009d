#include "ui_toolkit/Toolkit.h"

#include "core/app/Application.h"
#include "ui_toolkit/Canvas.h"
#include "ui_toolkit/Control.h"
#include "ui_toolkit/WindowDc.h"

#include "core/l10n/Localization.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <iterator>
#include <new>

namespace winui {

bool started = false;
Font defaultFont;
int32_t screenDpiX = 0;
std::vector<Form*> modalForms;
MenuCommandRouter menuCommandRouter = nullptr;
ProgramBuild programBuild = ProgramBuild::Viewer;

Form* topModalForm() {
    return modalForms.empty() ? nullptr : modalForms.back();
}

namespace {

void registerClass(const wchar_t* name, UINT classStyle, HICON icon, HINSTANCE instance) {
    WNDCLASSEXW windowClassInfo = {};
    windowClassInfo.cbSize = sizeof(WNDCLASSEXW);
    windowClassInfo.style = classStyle;
    windowClassInfo.lpfnWndProc = windowProc;
    windowClassInfo.hInstance = instance;
    windowClassInfo.hIcon = icon;
    windowClassInfo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClassInfo.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClassInfo.lpszClassName = name;
    // A class that is registered already (a second start-up in one process) stays as it is.
    RegisterClassExW(&windowClassInfo);
}

// The menu font of the non-client metrics, read with the structure as it was before its last
// field was added, so that older systems accept the size.
void readDefaultFont() {
    const UINT size = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = size;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0))
        return;
    defaultFont = Font::fromLogFont(metrics.lfMenuFont);
}

// The text of the out-of-memory box, in the interface language, copied here whenever the
// language changes: when the box is needed there may be no memory to look it up.
wchar_t outOfMemoryText[512] =
    L"The last action could not be completed: there is not enough memory. Close documents or "
    L"programs that are not needed, then try again.";

class OutOfMemoryText : public LocaleListener {
public:
    OutOfMemoryText() { localeChanged(); }
    void localeChanged() override {
        const std::wstring text = Localization::instance().getString(L"OutOfMemoryError");
        if (text != L"OutOfMemoryError")
            std::wcsncpy(outOfMemoryText, text.c_str(), std::size(outOfMemoryText) - 1);
    }
};

} // namespace

void startUp() {
    InitCommonControls();
    // Kept loaded for the life of the process so the common controls' classes stay valid.
    LoadLibraryW(L"comctl32.dll");

    const HINSTANCE instance = Application::instance().instanceHandle();
    const UINT classStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    registerClass(mainWindowClass, classStyle, LoadIconW(instance, MAKEINTRESOURCEW(1)), instance);
    registerClass(windowClass, classStyle, nullptr, instance);
    registerClass(childWindowClass, classStyle | CS_PARENTDC, nullptr, instance);

    readDefaultFont();

    WindowDc screen(nullptr);
    Canvas canvas(screen.handle());
    screenDpiX = GetDeviceCaps(canvas.dc, LOGPIXELSX);
    screenDpiY = GetDeviceCaps(canvas.dc, LOGPIXELSY);
    // Made once, then kept in the language of the interface.
    static OutOfMemoryText outOfMemory;
    started = true;
}

UncaughtErrorReporter uncaughtErrorReporter = reportUncaughtError;
ErrorBox errorBox = MessageBoxW;

namespace {

// Set while the box is open: the box runs a message loop of its own, in which the same failure
// may come again, and one box at a time is all a user can read.
bool errorBoxOpen = false;

// Messages that the system sends again by itself, many times a second or as soon as a box that
// covered the window closes. A handler that fails on one of them would open a new box the
// moment the last one was closed, and the user could never get back to the window: such a
// failure is shown once for each window and message (stderr still has every one). Every other
// failure (a command, a key, a click) is shown each time it happens.
bool comesAgainByItself(UINT message) {
    switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_SETCURSOR:
    case WM_NCHITTEST:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return true;
    default:
        return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    }
}

// The windows and messages of that kind whose failure was shown; a fixed ring, so that
// remembering needs no memory.
struct ShownFailure {
    HWND window;
    UINT message;
};
ShownFailure shownFailures[32] = {};
size_t nextShownFailure = 0;

// Whether a failure of this window and message may open a box; remembers it if so.
bool firstShowing(HWND window, UINT message) {
    if (!comesAgainByItself(message))
        return true;
    for (const ShownFailure& shownFailure : shownFailures) {
        if (shownFailure.window == window && shownFailure.message == message)
            return false;
    }
    shownFailures[nextShownFailure] = {window, message};
    nextShownFailure = (nextShownFailure + 1) % std::size(shownFailures);
    return true;
}

// The text of the box for any failure but running out of memory; building it may itself run
// out of memory, which the caller reports instead.
std::wstring unexpectedErrorText(const char* what) {
    std::wstring text = Localization::instance().getString(L"UnexpectedError") + L"\n";
    for (const char* c = what; *c != '\0'; ++c)
        text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return text;
}

// Hands the failure to the reporter; nothing it throws leaves here.
void report(HWND window, UINT message, UncaughtError kind, const char* what) noexcept {
    try {
        uncaughtErrorReporter(window, message, kind, what);
        return;
    } catch (...) {
    }
    try {
        uncaughtErrorReporter(window, message, UncaughtError::OutOfMemory, "std::bad_alloc");
    } catch (...) {
    }
}

} // namespace

const wchar_t* outOfMemoryReport() { return outOfMemoryText; }

void reportUncaughtError(HWND window, UINT message, UncaughtError kind, const char* what) {
    std::fprintf(stderr, "Window message 0x%04X: %s\n", message, what);
    std::fflush(stderr);
#if !defined(NDEBUG)
    std::abort();
#else
    if (errorBoxOpen || !firstShowing(window, message))
        return;
    errorBoxOpen = true;
    const HWND owner = IsWindow(window) ? GetAncestor(window, GA_ROOT) : nullptr;
    wchar_t caption[256] = {};
    if (owner)
        GetWindowTextW(owner, caption, 256);
    if (kind == UncaughtError::Other) {
        try {
            const std::wstring text = unexpectedErrorText(what);
            errorBox(owner, text.c_str(), caption, MB_ICONERROR);
            errorBoxOpen = false;
            return;
        } catch (...) {
            // Not even the report's text fits: it is reported as what it has become.
        }
    }
    errorBox(owner, outOfMemoryText, caption, MB_ICONERROR);
    errorBoxOpen = false;
#endif
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception (running out of memory in a handler, say) must not unwind through the
    // system's frames, which would end the process: it is reported, and the message counts as
    // not handled. The report takes what the exception says as it is, with no copy.
    try {
        if (Control* control = Application::instance().windows().find(window))
            return control->dispatchMessage(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        report(window, message, UncaughtError::OutOfMemory, "std::bad_alloc");
    } catch (const std::exception& error) {
        report(window, message, UncaughtError::Other, error.what());
    } catch (...) {
        report(window, message, UncaughtError::Other, "unknown exception");
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winui
