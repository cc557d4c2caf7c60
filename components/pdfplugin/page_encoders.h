// Encoders of the PDF plug-in: CCITT G4 through libtiff in memory, Flate
// through zlib. Each returns false when the encoder
// fails or memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// rows: packed 1-bit rows, 0 white, most significant bit first, rowBytes each.
bool EncodeG4(const uint8_t* rows, int32_t width, int32_t height, size_t rowBytes, std::vector<uint8_t>& out);

bool EncodeFlate(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
