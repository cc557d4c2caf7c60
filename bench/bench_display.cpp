// Display rebuild figures: rendering a 300 dpi A4 page to its fit-page size in
// a 1600 x 1200 view (about 820 x 1160 screen pixels), as the view's display
// cache does, against Leptonica's own scaling of the same page to that size.
#include "figure.h"

#include "kit_display.h"
#include "kit_pix.h"

#include <leptonica/allheaders.h>

namespace {

constexpr int kFitWidth = 820, kFitHeight = 1160;

KitBitmap Page(int bpp) {
    KitBitmap b;
    KitAllocBitmap(b, 2480, 3508, bpp, false);
    b.xResolution = b.yResolution = 300;
    if (bpp == 1) b.palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    for (int y = 0; y < b.height; ++y)
        for (size_t x = 0; x < b.bytesPerRow; ++x)
            b.Row(y)[x] = bpp == 1 ? uint8_t((y / 40) % 2 ? 0x0F : 0x00) : uint8_t(x * 13 + size_t(y) * 7);
    return b;
}

double RebuildRatio(int bpp) {
    const KitBitmap page = Page(bpp);
    KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, KIT_DISPLAY_SMOOTH_BITONAL);
    wxImage image;
    KitPixPtr pix = KitToPix(page, KitPixForm::Natural);
    // Taken in turn over several seconds: Leptonica's scaling is among the work
    // a shared core slows.
    return BestRatio(161, [&] {
        // Leptonica's own display reductions: grey scaling of a bilevel page
        // (as the view smooths it), area mapping of a colour page.
        PIX* scaled = bpp == 1 ? pixScaleToGray(pix.get(), float(kFitWidth) / float(page.width))
                               : pixScaleToSize(pix.get(), kFitWidth, kFitHeight);
        pixDestroy(&scaled);
    }, [&] { KitRenderScaled(page, kFitWidth, kFitHeight, image); });
}

}  // namespace

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"display_rebuild_24_vs_leptonica"}), [] {
    return std::vector<double>{RebuildRatio(24)};
});

ORVEL_FIGURES_IN_PASSES(std::vector<std::string>({"display_rebuild_1_vs_leptonica"}), [] {
    return std::vector<double>{RebuildRatio(1)};
});
