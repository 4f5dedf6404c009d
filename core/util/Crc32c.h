#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32C (the Castagnoli polynomial, reflected 0x82F63B78; initial value and final xor
// 0xFFFFFFFF): the checksum the index file ends with. crc32c("123456789") is 0xE3069283.
//
// Two ways of computing it that must agree: a table-driven one (eight bytes a step) that every
// processor runs, and one with the SSE4.2 crc32 instruction, taken where the processor has it.
// The programs are 32-bit and built for processors without SSE4.2: only the few functions of the
// hardware path are compiled for it, and they are called only after the processor said yes.
namespace crc32c {

// The checksum of size bytes, by the fastest path the processor offers.
uint32_t compute(const void* data, size_t size);

// Continues a checksum: update(update(kStart, a), b) then finish() is the checksum of a then b.
constexpr uint32_t kStart = 0xFFFFFFFFu;
uint32_t update(uint32_t state, const void* data, size_t size);
inline uint32_t finish(uint32_t state) { return state ^ 0xFFFFFFFFu; }

// A state of a checksum over some bytes from kStart or 0, moved past that many zero bytes: what
// joins checksums of pieces computed apart (the state of a piece from 0, moved past all that
// follows it, is that piece's share of the whole: the shares of all pieces, and the start value
// moved past everything, add up by exclusive or).
uint32_t shift(uint32_t state, uint64_t zeroBytes);

// The two paths, for the tests and the benchmark; the hardware one only where available.
bool hardwareAvailable();
uint32_t updateTable(uint32_t state, const void* data, size_t size);
uint32_t updateHardware(uint32_t state, const void* data, size_t size);

} // namespace crc32c
