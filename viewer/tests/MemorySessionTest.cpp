#include "viewer/MemorySession.h"

#include "core/events/HandlerList.h"
#include "core/tests/TestFiles.h"
#include "viewer/ExportResultsJob.h"
#include "viewer/TmxSearchJob.h"
#include "viewer/tests/FakeProvider.h"
#include "viewer/tests/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using viewertest::FakeProvider;

std::unique_ptr<FakeProvider> doorMemory() {
    auto memory = std::make_unique<FakeProvider>();
    memory->addEntry(L"The door is open", L"de-DE", L"Die T\x00fcr ist offen");
    memory->addEntry(L"Close the door", L"de-DE", L"Schlie\x00df" L"e die T\x00fcr");
    return memory;
}

// A session whose window steps write what they were asked into a log, whose loads follow a
// script and whose pool keeps the jobs it takes until the test runs them.
struct LoggedSession {
    LoggedSession()
        : session(MemorySession::WindowSteps{
              [this] { log.push_back(L"let go"); },
              [this](bool lower) { log.push_back(lower ? L"begin lowered" : L"begin"); },
              [this] {
                  log.push_back(L"end");
                  popup = false;
              },
              [this](bool on) { timerOn = on; },
              [this](const PollStep& step) {
                  popup = popup || step.createPopup;
                  if (step.bar != PollStep::Bar::Unchanged)
                      barHidden = step.bar == PollStep::Bar::Hide;
                  if (step.labelKey)
                      log.push_back(std::wstring(L"show ") + step.labelKey);
              },
              [this] { log.push_back(session.memory() ? L"loaded" : L"load failed"); },
              [this](const TmxSearchJob& job) {
                  log.push_back(L"results " + std::to_wstring(job.results().size()));
              },
              [this](bool found) { log.push_back(found ? L"search ended, found" : L"search ended"); },
              [this] { log.push_back(L"export begun"); },
              [this](int percent) { lastPercent = percent; },
              [this] { log.push_back(L"export ended"); },
              [this](const wchar_t* key, const std::wstring& detail, UINT type) {
                  log.push_back(std::wstring(L"message ") + key + (detail.empty() ? L"" : L" " + detail));
                  types.push_back(type);
                  return IDOK;
              },
          }) {
        session.setJobQueue([this](Job* job) {
            if (refuse)
                return false;
            queued.push_back(job);
            return true;
        });
    }

    // Loads a memory by a scripted loader and polls until the load has ended.
    void load(std::vector<ScriptedTick> ticks, LoadCode code, std::unique_ptr<TmxEntryProvider> memory) {
        auto loader = std::make_unique<ScriptedLoader>(std::move(ticks), code, std::move(memory), nullptr);
        session.setLoaderFactory([&loader](const std::wstring&) -> std::unique_ptr<FileLoader> {
            return std::move(loader);
        });
        ASSERT_TRUE(session.letGoFor(L"C:\\memories\\doors.tmx"));
        session.startLoad();
        for (int tick = 0; tick < 10 && session.loader(); ++tick) {
            EXPECT_TRUE(timerOn);
            session.poll(popup, barHidden);
        }
        EXPECT_FALSE(timerOn);
    }

    // The pool runs the job it took last and reports it finished.
    void finishQueued() {
        ASSERT_FALSE(queued.empty());
        Job* job = queued.back();
        queued.pop_back();
        job->run();
        fireHandlers(job->finished);
    }

    std::vector<std::wstring> log;
    std::vector<UINT> types;
    std::vector<Job*> queued;
    bool refuse = false;
    bool timerOn = false;
    // The progress popup as the poll's steps would have left it.
    bool popup = false;
    bool barHidden = false;
    int lastPercent = -1;
    MemorySession session;
};

using Log = std::vector<std::wstring>;

