/*
 * Computes and serialises a file's identity from its size and CRC-32C checks of its first and last
 * bytes, using at most two positioned reads. readMemoryIdentity fills the struct, and toBytes and
 * fromBytes copy it to and from the 16-byte record.
 */
#include "tmx_engine/MemoryIdentity.h"

#include "core/util/Crc32c.h"
#include "core/util/Win32Handle.h"

#include <windows.h>

#include <cstring>
#include <vector>

// Fields go at offsets 0, 8 and 12 in host byte order, and fromBytes reads the same layout back.
void MemoryIdentity::toBytes(uint8_t* out) const {
    std::memcpy(out, &size, 8);
    std::memcpy(out + 8, &headCrc, 4);
    std::memcpy(out + 12, &tailCrc, 4);
}

MemoryIdentity MemoryIdentity::fromBytes(const uint8_t* bytes) {
    MemoryIdentity identity;
    std::memcpy(&identity.size, bytes, 8);
    std::memcpy(&identity.headCrc, bytes + 8, 4);
    std::memcpy(&identity.tailCrc, bytes + 12, 4);
    return identity;
}

namespace {

bool readAt(HANDLE file, uint64_t at, uint8_t* data, DWORD count) {
    OVERLAPPED position = {};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD done = 0;
    return ReadFile(file, data, count, &done, &position) && done == count;
}

} // namespace

bool readMemoryIdentity(const std::wstring& path, MemoryIdentity& identity) {
    // Shared for writing too: another program that holds the memory open does not keep it shut.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
        return false;
    MemoryIdentity result;
    result.size = static_cast<uint64_t>(size.QuadPart);
    // At most kSpan bytes: a 1000-byte file gives span 1000, and a 100000-byte one gives 65536.
    const DWORD span = static_cast<DWORD>(result.size < MemoryIdentity::kSpan ? result.size : MemoryIdentity::kSpan);
    // At least one byte, so data() has storage even for an empty file.
    std::vector<uint8_t> bytes(span ? span : 1);
    if (span && !readAt(file.get(), 0, bytes.data(), span))
        return false;
    result.headCrc = crc32c::compute(bytes.data(), span);
    // The tail read starts at size minus kSpan, so it overlaps the head for files under twice
    // kSpan.
    if (result.size > span) {
        if (!readAt(file.get(), result.size - span, bytes.data(), span))
            return false;
        result.tailCrc = crc32c::compute(bytes.data(), span);
    } else {
        result.tailCrc = result.headCrc;
    }
    identity = result;
    return true;
}
