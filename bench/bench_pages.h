// Synthetic 300 dpi A4 pages (2480 x 3508) shared by the benchmarks.
#pragma once

#include "kit_bitmap.h"

#include <cstdint>
#include <string>

inline constexpr int BENCH_A4_WIDTH = 2480, BENCH_A4_HEIGHT = 3508;

// A 24-bit colour page with smooth gradients.
KitBitmapPtr BenchColourPage(uint32_t seed);
// A bilevel page of text-like lines: word-sized black bars on white.
KitBitmapPtr BenchTextPage(uint32_t seed);

// A document of pages copies of page in the benchmark's folder, written
// afresh (an earlier pass of the runner may have written it), before the
// clock that matters; its path.
std::string BenchDocument(const std::string& name, int pages, const KitBitmap& page, int format);
