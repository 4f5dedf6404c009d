// encoding FILE [--times N]: the encoding the reader finds for a file and what finding it costs.
// A file without a byte-order mark or a declared encoding is read to its end (or to its first
// byte that cannot be UTF-8), so the time is that of the whole file; the fastest and the median
// of N runs (default 5) are printed.

#include "core/xml/XmlFileStream.h"
#include "tools/tmx_bench/BenchCommands.h"
#include "tools/tmx_bench/BenchSupport.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace bench;

int commandEncoding(const std::vector<std::wstring>& args) {
    uint32_t times = 5;
    if (!parseFileAndTimes(args, times))
        return -1;
    int32_t encoding = 0;
    int32_t bomLength = 0;
    print("file_bytes", fileSize(args[0]));
    const bool detected = timeRuns("detect", times, [&] {
        encoding = 0;
        return XmlFileStream::detectEncoding(args[0], encoding, bomLength);
    });
    if (!detected)
        return 1;
    print("encoding", static_cast<uint64_t>(encoding));
    print("bom_bytes", static_cast<uint64_t>(bomLength));
    return 0;
}
