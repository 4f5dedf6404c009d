#include "viewer/MemorySession.h"

#include "core/threads/JobThreadPool.h"
#include "core/util/StringUtils.h"
#include "viewer/ExportResultsJob.h"
#include "viewer/TmxSearchJob.h"

#include <new>
#include <type_traits>
#include <utility>

namespace {

// Arguments are taken as the step is declared, not deduced from the call.
template <class... Args>
void run(const std::function<void(Args...)>& step, typename std::common_type<Args>::type... args) {
    if (step)
        step(args...);
}

} // namespace

MemorySession::MemorySession(WindowSteps steps) : steps_(std::move(steps)), queueJob_(startJob) {}

MemorySession::~MemorySession() {
    if (jobRunning()) {
        searchJob_.release();
        exportJob_.release();
        memory_.release();
    }
    loader_.reset();
    memory_.reset();
}

void MemorySession::setLoaderFactory(std::function<std::unique_ptr<FileLoader>(const std::wstring&)> makeLoader) {
    makeLoader_ = std::move(makeLoader);
}

void MemorySession::setJobQueue(std::function<bool(Job*)> queueJob) {
    queueJob_ = std::move(queueJob);
}

void MemorySession::setAllocationFailure(std::function<bool(Allocation)> fails) {
    allocationFails_ = std::move(fails);
}

