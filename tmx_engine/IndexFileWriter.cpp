/*
 * Streams a file of planned size through an in-memory window, writing each full window at its own
 * offset with positioned WriteFile calls and folding its CRC-32C into a shared sum as it leaves.
 * open() sets up the owner, and openRange() gives further writers a slice of the same handle and
 * the owner's checksum state. A writer fails once anything goes wrong, after which its writes are
 * ignored and the finishing calls return false.
 */
#include "tmx_engine/IndexFileWriter.h"

#include "core/util/Crc32c.h"

#include <algorithm>
#include <cstring>
#include <new>

bool IndexFileWriter::open(HANDLE file, uint64_t plannedSize) {
    // Marked failed until setup succeeds, so an early return leaves every later call a no-op.
    failed_ = true;
    if (file == nullptr || file == INVALID_HANDLE_VALUE)
        return false;
    target_ = file;
    windowSize_ = kWindow;
    try {
        window_.resize(windowSize_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    windowStart_ = 0;
    filled_ = 0;
    planned_ = plannedSize;
    latePatches_.clear();
    checksumEnd_ = plannedSize;
    checksumParts_.store(0);
    checksum_ = &checksumParts_;
    failed_ = false;
    return true;
}

bool IndexFileWriter::openRange(const IndexFileWriter& file, uint64_t start, uint64_t end) {
    failed_ = true;
    target_ = file.target_;
    if (!target_ || end < start)
        return false;
    windowSize_ = kRangeWindow;
    try {
        window_.resize(windowSize_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    windowStart_ = start;
    filled_ = 0;
    planned_ = end;
    latePatches_.clear();
    // Shares go into the owner's sum, shifted against the owner's end, so the owner must outlive
    // this writer.
    checksumEnd_ = file.checksumEnd_;
    checksum_ = file.checksum_;
    failed_ = false;
    return true;
}

bool IndexFileWriter::writeAt(uint64_t at, const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB; 3 GiB goes out in
        // three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        OVERLAPPED position = {};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD done = 0;
        if (!WriteFile(target_, p, chunk, &done, &position) || done != chunk)
            return false;
        p += chunk;
        at += chunk;
        count -= chunk;
    }
    return true;
}

void IndexFileWriter::skipTo(uint64_t at) {
    // The window is flushed at its own position first; the bytes between it and at are neither
    // written nor counted by this writer.
    if (failed_ || at < offset() || at > planned_ || !flush()) {
        failed_ = true;
        return;
    }
    windowStart_ = at;
}

bool IndexFileWriter::flush() {
    if (failed_)
        return false;
    if (filled_ && !writeAt(windowStart_, window_.data(), filled_)) {
        failed_ = true;
        return false;
    }
    if (filled_)
        addToChecksum(windowStart_, crc32c::update(0, window_.data(), filled_), filled_);
    windowStart_ += filled_;
    filled_ = 0;
    return true;
}

uint8_t* IndexFileWriter::append(size_t count) {
    // A request larger than the window, or one past the planned size, fails the writer rather than
    // being split; write() and writeZeros() split for it.
    if (failed_ || count > windowSize_ || offset() + count > planned_) {
        failed_ = true;
        return nullptr;
    }
    if (filled_ + count > windowSize_ && !flush())
        return nullptr;
    uint8_t* at = window_.data() + filled_;
    filled_ += count;
    return at;
}

void IndexFileWriter::write(const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count && !failed_) {
        const size_t chunk = std::min(count, windowSize_);
        uint8_t* at = append(chunk);
        if (!at)
            return;
        std::memcpy(at, p, chunk);
        p += chunk;
        count -= chunk;
    }
}

void IndexFileWriter::writeZeros(size_t count) {
    while (count && !failed_) {
        const size_t chunk = std::min(count, windowSize_);
        uint8_t* at = append(chunk);
        if (!at)
            return;
        std::memset(at, 0, chunk);
        count -= chunk;
    }
}

void IndexFileWriter::patch32(uint64_t at, uint32_t value) {
    if (failed_)
        return;
    if (at + 4 > offset()) {
        failed_ = true;
        return;
    }
    // Inside the window the value is overwritten in memory and reaches the checksum with the
    // window; earlier bytes are already on disk.
    if (at >= windowStart_) {
        std::memcpy(window_.data() + (at - windowStart_), &value, 4);
        return;
    }
    try {
        latePatches_.emplace_back(at, value);
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

bool IndexFileWriter::finishRange() {
    // A range that stops short of planned_ counts as failed, so the flush below writes nothing
    // more.
    if (!failed_ && offset() != planned_)
        failed_ = true;
    if (!flush())
        return false;
    // Patches go out in offset order, and each adds the share of its 4 bytes as if they were
    // written over zeros.
    std::sort(latePatches_.begin(), latePatches_.end());
    for (const auto& patch : latePatches_) {
        if (!writeAt(patch.first, &patch.second, 4)) {
            failed_ = true;
            break;
        }
        addToChecksum(patch.first, crc32c::update(0, &patch.second, 4), 4);
    }
    return !failed_;
}

bool IndexFileWriter::finish() {
    if (!failed_ && offset() < planned_)
        writeZeros(static_cast<size_t>(planned_ - offset()));
    const bool written = finishRange();
    // The handle is dropped so that no later write reaches it; finishWithChecksum restores it for
    // the tail.
    target_ = nullptr;
    return written;
}

void IndexFileWriter::addToChecksum(uint64_t at, uint32_t state, uint64_t count) {
    // A block's CRC from 0 is moved past the bytes after it: with checksumEnd_ 100, 10 bytes at 40
    // are shifted by 50. The XOR of all shares gives the CRC from 0 of the planned bytes, and
    // fetch_xor lets range writers add their shares at the same time.
    checksum_->fetch_xor(crc32c::shift(state, checksumEnd_ - at - count), std::memory_order_relaxed);
}

bool IndexFileWriter::finishWithChecksum(const void* tail, size_t tailSize) {
    const HANDLE target = target_;
    if (!finish())
        return false;
    // Adds the effect of the start value over all planned bytes to the XOR of the shares.
    const uint32_t planned = crc32c::shift(crc32c::kStart, checksumEnd_) ^ checksum_->load(std::memory_order_relaxed);
    const uint32_t checksum = crc32c::finish(tailSize ? crc32c::update(planned, tail, tailSize) : planned);
    // The handle is restored only to write the tail and the 4-byte checksum after planned_.
    target_ = target;
    const bool written = (tailSize == 0 || writeAt(planned_, tail, tailSize)) &&
                         writeAt(planned_ + tailSize, &checksum, sizeof checksum);
    target_ = nullptr;
    failed_ = !written;
    return written;
}