// Every way a load ends: the memory before goes first in each, a loaded memory is taken, and each
// failure leaves none open and says why in one message.
TEST(MemorySessionTest, ALoadTakesTheMemoryOrSaysWhyNot) {
    const struct {
        const char* label;
        LoadCode code;
        bool withMemory;
        const wchar_t* message;
    } cases[] = {
        {"loaded", kLoaded, true, nullptr},
        {"loaded without a memory", kLoaded, false, L"ErrorOpeningFile"},
        {"index of another format", kLoadIndexOfOtherFormat, false, L"IncompatibleIndexFile"},
        {"index failed", kLoadIndexFailed, false, L"ErrorOpeningFile"},
        {"cannot map", kLoadCannotMap, false, L"ErrorOpeningFile"},
        {"group unreadable", kLoadGroupUnreadable, false, L"ErrorOpeningFile"},
        {"group without entries", kLoadGroupWithoutEntries, false, L"ErrorOpeningFile"},
        {"unsupported extension", kLoadUnsupportedExtension, false, L"ErrorOpeningFile"},
        {"group members refused", kLoadGroupMembersRefused, false, L"ErrorOpeningFile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoggedSession logged;
        logged.load({{0, true}}, kLoaded, doorMemory());
        ASSERT_TRUE(logged.session.memory());
        logged.log.clear();

        logged.load({{0, false}, {0, false}, {40, false}, {100, true}}, c.code,
                    c.withMemory ? doorMemory() : nullptr);
        Log expected = {L"let go", L"begin lowered", L"show OpeningFile", L"show IndexingPleaseWait",
                        L"show SavingIndex", L"end"};
        expected.push_back(c.message ? L"load failed" : L"loaded");
        if (c.message)
            expected.push_back(std::wstring(L"message ") + c.message);
        EXPECT_EQ(logged.log, expected);
        EXPECT_EQ(logged.session.memory() != nullptr, c.message == nullptr);
        EXPECT_FALSE(logged.session.busy());
        EXPECT_EQ(logged.session.path(), L"C:\\memories\\doors.tmx");
        if (c.message) {
            EXPECT_EQ(logged.types, std::vector<UINT>{MB_ICONERROR});
        }
    }
}

// A memory with nothing to search (a template of sources only, or no unit at all) is opened, and
// the session says so: the memory stays open, the message is no error.
TEST(MemorySessionTest, AMemoryWithoutAPairOpensAndSaysSo) {
    LoggedSession logged;
    logged.load({{0, true}}, kLoaded, std::make_unique<FakeProvider>());
    ASSERT_TRUE(logged.session.memory());
    EXPECT_EQ(logged.session.memory()->entryCount(), 0u);
    EXPECT_EQ(logged.log, (Log{L"let go", L"begin lowered", L"end", L"loaded", L"message MemoryHoldsNoPairs"}));
    EXPECT_EQ(logged.types, std::vector<UINT>{MB_ICONINFORMATION});
    EXPECT_FALSE(logged.session.busy());

    // A memory with pairs after it says nothing.
    logged.log.clear();
    logged.load({{0, true}}, kLoaded, doorMemory());
    EXPECT_EQ(logged.log, (Log{L"let go", L"begin lowered", L"end", L"loaded"}));
}

// A loader that cannot be made says so and starts nothing; a load that runs refuses another
// open and every search, and stops when the window closes, saying nothing.
TEST(MemorySessionTest, ALoadThatCannotStartOrIsEndedByACloseLeavesTheSessionIdle) {
    LoggedSession logged;
    logged.session.setLoaderFactory([](const std::wstring&) { return std::unique_ptr<FileLoader>(); });
    ASSERT_TRUE(logged.session.letGoFor(L"C:\\memories\\gone.tmx"));
    logged.session.startLoad();
    EXPECT_EQ(logged.log, (Log{L"let go", L"message ErrorOpeningFile"}));
    EXPECT_FALSE(logged.session.busy());
    EXPECT_FALSE(logged.timerOn);

    logged.log.clear();
    bool stopped = false;
    logged.session.setLoaderFactory([&stopped](const std::wstring&) -> std::unique_ptr<FileLoader> {
        return std::make_unique<ScriptedLoader>(std::vector<ScriptedTick>{{0, false}}, kLoaded, doorMemory(),
                                                &stopped);
    });
    ASSERT_TRUE(logged.session.letGoFor(L"C:\\memories\\slow.tmx"));
    logged.session.startLoad();
    logged.session.poll(false, true);
    EXPECT_TRUE(logged.session.busy());
    EXPECT_TRUE(logged.timerOn);
    EXPECT_FALSE(logged.session.letGoFor(L"C:\\memories\\other.tmx"));
    EXPECT_EQ(logged.session.path(), L"C:\\memories\\slow.tmx");
    EXPECT_EQ(logged.session.search(L"de-DE", L"door", 150), MemorySession::SearchStart::Busy);
    EXPECT_FALSE(logged.session.canExport());
    logged.session.endLoad();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(logged.session.busy());
    EXPECT_FALSE(logged.timerOn);
    EXPECT_FALSE(logged.session.memory());
    EXPECT_EQ(logged.log, (Log{L"let go", L"begin lowered", L"end"}));
}

// What asking for a search comes to, by what is open and what the pool and the search do: a
// refused job and a search that ran out of memory give the window back and say so; a search that
// found nothing is not a failure.
TEST(MemorySessionTest, ASearchStartsOrSaysWhyNotAndAFailedOneSaysSo) {
    const struct {
        const char* label;
        bool open;
        const wchar_t* query;
        bool refuse;
        bool outOfMemory;
        std::vector<uint32_t> answer;
        MemorySession::SearchStart start;
        Log log;
    } cases[] = {
        {"no memory", false, L"door", false, false, {}, MemorySession::SearchStart::NoMemory, {}},
        {"no words", true, L" \t ", false, false, {}, MemorySession::SearchStart::NoWords, {}},
        {"refused", true, L"door", true, false, {}, MemorySession::SearchStart::Refused,
         {L"begin", L"end", L"message SearchFailed"}},
        {"found", true, L"door", false, false, {1, 0}, MemorySession::SearchStart::Started,
         {L"begin", L"results 2", L"end", L"search ended, found"}},
        {"nothing matched", true, L"window", false, false, {}, MemorySession::SearchStart::Started,
         {L"begin", L"results 0", L"end", L"search ended"}},
        {"out of memory", true, L"door", false, true, {1, 0}, MemorySession::SearchStart::Started,
         {L"begin", L"results 0", L"end", L"message SearchFailed", L"search ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoggedSession logged;
        FakeProvider* memory = nullptr;
        if (c.open) {
            auto opened = doorMemory();
            memory = opened.get();
            memory->searchAnswer = c.answer;
            memory->searchOutOfMemory = c.outOfMemory;
            logged.load({{0, true}}, kLoaded, std::move(opened));
        }
        logged.log.clear();
        logged.refuse = c.refuse;
        EXPECT_EQ(logged.session.search(L"de-DE", c.query, 150), c.start);
        if (c.start == MemorySession::SearchStart::Started) {
            EXPECT_TRUE(logged.session.busy());
            ASSERT_TRUE(logged.session.searchJob());
            EXPECT_EQ(logged.session.searchJob()->query(), c.query);
            EXPECT_EQ(logged.session.search(L"de-DE", c.query, 150), MemorySession::SearchStart::Busy);
            EXPECT_FALSE(logged.session.canExport());
            logged.finishQueued();
            EXPECT_EQ(memory->searchedLanguage, L"de-DE");
        }
        EXPECT_EQ(logged.log, c.log);
        EXPECT_FALSE(logged.session.busy());
        EXPECT_FALSE(logged.session.searchJob());
        EXPECT_TRUE(logged.queued.empty());
        if (!c.log.empty() && c.log.size() > 2 && c.log[2] == L"message SearchFailed") {
            EXPECT_EQ(logged.types, std::vector<UINT>{MB_ICONERROR});
        }
    }
}

// A document row's words are searched as they are, not read as a query; a row without words
// starts nothing.
TEST(MemorySessionTest, ADocumentRowIsSearchedForItsOwnWords) {
    LoggedSession logged;
    auto opened = doorMemory();
    FakeProvider& memory = *opened;
    logged.load({{0, true}}, kLoaded, std::move(opened));
    logged.log.clear();
    EXPECT_EQ(logged.session.search(L"de-DE", DocumentLookup()), MemorySession::SearchStart::NoWords);
    DocumentLookup lookup = lookupOfSource(viewertest::segmentOf(L"close -the door"), 150);
    ASSERT_FALSE(lookup.text.empty());
    EXPECT_EQ(logged.session.search(L"de-DE", lookup), MemorySession::SearchStart::Started);
    logged.finishQueued();
    EXPECT_EQ(memory.searchCalls, 1);
    EXPECT_TRUE(memory.searchedExclude.empty());
    EXPECT_EQ(memory.searchedInclude.size(), lookup.words.includeWords.size());
    EXPECT_EQ(logged.log, (Log{L"begin", L"results 0", L"end", L"search ended"}));
}

// An export needs a memory and an idle session; one the pool refuses, or whose file cannot be
// written, says "ErrorWritingFile" and writes nothing; one that runs writes the file and says
// nothing.
TEST(MemorySessionTest, AnExportIsRefusedOrWrittenAndAFailureSaysSo) {
    testfiles::TempDir dir(L"memory-session-export");
    LoggedSession logged;
    SearchResults found;
    found.add(2, 0);
    found.add(1, 1);
    const std::vector<SearchResult> results(found.begin(), found.end());
    EXPECT_FALSE(logged.session.startExport(dir.file(L"none.tmx"), L"de-DE", results));
    EXPECT_TRUE(logged.log.empty());

    logged.load({{0, true}}, kLoaded, doorMemory());
    const struct {
        const char* label;
        bool refuse;
        std::wstring path;
        Log log;
        bool written;
    } cases[] = {
        {"refused", true, dir.file(L"refused.tmx"),
         {L"begin lowered", L"export begun", L"end", L"message ErrorWritingFile", L"export ended"}, false},
        {"no such folder", false, dir.file(L"missing\\cannot.tmx"),
         {L"begin lowered", L"export begun", L"end", L"message ErrorWritingFile", L"export ended"}, false},
        {"written", false, dir.file(L"written.txt"), {L"begin lowered", L"export begun", L"end", L"export ended"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        logged.log.clear();
        logged.refuse = c.refuse;
        ASSERT_TRUE(logged.session.canExport());
        EXPECT_TRUE(logged.session.startExport(c.path, L"de-DE", results));
        if (!c.refuse) {
            EXPECT_TRUE(logged.session.busy());
            EXPECT_FALSE(logged.session.canExport());
            EXPECT_EQ(logged.session.search(L"de-DE", L"door", 150), MemorySession::SearchStart::Busy);
            logged.finishQueued();
        }
        EXPECT_EQ(logged.log, c.log);
        EXPECT_FALSE(logged.session.busy());
        EXPECT_FALSE(logged.session.exportJob());
        EXPECT_EQ(testfiles::exists(c.path), c.written);
    }
    const std::string text = testfiles::readText(dir.file(L"written.txt"));
    EXPECT_NE(text.find("The door is open"), std::string::npos);
    EXPECT_NE(text.find("Close the door"), std::string::npos);
}

// Running out of memory as a task starts (its job cannot be made, or its end cannot be linked to
// the session) starts nothing: the window is never disabled, so nothing is left waiting for an
// end that would reach nobody, and the message says the task did not run. The next start works.
TEST(MemorySessionTest, ATaskWhoseJobCannotBeMadeOrLinkedLeavesTheWindowEnabledWithAMessage) {
    testfiles::TempDir dir(L"memory-session-no-memory");
    SearchResults found;
    found.add(1, 0);
    const std::vector<SearchResult> results(found.begin(), found.end());
    const struct {
        const char* label;
        MemorySession::Allocation failing;
        bool exporting;
        const wchar_t* message;
    } cases[] = {
        {"export job", MemorySession::Allocation::Job, true, L"message ErrorWritingFile"},
        {"export links", MemorySession::Allocation::Link, true, L"message ErrorWritingFile"},
        {"search job", MemorySession::Allocation::Job, false, L"message SearchFailed"},
        {"search link", MemorySession::Allocation::Link, false, L"message SearchFailed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoggedSession logged;
        logged.load({{0, true}}, kLoaded, doorMemory());
        logged.log.clear();
        logged.types.clear();
        bool failing = true;
        logged.session.setAllocationFailure(
            [&](MemorySession::Allocation allocation) { return failing && allocation == c.failing; });
        const std::string label = c.label;
        const std::wstring path = dir.file(std::wstring(label.begin(), label.end()) + L".tmx");
        if (c.exporting) {
            EXPECT_FALSE(logged.session.startExport(path, L"de-DE", results));
        } else {
            EXPECT_EQ(logged.session.search(L"de-DE", L"door", 150), MemorySession::SearchStart::Refused);
        }
        EXPECT_EQ(logged.log, (Log{c.message}));
        EXPECT_EQ(logged.types, std::vector<UINT>{MB_ICONERROR});
        EXPECT_TRUE(logged.queued.empty());
        EXPECT_FALSE(logged.session.busy());
        EXPECT_FALSE(logged.session.exportJob());
        EXPECT_FALSE(logged.session.searchJob());
        EXPECT_FALSE(testfiles::exists(path));

        // Memory is back: the same start runs and reaches its end.
        failing = false;
        logged.log.clear();
        if (c.exporting) {
            EXPECT_TRUE(logged.session.startExport(path, L"de-DE", results));
            logged.finishQueued();
            EXPECT_EQ(logged.log, (Log{L"begin lowered", L"export begun", L"end", L"export ended"}));
            EXPECT_TRUE(testfiles::exists(path));
        } else {
            EXPECT_EQ(logged.session.search(L"de-DE", L"door", 150), MemorySession::SearchStart::Started);
            logged.finishQueued();
            EXPECT_EQ(logged.log, (Log{L"begin", L"results 0", L"end", L"search ended"}));
        }
        EXPECT_FALSE(logged.session.busy());
    }
}

} // namespace
