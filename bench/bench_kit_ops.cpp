// Imaging-kit operation figures: a quarter turn of a 24-bit A4 page at
// 300 dpi against copying the same bytes, and fitting 24-bit and 1-bit A4
// pages into a 1000 x 1400 display image.
#include "figure.h"

#include "kit_bitmap.h"
#include "kit_display.h"
#include "kit_geometry.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kA4Width = 2480, kA4Height = 3508;  // pixels at 300 dpi

// An A4 page with varied content so that no path can shortcut flat areas.
KitBitmap MakeA4(int bitsPerPixel) {
    KitBitmap page;
    if (KitAllocBitmap(page, kA4Width, kA4Height, bitsPerPixel) != KIT_SUCCESS) return page;
    page.xResolution = page.yResolution = 300;
    uint32_t x = 12345;
    for (size_t i = 0; i < page.pixels.size(); ++i) {
        x = x * 1103515245u + 12345u;
        page.pixels.data()[i] = uint8_t(x >> 16);
    }
    return page;
}

const std::vector<std::string> kFigures = {"rotate90_vs_memcpy", "display_fit_24_ms", "display_fit_1_ms"};

// The page's size fitted into the 1000 x 1400 display box, proportions kept.
void FitInBox(const KitBitmap& page, int32_t& width, int32_t& height) {
    const double scale = std::min(1000.0 / page.width, 1400.0 / page.height);
    width = int32_t(page.width * scale);
    height = int32_t(page.height * scale);
}

std::vector<double> MeasureKitOps() {
    KitBitmap colour = MakeA4(24);
    KitBitmap bilevel = MakeA4(1);
    if (!colour.IsAllocated() || !bilevel.IsAllocated()) return std::vector<double>{};
    const size_t bytes = colour.pixels.size();
    std::vector<uint8_t> from(colour.pixels.data(), colour.pixels.data() + bytes), to(bytes, 0);
    bool ok = true;
    // The turn and the copy taken in turn over several seconds: the turn's
    // threads meet cores that others share.
    const double turnVsCopy = BestRatio(161, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    }, [&] { ok = ok && KitRotate(colour, 9000, KIT_ROTATE_RESIZE, KitRgbQuad{}) == KIT_SUCCESS; });
    wxImage image;
    int32_t w = 0, h = 0;
    FitInBox(colour, w, h);
    const double fit24 = BestOf(TimesMs(401, [&] { ok = ok && KitRenderScaled(colour, w, h, image) == KIT_SUCCESS; }));
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    FitInBox(bilevel, w, h);
    const double fit1 = BestOf(TimesMs(401, [&] { ok = ok && KitRenderScaled(bilevel, w, h, image) == KIT_SUCCESS; }));
    if (!ok) return std::vector<double>{};
    return std::vector<double>{turnVsCopy, fit24, fit1};
}

}  // namespace

ORVEL_FIGURES_IN_PASSES(kFigures, MeasureKitOps);
