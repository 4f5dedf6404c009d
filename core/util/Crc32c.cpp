#include "core/util/Crc32c.h"

#include <cpuid.h>
#include <nmmintrin.h>

#include <cstring>

namespace crc32c {
namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;

// table[k][b]: the state after byte b followed by k zero bytes, from a zero state.
struct Tables {
    uint32_t t[8][256];
    Tables() {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t c = b;
            for (int i = 0; i < 8; ++i)
                c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
            t[0][b] = c;
        }
        for (uint32_t b = 0; b < 256; ++b)
            for (int k = 1; k < 8; ++k)
                t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

// Products modulo the polynomial, in its reflected form (bit 31 is x^0): what a state becomes
// when n zero bytes follow is the state times x^(8n). The hardware path uses it to join the
// checksums of three lanes computed side by side.
uint32_t multiply(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 * 2^k) modulo the polynomial, for k below 64.
struct Powers {
    uint32_t p[64];
    Powers() {
        p[0] = 1u << 23; // x^8
        for (int k = 1; k < 64; ++k)
            p[k] = multiply(p[k - 1], p[k - 1]);
    }
};

// x^(8 * bytes) modulo the polynomial.
uint32_t zeroBytesOperator(uint64_t bytes) {
    static const Powers powers;
    uint32_t result = 1u << 31; // x^0
    for (int k = 0; bytes != 0; bytes >>= 1, ++k)
        if (bytes & 1)
            result = multiply(result, powers.p[k]);
    return result;
}

bool detectHardware() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & bit_SSE4_2) != 0;
}

// Each lane of the hardware path: long enough that joining the lanes costs nothing, short enough
// to stay in the first-level cache while the three run side by side.
constexpr size_t kLane = 8192;

__attribute__((target("sse4.2"))) uint32_t hardwareBytes(uint32_t state, const uint8_t* p, size_t size) {
    for (; size != 0; --size)
        state = _mm_crc32_u8(state, *p++);
    return state;
}

__attribute__((target("sse4.2"))) uint32_t hardwareWords(uint32_t state, const uint8_t* p, size_t words) {
    for (; words != 0; --words, p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        state = _mm_crc32_u32(state, w);
    }
    return state;
}

} // namespace

uint32_t updateTable(uint32_t state, const void* data, size_t size) {
    const Tables& tb = tables();
    const auto& t = tb.t;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; size != 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; --size)
        state = (state >> 8) ^ t[0][(state ^ *p++) & 0xFF];
    for (; size >= 8; size -= 8, p += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= state;
        state = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
                t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; size != 0; --size)
        state = (state >> 8) ^ t[0][(state ^ *p++) & 0xFF];
    return state;
}

// One crc32 instruction waits for the one before it on the same state: three states computed
// over three neighbouring lanes keep the unit busy, and are then joined (the first two moved
// past the lanes that follow them) into the state of the whole block.
__attribute__((target("sse4.2"))) uint32_t updateHardware(uint32_t state, const void* data, size_t size) {
    static const uint32_t shiftOne = zeroBytesOperator(kLane);
    static const uint32_t shiftTwo = zeroBytesOperator(2 * kLane);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const size_t head = (4 - (reinterpret_cast<uintptr_t>(p) & 3)) & 3;
    if (head > size)
        return hardwareBytes(state, p, size);
    state = hardwareBytes(state, p, head);
    p += head;
    size -= head;
    for (; size >= 3 * kLane; size -= 3 * kLane, p += 3 * kLane) {
        uint32_t a = state, b = 0, c = 0;
        const uint8_t* pa = p;
        const uint8_t* pb = p + kLane;
        const uint8_t* pc = p + 2 * kLane;
        for (size_t i = 0; i < kLane; i += 8) {
            uint32_t wa0, wb0, wc0, wa1, wb1, wc1;
            std::memcpy(&wa0, pa + i, 4);
            std::memcpy(&wb0, pb + i, 4);
            std::memcpy(&wc0, pc + i, 4);
            std::memcpy(&wa1, pa + i + 4, 4);
            std::memcpy(&wb1, pb + i + 4, 4);
            std::memcpy(&wc1, pc + i + 4, 4);
            a = _mm_crc32_u32(a, wa0);
            b = _mm_crc32_u32(b, wb0);
            c = _mm_crc32_u32(c, wc0);
            a = _mm_crc32_u32(a, wa1);
            b = _mm_crc32_u32(b, wb1);
            c = _mm_crc32_u32(c, wc1);
        }
        state = multiply(a, shiftTwo) ^ multiply(b, shiftOne) ^ c;
    }
    state = hardwareWords(state, p, size / 4);
    return hardwareBytes(state, p + (size & ~size_t(3)), size & 3);
}

bool hardwareAvailable() {
    static const bool available = detectHardware();
    return available;
}

uint32_t update(uint32_t state, const void* data, size_t size) {
    return hardwareAvailable() ? updateHardware(state, data, size) : updateTable(state, data, size);
}

uint32_t shift(uint32_t state, uint64_t zeroBytes) {
    return state == 0 ? 0 : multiply(state, zeroBytesOperator(zeroBytes));
}

uint32_t compute(const void* data, size_t size) { return finish(update(kStart, data, size)); }

} // namespace crc32c
