#include "core/util/Crc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Bit by bit, straight from the definition: the reference both fast paths must agree with.
uint32_t bitwise(const uint8_t* p, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> fixedPattern() {
    std::vector<uint8_t> bytes(1u << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

TEST(Crc32cTest, KnownValuesOnEveryPath) {
    const std::vector<uint8_t> pattern = fixedPattern();
    const struct {
        const char* what;
        const uint8_t* data;
        size_t size;
        uint32_t expected;
    } cases[] = {
        {"123456789", reinterpret_cast<const uint8_t*>("123456789"), 9, 0xE3069283u},
        {"empty", reinterpret_cast<const uint8_t*>(""), 0, 0x00000000u},
        // (i * 7 + (i >> 8)) & 0xFF for i below 1 MiB; the value from an outside implementation.
        {"1 MiB pattern", pattern.data(), pattern.size(), 0xD51D8B6Bu},
    };
    if (!crc32c::hardwareAvailable())
        std::printf("NOTE: this processor has no SSE4.2: only the table path is tried\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bitwise(c.data, c.size), c.expected);
        EXPECT_EQ(crc32c::compute(c.data, c.size), c.expected);
        EXPECT_EQ(crc32c::finish(crc32c::updateTable(crc32c::kStart, c.data, c.size)), c.expected);
        if (crc32c::hardwareAvailable()) {
            EXPECT_EQ(crc32c::finish(crc32c::updateHardware(crc32c::kStart, c.data, c.size)), c.expected);
        }
    }
}

// Random buffers of sizes around the hardware path's lanes and blocks, at every alignment, fed in
// one piece and in two: the table path, the hardware path and the bitwise reference agree.
TEST(Crc32cTest, TableAndHardwarePathsAgreeOnRandomBuffers) {
    std::mt19937 random(20261212);
    std::vector<uint8_t> buffer(200000 + 8);
    for (uint8_t& b : buffer)
        b = static_cast<uint8_t>(random());
    const size_t sizes[] = {0, 1, 3, 4, 7, 8, 9, 31, 4095, 8192, 24575, 24576, 24577, 49152 + 13, 100003, 200000};
    for (size_t size : sizes) {
        for (size_t offset = 0; offset < 8; ++offset) {
            SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset);
            const uint8_t* p = buffer.data() + offset;
            const uint32_t expected = bitwise(p, size);
            EXPECT_EQ(crc32c::finish(crc32c::updateTable(crc32c::kStart, p, size)), expected);
            const size_t half = size / 3;
            EXPECT_EQ(crc32c::finish(crc32c::update(crc32c::update(crc32c::kStart, p, half), p + half, size - half)),
                      expected);
            if (crc32c::hardwareAvailable()) {
                EXPECT_EQ(crc32c::finish(crc32c::updateHardware(crc32c::kStart, p, size)), expected);
                const uint32_t split = crc32c::updateHardware(crc32c::kStart, p, half);
                EXPECT_EQ(crc32c::finish(crc32c::updateHardware(split, p + half, size - half)), expected);
            }
        }
    }
}

} // namespace
