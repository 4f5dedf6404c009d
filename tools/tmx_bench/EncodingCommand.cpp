// encoding FILE [--times N]: the encoding the reader finds for a file and what finding it costs.
// A file without a byte-order mark or a declared encoding is read to its end (or to its first
// byte that cannot be UTF-8), so the time is that of the whole file; the fastest and the median
// of N runs (default 5) are printed.

#include "core/xml/XmlFileStream.h"
#include "tools/tmx_bench/BenchCommands.h"
#include "tools/tmx_bench/BenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace bench;

int commandEncoding(const std::vector<std::wstring>& args) {
    uint32_t times = 5;
    if (args.size() == 3 && args[1] == L"--times") {
        if (!parseUnsigned(args[2], times) || times == 0)
            return -1;
    } else if (args.size() != 1) {
        return -1;
    }
    std::vector<double> ms;
    int32_t encoding = 0;
    int32_t bomLength = 0;
    for (uint32_t i = 0; i < times; ++i) {
        encoding = 0;
        Stopwatch watch;
        if (!XmlFileStream::detectEncoding(args[0], encoding, bomLength)) {
            print("encoding", std::string("failed"));
            return 1;
        }
        ms.push_back(watch.microseconds() / 1000);
    }
    std::sort(ms.begin(), ms.end());
    print("file_bytes", fileSize(args[0]));
    print("encoding", static_cast<uint64_t>(encoding));
    print("bom_bytes", static_cast<uint64_t>(bomLength));
    print("detect_min_ms", fixed(ms.front(), 2));
    print("detect_median_ms", fixed(ms[ms.size() / 2], 2));
    return 0;
}
