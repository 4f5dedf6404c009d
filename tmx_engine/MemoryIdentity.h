#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What ties an index to the memory it was built from, beside the memory's modification time: its
// size in bytes and the CRC-32C of its first and of its last kSpan bytes (both of the whole file
// when it is shorter). Memories unpacked from one archive share their time to the second; one of
// them would otherwise take another's index. Reading it costs two short reads whatever the size
// of the memory, so that a current index still opens at once.
struct MemoryIdentity {
    static constexpr uint32_t kSpan = 65536;
    // In the index file: the size (8 bytes), then the two checks (4 bytes each), little-endian.
    static constexpr size_t kBytes = 16;

    uint64_t size = 0;
    uint32_t headCrc = 0;
    uint32_t tailCrc = 0;

    bool operator==(const MemoryIdentity& other) const {
        return size == other.size && headCrc == other.headCrc && tailCrc == other.tailCrc;
    }
    bool operator!=(const MemoryIdentity& other) const { return !(*this == other); }

    void toBytes(uint8_t* out) const;
    static MemoryIdentity fromBytes(const uint8_t* bytes);
};

// The identity of the file at path as it stands; false when it cannot be opened or read.
bool readMemoryIdentity(const std::wstring& path, MemoryIdentity& identity);
