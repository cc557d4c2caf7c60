// Little-endian 32-bit fields, the unit of every binary record and message the
// program exchanges (registry records, suite messages): appending and reading.
#pragma once

#include <cstdint>
#include <vector>

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline uint32_t ReadLe32(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline int32_t ReadLe32Signed(const void* at) { return int32_t(ReadLe32(at)); }
