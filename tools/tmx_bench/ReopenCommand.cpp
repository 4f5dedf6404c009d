// reopen FILE.tmx [--times N]: what opening a current index costs, step by step (the identity
// of the memory that the load compares too). The index is
// built first when it is missing or stale; then each way of opening it runs N times (default 20)
// and the fastest and the median time are printed, and the checksum's own cost by each path.

#include "core/util/Crc32c.h"
#include "tmx_engine/MappedFile.h"
#include "tmx_engine/MemoryIdentity.h"
#include "tmx_engine/TmxFile.h"
#include "tmx_engine/TmxIndex.h"
#include "tools/tmx_bench/BenchCommands.h"
#include "tools/tmx_bench/BenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace bench;

int commandReopen(const std::vector<std::wstring>& args) {
    uint32_t times = 20;
    if (!parseFileAndTimes(args, times))
        return -1;
    const std::wstring& path = args[0];
    const std::wstring indexPath = path + L".idx";
    {
        TmxFile first;
        const int code = first.load(path);
        if (code != kLoaded) {
            print("load_code", static_cast<uint64_t>(code));
            return code;
        }
        print("entries", first.entryCount());
    }
    const uint64_t tmxSize = fileSize(path);
    print("tmx_bytes", tmxSize);
    print("index_bytes", fileSize(indexPath));
    print("full_check_limit_bytes", TmxIndex::kDefaultFullCheckLimit);

    // The header alone: what the date check reads.
    const bool ok =
        timeRuns("header", times, [&] {
            TmxIndex index;
            return index.open(indexPath, true);
        }) &&
        // The memory's identity: its size and the checks of its first and last 64 KB.
        timeRuns("identity", times, [&] {
            MemoryIdentity identity;
            return readMemoryIdentity(path, identity);
        }) &&
        // What a load opens: header, languages, entry table, bucket roots and, up to the limit,
        // every node.
        timeRuns("index", times, [&] {
            TmxIndex index;
            index.setTmxSize(tmxSize);
            return index.open(indexPath, false);
        }) &&
        // Every node checked whatever the size.
        timeRuns("index_every_node", times, [&] {
            TmxIndex index;
            index.setTmxSize(tmxSize);
            index.setFullCheckLimit(UINT64_MAX);
            return index.open(indexPath, false);
        }) &&
        // The whole load of the current index: the date check, the open and the TMX file's mapping.
        timeRuns("load", times, [&] {
            TmxFile file;
            return file.load(path) == kLoaded;
        });
    if (!ok)
        return 1;
    // The checksum alone over the mapped index, by each path: what an open costs a processor
    // without SSE4.2 is the table path's figure.
    MappedFile mapped = mapFile(indexPath, MappedFile::Mode::Read);
    if (mapped.failed())
        return 1;
    const size_t covered = mapped.size() - IndexFormat::kChecksumSize;
    uint32_t table = 0;
    timeRuns("checksum_table", times, [&] {
        table = crc32c::finish(crc32c::updateTable(crc32c::kStart, mapped.start(), covered));
        return true;
    });
    if (crc32c::hardwareAvailable()) {
        uint32_t hardware = 0;
        timeRuns("checksum_hardware", times, [&] {
            hardware = crc32c::finish(crc32c::updateHardware(crc32c::kStart, mapped.start(), covered));
            return true;
        });
        print("checksum_paths_agree", std::string(table == hardware ? "yes" : "no"));
    }
    print("checksum_matches", std::string(Index::checksumMatches(mapped.start(), mapped.size()) ? "yes" : "no"));
    return 0;
}
