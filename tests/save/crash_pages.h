// The document of the crash test: page 1 is one of two known contents, the
// other pages never change. Shared by the save loop and the test that kills it.
#pragma once

#include "test_support.h"

#include <cstdint>

inline constexpr int CRASH_PAGE_COUNT = 4;
inline constexpr int CRASH_PAGE_WIDTH = 1000, CRASH_PAGE_HEIGHT = 1400;  // pixels, 24 bits, 300 dpi

// Content which (0 or 1) of page 1.
inline KitBitmapPtr CrashFirstPage(int which) {
    return MakePatternPage(CRASH_PAGE_WIDTH, CRASH_PAGE_HEIGHT, 24, 300, uint32_t(1 + which));
}

// Page index (1 to CRASH_PAGE_COUNT - 1), which never changes.
inline KitBitmapPtr CrashOtherPage(int index) {
    return MakePatternPage(CRASH_PAGE_WIDTH, CRASH_PAGE_HEIGHT, 24, 300, uint32_t(100 + index));
}
