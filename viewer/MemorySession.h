#pragma once

#include "core/events/HandlerHolder.h"
#include "core/threads/Job.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TmxEntryProvider.h"
#include "viewer/DocumentLookup.h"
#include "viewer/LoadPoll.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ExportResultsJob;
class TmxSearchJob;

// The translation memory the main window searches: opened by a loader the window polls, searched
// and exported on the job pool, one task at a time. The session owns the memory, the task that
// runs and what a failure says; the window lends it the steps that need a window, so that all of
// this is checked without one. While a task runs the window is disabled (taskBegun), and each
// start is also refused by state, since a message box re-enables its owner when it closes.
class MemorySession {
public:
    // The window's part; each step may be left empty.
    struct WindowSteps {
        // The memory is about to go: whatever shows it (query, results) lets go first.
        std::function<void()> letGo;
        // A task starts (the window is disabled; a load and an export also lower the GUI thread's
        // priority) and ends (the window comes back, before any message).
        std::function<void(bool lowerPriority)> taskBegun;
        std::function<void()> taskEnded;
        // The next tick of the load poll is wanted (true) or no longer (false).
        std::function<void(bool)> pollTimer;
        // What one tick of the poll shows in the progress popup.
        std::function<void(const PollStep&)> showProgress;
        // A load has ended: memory() is the opened one, or null when it failed (the message
        // follows).
        std::function<void()> loadEnded;
        // A search has ended: the window shows what it found, still disabled.
        std::function<void(const TmxSearchJob&)> showResults;
        // The search is over and the window is back: found is false when nothing was shown.
        std::function<void(bool found)> searchEnded;
        // An export has started on the pool, with its progress, and is over (the window is back).
        std::function<void()> exportBegun;
        std::function<void(int percent)> exportProgress;
        std::function<void()> exportEnded;
        // A message box with the text of a localisation key, and below it on a line of its own
        // the detail when there is one (a file the message is about); the button pressed.
        std::function<int(const wchar_t* key, const std::wstring& detail, UINT type)> message;
    };

    // What asking for a search came to.
    enum class SearchStart {
        Started,
        Busy,      // a task runs: nothing happens
        NoMemory,  // none is open
        NoWords,   // the query is empty or white space
        Refused,   // the pool did not take the job (the user was told)
    };

    explicit MemorySession(WindowSteps steps = WindowSteps());
    // A job still running reads the memory: both are left to the end of the process then, so that
    // no pool thread ever touches freed memory. A load is asked to stop and waited for.
    ~MemorySession();
    MemorySession(const MemorySession&) = delete;
    MemorySession& operator=(const MemorySession&) = delete;

    // Seams: the loader for a path and the job pool; tests replace them.
    void setLoaderFactory(std::function<std::unique_ptr<FileLoader>(const std::wstring&)> makeLoader);
    void setJobQueue(std::function<bool(Job*)> queueJob);
    // What a task's start allocates: its job, and the links of the job's events to the session.
    enum class Allocation { Job, Link };
    // Seam: asked before each such allocation; true makes it fail as running out of memory does.
    void setAllocationFailure(std::function<bool(Allocation)> fails);

    // The open memory; null while none is open.
    TmxEntryProvider* memory() const { return memory_.get(); }
    // The path of the memory being opened or last opened.
    const std::wstring& path() const { return path_; }
    const FileLoader* loader() const { return loader_.get(); }
    const TmxSearchJob* searchJob() const { return searchJob_.get(); }
    const ExportResultsJob* exportJob() const { return exportJob_.get(); }

    // True while a load, a search or an export runs.
    bool busy() const;
    // True while a search or an export runs: they read the memory until they report back.
    bool jobRunning() const;

    // Opening a memory, in two steps so that the window may act between them: the memory before
    // goes (false and nothing changes while a task runs), then the loader starts and is polled.
    // A loader that cannot be made says "ErrorOpeningFile".
    bool letGoFor(const std::wstring& path);
    void startLoad();
    // One tick of the load poll, with what the window shows now; an ended load is taken or its
    // failure said.
    void poll(bool popupExists, bool barHidden);
    // Stops a running load (the window closes); nothing is said.
    void endLoad();
    // The message a load's failure shows.
    static const wchar_t* loadFailureKey(LoadCode code);

    // Searches the open memory for a typed query, or for a document row's words.
    SearchStart search(const std::wstring& targetLanguage, const std::wstring& query, uint32_t maximum);
    SearchStart search(const std::wstring& targetLanguage, DocumentLookup lookup);

    // Whether an export of results may start now.
    bool canExport() const { return !busy() && memory_; }
    // Writes the results into path on the pool; false when it could not start (nothing to
    // export from, a task runs, or its job could not be made or linked: then the window was
    // never disabled). A refused or failed export says "ErrorWritingFile".
    bool startExport(const std::wstring& path, const std::wstring& targetLanguage,
                     const std::vector<SearchResult>& results);

private:
    // Makes a task's job: null when memory ran out.
    template <class J, class... Args>
    std::unique_ptr<J> makeJob(Args&&... args);
    bool allocationFails(Allocation allocation) const { return allocationFails_ && allocationFails_(allocation); }
    SearchStart startSearch(std::unique_ptr<TmxSearchJob> job);
    void finishLoad();
    void onSearchFinished();
    void onExportProgress();
    void onExportFinished();
    void finishExport(bool failed);
    void endTask();
    int message(const wchar_t* key, UINT type, const std::wstring& detail = std::wstring()) const;

    WindowSteps steps_;
    std::function<std::unique_ptr<FileLoader>(const std::wstring&)> makeLoader_ = makeThreadFileLoader;
    std::function<bool(Job*)> queueJob_;
    std::function<bool(Allocation)> allocationFails_;
    std::wstring path_;
    std::unique_ptr<TmxEntryProvider> memory_;
    std::unique_ptr<FileLoader> loader_;
    uint32_t pollTicks_ = 0;
    std::unique_ptr<TmxSearchJob> searchJob_;
    std::unique_ptr<ExportResultsJob> exportJob_;
    HandlerHolder searchFinished_;
    HandlerHolder exportProgress_;
    HandlerHolder exportFinished_;
};
