#pragma once

#include "core/app/GlobalConstants.h"
#include "core/values/Font.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The toolkit's process-wide state. GUI thread only; nothing here is locked.

namespace winui {

class Form;

// Set once startUp has run.
extern bool started;
// The system's menu font, which every Control copies when it has no parent to inherit from;
// a null font until startUp could read it.
extern Font defaultFont;
// The screen's LOGPIXELSX; the vertical resolution is screenDpiY (core/values/Font.h).
extern int32_t screenDpiX;

// The modal stack, top last. While it is not empty the dispatcher sends activation, focus and
// the key preview to its top form.
extern std::vector<Form*> modalForms;
// The top of the modal stack, or null when it is empty.
Form* topModalForm();

// Which program the toolkit serves. The group builder and the filter tool handle modal forms
// more lightly: showModal only stacks the form (their callers show and raise it), hiding the
// top neither releases the mouse capture nor focuses the new top, and their main form asks for
// small icon 2 instead of 5. Their main routines set it before the first form is created.
enum class ProgramBuild { Viewer, Tool };
extern ProgramBuild programBuild;

// One-time initialisation, run by the first Control's constructor: the common controls, the
// three window classes, the default font and the screen resolution.
void startUp();

// The window procedure of every window the toolkit creates or subclasses.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What a message's handler let out: running out of memory, whose report must itself need no
// memory, or any other exception.
enum class UncaughtError { OutOfMemory, Other };

// Where the window procedure reports an exception that a message's handler let out (the window,
// the message number, the kind and what the exception says); the message then counts as not
// handled. A reporter that throws in its turn is asked once more with OutOfMemory, and nothing
// leaves the window procedure either way. The default, reportUncaughtError, writes it to stderr
// and shows it in a message box owned by the window's top-level window: every failure its own
// box, but never a second box while one is open (a failure that comes while the user reads the
// box, on a paint beneath it say, goes to stderr only), and a failure on a message that the
// system sends again by itself (a paint, a timer, a mouse move) once for each window and
// message. An out-of-memory failure is reported with a text made ready beforehand and
// allocates nothing.
// A build without NDEBUG stops the program after writing it, where the fault happened. Tests
// put their own in its place.
using UncaughtErrorReporter = void (*)(HWND window, UINT message, UncaughtError kind, const char* what);
extern UncaughtErrorReporter uncaughtErrorReporter;
void reportUncaughtError(HWND window, UINT message, UncaughtError kind, const char* what);

// The message box that reportUncaughtError shows (MessageBoxW); tests put their own in its place.
using ErrorBox = int(WINAPI*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
extern ErrorBox errorBox;

// The text of the box that reports running out of memory, in the interface language (English
// before startUp): a buffer kept ready, since there may be no memory to look it up.
const wchar_t* outOfMemoryReport();

// How a menu WM_COMMAND (no sender window, command id in the low word) reaches its item. The
// menu code installs its lookup here; it returns false for an id that names no item. With no
// lookup installed such commands go on to default processing only.
using MenuCommandRouter = bool (*)(uint16_t commandId);
extern MenuCommandRouter menuCommandRouter;

} // namespace winui
