// The window procedure's report of a handler's failure: every failure is reported, one box at a
// time, and the report of running out of memory needs no memory of its own.

#include "ui_toolkit/Toolkit.h"
#include "ui_toolkit/tests/ControlProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <stdexcept>

namespace {

// While set on a thread, every allocation through operator new on it fails, and is counted.
thread_local bool allocationsFail = false;
thread_local int failedAllocations = 0;

} // namespace

void* operator new(std::size_t size) {
    if (allocationsFail) {
        ++failedAllocations;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// The boxes the reporter showed, kept without allocating: the reporter may run while every
// allocation fails.
struct ShownBoxes {
    int count = 0;
    wchar_t lastText[512] = {};
    int allocationsBeforeBox = 0;
    // Runs inside the box, as the box's own message loop would run a message.
    void (*whileOpen)() = nullptr;
};
ShownBoxes shown;

int WINAPI recordBox(HWND, const wchar_t* text, const wchar_t*, UINT) {
    shown.allocationsBeforeBox += failedAllocations;
    allocationsFail = false;
    failedAllocations = 0;
    ++shown.count;
    std::wcsncpy(shown.lastText, text, 511);
    if (auto step = shown.whileOpen) {
        shown.whileOpen = nullptr;
        step();
    }
    return IDOK;
}

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override {
        shown = ShownBoxes();
        reporterBefore_ = winui::uncaughtErrorReporter;
        boxBefore_ = winui::errorBox;
        winui::uncaughtErrorReporter = winui::reportUncaughtError;
        winui::errorBox = recordBox;
    }
    void TearDown() override {
        allocationsFail = false;
        winui::uncaughtErrorReporter = reporterBefore_;
        winui::errorBox = boxBefore_;
    }

    LRESULT command(ControlProbe& probe, uint16_t code) {
        return SendMessageW(probe.hwnd, WM_COMMAND, MAKEWPARAM(0xFFFF, code), reinterpret_cast<LPARAM>(probe.hwnd));
    }

private:
    winui::UncaughtErrorReporter reporterBefore_ = nullptr;
    winui::ErrorBox boxBefore_ = nullptr;
};

HWND failingWindow = nullptr;

} // namespace

// The same command failing again later is reported again, whether it failed for want of
// memory or for another reason; the window goes on working after each.
TEST_F(ErrorReport, ACommandThatFailsTwiceIsReportedTwice) {
    ControlProbe probe;
    int failures = 0;
    bool outOfMemory = false;
    probe.onCommandHook = [&] {
        ++failures;
        if (outOfMemory)
            throw std::bad_alloc();
        throw std::runtime_error("the list is damaged");
    };
    command(probe, 7);
    command(probe, 7);
    EXPECT_EQ(shown.count, 2);
    EXPECT_NE(std::wcsstr(shown.lastText, L"the list is damaged"), nullptr) << shown.lastText;
    outOfMemory = true;
    command(probe, 7);
    command(probe, 7);
    EXPECT_EQ(failures, 4);
    EXPECT_EQ(shown.count, 4);
    EXPECT_STREQ(shown.lastText, winui::outOfMemoryReport());
}

// A failure while the box is open (the box runs messages of its own) shows no second box; once
// the box is closed, the next failure shows one again.
TEST_F(ErrorReport, OneBoxAtATime) {
    ControlProbe probe;
    probe.onCommandHook = [] { throw std::runtime_error("failed"); };
    failingWindow = probe.hwnd;
    shown.whileOpen = [] {
        SendMessageW(failingWindow, WM_COMMAND, MAKEWPARAM(0xFFFF, 8), reinterpret_cast<LPARAM>(failingWindow));
    };
    command(probe, 8);
    EXPECT_EQ(shown.count, 1) << "no box over the box";
    command(probe, 8);
    EXPECT_EQ(shown.count, 2);
}

// With no memory left at all, from the throw on: the report allocates nothing, nothing leaves
// the window procedure, the box shows the fixed text, and the window works afterwards. A
// failure of another kind whose report cannot get the memory for its text is reported as
// running out of memory.
TEST_F(ErrorReport, TheReportOfRunningOutOfMemoryNeedsNoMemory) {
    ControlProbe probe;
    bool outOfMemory = true;
    probe.onCommandHook = [&] {
        const std::runtime_error other("failed");
        allocationsFail = true;
        failedAllocations = 0;
        if (outOfMemory)
            throw std::bad_alloc();
        throw other;
    };
    EXPECT_EQ(command(probe, 9), 0);
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.allocationsBeforeBox, 0) << "the out-of-memory report allocated";
    EXPECT_STREQ(shown.lastText, winui::outOfMemoryReport());

    outOfMemory = false;
    EXPECT_EQ(command(probe, 9), 0);
    EXPECT_EQ(shown.count, 2);
    EXPECT_STREQ(shown.lastText, winui::outOfMemoryReport());

    allocationsFail = false;
    probe.onCommandHook = nullptr;
    probe.calls.clear();
    command(probe, 10);
    EXPECT_NE(std::find(probe.calls.begin(), probe.calls.end(), L"command 10"), probe.calls.end());
}

// A failure on a message that comes again by itself (a timer, a paint after the box closed) is
// shown once for its window, or the boxes would never end; a command's is shown each time, and
// the same message of another window is shown again.
TEST_F(ErrorReport, AFailureThatComesAgainByItselfIsShownOncePerWindow) {
    ControlProbe first;
    ControlProbe second;
    int failures = 0;
    const auto fail = [&] {
        ++failures;
        throw std::runtime_error("the timer failed");
    };
    first.onTimerHook = fail;
    second.onTimerHook = fail;
    SendMessageW(first.hwnd, WM_TIMER, 3, 0);
    SendMessageW(first.hwnd, WM_TIMER, 3, 0);
    SendMessageW(first.hwnd, WM_TIMER, 3, 0);
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(shown.count, 1);
    SendMessageW(second.hwnd, WM_TIMER, 3, 0);
    EXPECT_EQ(shown.count, 2);
    first.onCommandHook = fail;
    command(first, 11);
    command(first, 11);
    EXPECT_EQ(shown.count, 4);
}
