#pragma once

// Lets the display catch up with a window test before it looks at the focus or the activation.
//
// Under Wine a window's activation and keyboard focus are kept in step with the X server's input
// focus through events that the X server sends back after it carried out what the program asked
// (map this window, give it the focus). On a busy machine they come late: a test that shows a
// picker and closes it again at once can see the picker's focus event only after the main window
// took the focus back, and Wine then hands the foreground to the desktop, under the test's feet.
// GetCursorPos asks the X server where the pointer is, a round trip on this thread's connection:
// when it returns, every event that what this thread asked for before has caused is in the
// queue, and serving the messages lets Wine act on them. Wine asks the X server only when the
// pointer has not moved for 100 ms, so a test that moved it (moved()) waits that long first.

#include <windows.h>

namespace displaysync {

// When a test last moved the pointer (SetCursorPos, or mouse input through the input queue).
inline DWORD& lastPointerMove() {
    static DWORD tick = GetTickCount() - 1000;
    return tick;
}

inline void moved() {
    lastPointerMove() = GetTickCount();
}

// Serves this thread's messages (serve()) until what it asked of the display has come back.
// Wine updates the pointer's time on its own too (a window shown under the pointer gets an enter
// event), so the quiet time is always waited for, serving messages meanwhile.
template <typename Serve>
void settle(Serve serve) {
    constexpr DWORD pointerQuietMs = 110;
    const DWORD start = GetTickCount();
    do {
        serve();
        Sleep(10);
    } while (GetTickCount() - start < pointerQuietMs || GetTickCount() - lastPointerMove() < pointerQuietMs);
    // Acting on an event may ask the display for more (a window activated in answer to its
    // focus event is given the X focus in turn): a few rounds let that settle too.
    for (int round = 0; round < 3; ++round) {
        POINT at;
        GetCursorPos(&at);
        serve();
    }
}

} // namespace displaysync
