#pragma once

#include <windows.h>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// Writes a file of a size fixed in advance, front to back through a window in memory, with
// 32-bit values patched in afterwards (a node's child offset is known only once the child goes
// out). Patches inside the window cost nothing; earlier ones are applied at the end. Sequential
// writes are far cheaper than page faults on a fresh writable mapping. Every failure (a write the
// system cuts short, more bytes than planned) is remembered and makes finish() false.
//
// Several writers may fill disjoint ranges of one file at once: every write names its position,
// so they share the file handle without sharing a file pointer.
//
// The file's checksum is gathered as it is written, nothing read back: each window's checksum is
// taken as it goes out (while its bytes are still in the cache), moved past the rest of the file
// and added to the owner's sum, whichever writer wrote it. A patch that falls behind the window
// adds its value's share the same way, which holds because such a patch goes over zeros (the trie
// writer leaves every offset it patches later zero).
class IndexFileWriter {
public:
    IndexFileWriter() = default;
    ~IndexFileWriter() = default;
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;

    // Writes a file that the caller opened for writing (a fresh ReplacementFile) and keeps open
    // until finish() returned; false when the window cannot be allocated.
    bool open(HANDLE file, uint64_t plannedSize);
    // Writes [start, end) of a file that another writer opened (and keeps open until this one
    // has finished).
    bool openRange(const IndexFileWriter& file, uint64_t start, uint64_t end);

    uint64_t offset() const { return windowStart_ + filled_; }
    bool failed() const { return failed_; }

    void write(const void* data, size_t count);
    void writeZeros(size_t count);
    // Room for count bytes (at most 1 MiB) at the current offset, or null when they would pass
    // the planned size.
    uint8_t* append(size_t count);
    // Sets the 4 bytes at an offset already written.
    void patch32(uint64_t at, uint32_t value);

    // Leaves the bytes up to an offset to other writers.
    void skipTo(uint64_t at);

    // Fills up to the planned size with zeros and applies the remaining patches. The caller
    // flushes, closes and commits the file.
    bool finish();
    // finish(), then tailSize bytes of tail after the planned bytes, then the CRC-32C of all of
    // them (the file grows by tailSize + 4 bytes). Call it once the writers of ranges have
    // finished.
    bool finishWithChecksum(const void* tail = nullptr, size_t tailSize = 0);
    // For a range: applies the remaining patches; false unless the range was filled exactly.
    bool finishRange();

private:
    static constexpr size_t kWindow = 4u << 20;
    // Range writers run several at once: smaller windows keep the peak of memory down.
    static constexpr size_t kRangeWindow = 1u << 20;

    bool flush();
    bool writeAt(uint64_t at, const void* data, size_t count);

    // Adds the share of count bytes at an offset, whose checksum from 0 is state, to the sum.
    void addToChecksum(uint64_t at, uint32_t state, uint64_t count);

    HANDLE target_ = nullptr; // the caller's file, or the file of the writer that owns it
    // The owner's: the planned size and the sum of the shares of every writer's bytes.
    uint64_t checksumEnd_ = 0;
    std::atomic<uint32_t> checksumParts_{0};
    std::atomic<uint32_t>* checksum_ = &checksumParts_;
    std::vector<uint8_t> window_;
    size_t windowSize_ = kWindow;
    uint64_t windowStart_ = 0;
    size_t filled_ = 0;
    uint64_t planned_ = 0;
    bool failed_ = true;
    std::vector<std::pair<uint64_t, uint32_t>> latePatches_;
};
