// Red-blue swap of 24-bit pixel rows (RGB <-> BGR), the one conversion every
// colour page read and write goes through; vectorised where the CPU allows.
#pragma once

#include <cstddef>
#include <cstdint>

// Swaps the first and third byte of each 3-byte pixel from src into dst.
// dst may equal src (in place); otherwise the ranges must not overlap.
void KitSwapRedBlue(uint8_t* dst, const uint8_t* src, size_t pixels);
