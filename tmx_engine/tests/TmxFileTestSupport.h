#pragma once

// Helpers for the TMX file tests: write times of files (a touch without changing the content),
// and the units a search finds.
// The scratch folder and whole-file helpers are the shared ones of core/tests/TestFiles.h.

#include "core/tests/TestFiles.h"
#include "tmx_engine/SearchQuery.h"
#include "tmx_engine/SearchResults.h"
#include "tmx_engine/TmxEntry.h"
#include "tmx_engine/TmxFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tmxtest {

inline bool getWriteTime(const std::wstring& path, FILETIME& time) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL ok = GetFileTime(h, nullptr, nullptr, &time);
    CloseHandle(h);
    return ok != FALSE;
}

inline bool setWriteTime(const std::wstring& path, const FILETIME& time) {
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL ok = SetFileTime(h, nullptr, nullptr, &time);
    CloseHandle(h);
    return ok != FALSE;
}

// Moves a file's write time by whole seconds (a touch without changing the content).
inline bool shiftWriteTime(const std::wstring& path, int seconds) {
    FILETIME time;
    if (!getWriteTime(path, time))
        return false;
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    value.QuadPart += static_cast<uint64_t>(static_cast<int64_t>(seconds) * 10000000LL);
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    return setWriteTime(path, time);
}

// The units whose entries a search of `query` in the target language finds, as "1 4 7" (the
// numbers of their tuids), each entry read back and handed to check.
inline std::string foundUnits(TmxFile& file, const std::wstring& query, const std::wstring& language,
                              const std::function<void(const TmxEntry&)>& check = {}) {
    const SearchQuery split = SearchQuery::split(query, SearchQuery::budgetMaximum(100));
    bool strong = false;
    SearchResults results;
    file.search(language, split.includeWords, split.excludeWords, split.perWordBudget, strong, results);
    std::vector<int> tuids;
    for (const SearchResult& r : results) {
        const TmxEntry* entry = file.readEntry(r.entryId);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            continue;
        if (check)
            check(*entry);
        tuids.push_back(std::stoi(entry->tuid));
    }
    std::sort(tuids.begin(), tuids.end());
    std::string text;
    for (int id : tuids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

} // namespace tmxtest