template <class J, class... Args>
std::unique_ptr<J> MemorySession::makeJob(Args&&... args) {
    if (allocationFails(Allocation::Job))
        return nullptr;
    try {
        return std::make_unique<J>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool MemorySession::busy() const {
    return loader_ || jobRunning();
}

bool MemorySession::jobRunning() const {
    return searchJob_ || exportJob_;
}

// ---- opening ----

bool MemorySession::letGoFor(const std::wstring& path) {
    if (busy())
        return false;
    run(steps_.letGo);
    memory_.reset();
    path_ = path;
    return true;
}

void MemorySession::startLoad() {
    if (busy())
        return;
    loader_ = makeLoader_ ? makeLoader_(path_) : nullptr;
    if (!loader_) {
        message(L"ErrorOpeningFile", MB_ICONERROR);
        return;
    }
    run(steps_.taskBegun, true);
    loader_->start();
    pollTicks_ = 0;
    run(steps_.pollTimer, true);
}

void MemorySession::poll(bool popupExists, bool barHidden) {
    run(steps_.pollTimer, false);
    ++pollTicks_;
    if (!loader_)
        return;
    const PollStep step = decidePollStep(popupExists, barHidden, loader_->loadProgress(), pollTicks_);
    run(steps_.showProgress, step);
    if (loader_->hasEnded())
        finishLoad();
    else
        run(steps_.pollTimer, true);
}

void MemorySession::endLoad() {
    run(steps_.pollTimer, false);
    endTask();
    pollTicks_ = 0;
    loader_.reset();
}

const wchar_t* MemorySession::loadFailureKey(LoadCode code) {
    return code == kLoadIndexOfOtherFormat ? L"IncompatibleIndexFile" : L"ErrorOpeningFile";
}

void MemorySession::finishLoad() {
    const LoadCode code = loader_->resultCode();
    std::unique_ptr<TmxEntryProvider> opened = code == kLoaded ? loader_->takeProvider() : nullptr;
    const std::wstring failedMember = code == kLoaded ? std::wstring() : loader_->failedMember();
    endLoad();
    memory_ = std::move(opened);
    run(steps_.loadEnded);
    if (memory_) {
        // Opened, but nothing in it can be found (a template of sources only, or no unit at
        // all): said, so that empty results are not taken for a search that missed.
        if (memory_->entryCount() == 0)
            message(L"MemoryHoldsNoPairs", MB_ICONINFORMATION);
        return;
    }
    // A group names the member it could not open, so that the user knows which file to see to.
    if (!failedMember.empty())
        message(L"GroupMemberNotOpened", MB_ICONERROR, failedMember);
    else
        message(loadFailureKey(code), MB_ICONERROR);
}

// ---- searching ----

MemorySession::SearchStart MemorySession::search(const std::wstring& targetLanguage, const std::wstring& query,
                                                 uint32_t maximum) {
    if (busy())
        return SearchStart::Busy;
    if (!memory_)
        return SearchStart::NoMemory;
    const std::wstring trimmed = trim(query);
    if (trimmed.empty())
        return SearchStart::NoWords;
    return startSearch(makeJob<TmxSearchJob>(targetLanguage, memory_.get(), trimmed, maximum));
}

MemorySession::SearchStart MemorySession::search(const std::wstring& targetLanguage, DocumentLookup lookup) {
    if (busy())
        return SearchStart::Busy;
    if (!memory_)
        return SearchStart::NoMemory;
    if (lookup.text.empty())
        return SearchStart::NoWords;
    return startSearch(makeJob<TmxSearchJob>(targetLanguage, memory_.get(), lookup.text, std::move(lookup.words)));
}

// A job that cannot be made or linked (memory ran out) starts nothing and leaves the window as
// it was: unlinked, its end would reach nobody and the window would stay disabled for good. A job
// the pool refuses gives the window back at once. Both say that the search did not run: an
// unchanged results box would pass for its answer.
MemorySession::SearchStart MemorySession::startSearch(std::unique_ptr<TmxSearchJob> job) {
    if (!job || allocationFails(Allocation::Link) ||
        !searchFinished_.connect(job->finished, this, &MemorySession::onSearchFinished)) {
        searchFinished_.disconnectAll();
        message(L"SearchFailed", MB_ICONERROR);
        return SearchStart::Refused;
    }
    searchJob_ = std::move(job);
    run(steps_.taskBegun, false);
    if (queueJob_ && queueJob_(searchJob_.get()))
        return SearchStart::Started;
    searchJob_.reset();
    endTask();
    message(L"SearchFailed", MB_ICONERROR);
    return SearchStart::Refused;
}

// A search that failed (memory ran out) leaves the box empty, and says so: an empty box alone
// would read as "nothing matched".
void MemorySession::onSearchFinished() {
    if (!searchJob_)
        return;
    if (steps_.showResults)
        steps_.showResults(*searchJob_);
    endTask();
    const bool failed = searchJob_->searchResult() < 0;
    const bool found = !failed && !searchJob_->results().empty();
    searchJob_.reset();
    if (failed)
        message(L"SearchFailed", MB_ICONERROR);
    run(steps_.searchEnded, found);
}

// ---- exporting ----

bool MemorySession::startExport(const std::wstring& path, const std::wstring& targetLanguage,
                                const std::vector<SearchResult>& results) {
    if (!canExport())
        return false;
    // The job and its links come before the window is disabled: a start that fails on them
    // leaves the window as it was, with the message of a refused export.
    std::unique_ptr<ExportResultsJob> job = makeJob<ExportResultsJob>(path, targetLanguage, results, memory_.get());
    if (!job || allocationFails(Allocation::Link) ||
        !exportProgress_.connect(job->progress, this, &MemorySession::onExportProgress) ||
        !exportFinished_.connect(job->finished, this, &MemorySession::onExportFinished)) {
        exportProgress_.disconnectAll();
        exportFinished_.disconnectAll();
        message(L"ErrorWritingFile", MB_ICONERROR);
        return false;
    }
    exportJob_ = std::move(job);
    run(steps_.taskBegun, true);
    run(steps_.exportBegun);
    // An export that cannot start has failed as surely as one that could not write.
    if (!queueJob_ || !queueJob_(exportJob_.get()))
        finishExport(true);
    return true;
}

void MemorySession::onExportProgress() {
    if (exportJob_ && exportJob_->percent() >= 0)
        run(steps_.exportProgress, exportJob_->percent());
}

void MemorySession::onExportFinished() {
    finishExport(exportJob_ && exportJob_->failed());
}

void MemorySession::finishExport(bool failed) {
    endTask();
    exportJob_.reset();
    if (failed)
        message(L"ErrorWritingFile", MB_ICONERROR);
    run(steps_.exportEnded);
}

// ---- helpers ----

void MemorySession::endTask() {
    run(steps_.taskEnded);
}

int MemorySession::message(const wchar_t* key, UINT type, const std::wstring& detail) const {
    return steps_.message ? steps_.message(key, detail, type) : IDOK;
}
