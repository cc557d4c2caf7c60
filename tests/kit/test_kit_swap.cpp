// Red-blue swap: every length around the vector step, in place and copying.
#include "kit_swap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KitSwap, MatchesAPlainSwapForEveryLength) {
    for (size_t pixels : {size_t(0), size_t(1), size_t(4), size_t(5), size_t(6), size_t(10), size_t(11), size_t(12),
                          size_t(15), size_t(16), size_t(17), size_t(31), size_t(2480)}) {
        SCOPED_TRACE(pixels);
        std::vector<uint8_t> src(pixels * 3 + 1);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 + 11);
        std::vector<uint8_t> want = src;
        for (size_t p = 0; p < pixels; ++p) std::swap(want[3 * p], want[3 * p + 2]);

        std::vector<uint8_t> copy(src.size(), 0xEE);
        copy.back() = src.back();
        KitSwapRedBlue(copy.data(), src.data(), pixels);
        EXPECT_EQ(copy, want);  // the byte after the last pixel is never touched

        std::vector<uint8_t> inPlace = src;
        KitSwapRedBlue(inPlace.data(), inPlace.data(), pixels);
        EXPECT_EQ(inPlace, want);
    }
}
