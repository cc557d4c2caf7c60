// Photo enhancement library: the call sequence and its misuse codes, and
// what the automatic enhancement and each preset scene do to a photograph.
#include "mf_photoenhance.h"
#include "mflib_photoenhance.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// These tests run synthetic photographs through the enhancement library at two levels. The first
// three build a page, enhance it in place with MfEnhancePhotoPage, where 0 is automatic and 1 to 5
// are scenes, and compare measured statistics or pixels rather than stored reference images. The
// last two drive the handle-based calls directly: init, create, enhance, read back, delete,
// deinit. Library state is shared by the whole process, so a test that calls MfInit has to balance
// it with MfDeinit.
constexpr int W = 96, H = 64;

// A photograph: a smooth scene of sky, foliage and a face-like patch,
// squeezed into levels 60..190, with a colour cast (red x cast) and a
// brightness factor.
KitBitmapPtr Photo(double cast = 1.0, double brightness = 1.0) {
    auto page = std::make_unique<KitBitmap>();
    KitAllocBitmap(*page, W, H, 24, false);
    page->xResolution = page->yResolution = 200;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Each channel varies along its own path, red across, green in waves down the page and
            // blue fading downwards, so that the page holds a range of levels and saturations.
            double r = 0.3 + 0.4 * x / W, g = 0.5 + 0.3 * std::sin(y * 0.2), b = 0.8 - 0.5 * y / H;
            if (x > 60 && y > 30) r = 0.85, g = 0.6, b = 0.5;
            // An input of 0..1 maps to 60..190 before brightness: 0.5 gives 125, and with
            // brightness 0.45 it becomes 56. The clamp keeps the conversion to a byte in range
            // when brightness exceeds 1.
            auto level = [&](double v) { return uint8_t(std::clamp((60 + v * 130) * brightness, 0.0, 255.0)); };
            uint8_t* p = page->Row(y) + 3 * x;
            // Pixels are stored blue, green, red. The cast multiplies red and divides blue, so
            // 1.25 shifts their ratio by about 1.56; red is capped at 1.0 and so cannot pass level
            // 190 at normal brightness.
            p[2] = level(std::min(1.0, r * cast)), p[1] = level(g), p[0] = level(b / cast);
        }
    return page;
}

struct Stats {
    std::array<double, 3> mean{};  // red, green, blue
    // The extremes start reversed so that the first sample replaces both.
    int minLevel = 255, maxLevel = 0;
    double saturation = 0.0;       // mean of max - min over the channels
    double lumaMean = 0.0;
};

// Expects a non-empty 24-bit page. Every sample is divided by the pixel count as it is added, so
// the sums are already means when the loop ends.
Stats Measure(const KitBitmap& page) {
    Stats s;
    const double n = double(page.width) * page.height;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* p = page.Row(y) + 3 * x;
            const int rgb[3] = {p[2], p[1], p[0]};
            for (int c = 0; c < 3; ++c) {
                s.mean[size_t(c)] += rgb[c] / n;
                s.minLevel = std::min(s.minLevel, rgb[c]);
                s.maxLevel = std::max(s.maxLevel, rgb[c]);
            }
            s.saturation += (std::max({rgb[0], rgb[1], rgb[2]}) - std::min({rgb[0], rgb[1], rgb[2]})) / n;
            s.lumaMean += (0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]) / n;
        }
    return s;
}

TEST(PhotoEnhance, AutomaticEnhancementStretchesLevelsAndBalancesACast) {
    KitBitmapPtr page = Photo(1.25);
    const Stats before = Measure(*page);
    ASSERT_EQ(MfEnhancePhotoPage(*page, 0), 0);
    const Stats after = Measure(*page);
    // The input stays within 60..190, so levels below 15 and above 240 can only come from
    // stretching.
    EXPECT_LT(after.minLevel, 15);
    EXPECT_GT(after.maxLevel, 240);
    EXPECT_GT(after.saturation, before.saturation * 0.9);
    // A red to blue ratio of 1.0 counts as neutral, and the distance from it is compared so that
    // overshooting towards blue is penalised too.
    const double castBefore = before.mean[0] / before.mean[2], castAfter = after.mean[0] / after.mean[2];
    EXPECT_LT(std::fabs(castAfter - 1.0), std::fabs(castBefore - 1.0));
    EXPECT_EQ(page->xResolution, 200);
    EXPECT_EQ(page->width, W);
}

TEST(PhotoEnhance, FiveScenesGiveFiveDifferentPictures) {
    std::vector<KitBitmapPtr> results;
    for (int scene = 1; scene <= 5; ++scene) {
        // Enhancement overwrites its page, so each scene gets a fresh, identical photograph; any
        // difference between results then comes from the scene alone.
        results.push_back(Photo(1.1, 0.8));
        ASSERT_EQ(MfEnhancePhotoPage(*results.back(), scene), 0) << scene;
    }
    for (size_t a = 0; a < results.size(); ++a)
        for (size_t b = a + 1; b < results.size(); ++b)
            EXPECT_FALSE(SamePixels(*results[a], *results[b])) << a + 1 << " and " << b + 1;
}

// Each scene does what its name promises, compared with the automatic one.
TEST(PhotoEnhance, ScenesHaveTheirOwnCharacter) {
    // Uses EXPECT because a fatal ASSERT needs a function returning void, and this lambda returns
    // the statistics.
    auto run = [](int scene, double cast, double brightness) {
        KitBitmapPtr page = Photo(cast, brightness);
        EXPECT_EQ(MfEnhancePhotoPage(*page, scene), 0);
        return Measure(*page);
    };
    const Stats darkAuto = run(0, 1.0, 0.45);
    EXPECT_GT(run(4, 1.0, 0.45).lumaMean, darkAuto.lumaMean) << "night lifts a dark picture";
    EXPECT_GT(run(1, 1.0, 0.45).lumaMean, darkAuto.lumaMean) << "backlit opens shadows";
    const Stats plain = run(0, 1.0, 1.0);
    EXPECT_GT(run(3, 1.0, 1.0).saturation, plain.saturation) << "landscape is vivid";
    const Stats portrait = run(2, 1.0, 1.0);
    EXPECT_GT(portrait.mean[0] / portrait.mean[2], plain.mean[0] / plain.mean[2]) << "portrait is warm";
    const Stats warmAuto = run(0, 1.4, 1.0), indoor = run(5, 1.4, 1.0);
    EXPECT_LT(std::fabs(indoor.mean[0] / indoor.mean[2] - 1.0), std::fabs(warmAuto.mean[0] / warmAuto.mean[2] - 1.0))
        << "indoor removes a warm cast";
}

// Depends on the library being uninitialised on entry, so an unbalanced MfInit in an earlier test
// of the same process would break it. The create arguments are otherwise well formed: 2 pixels of
// 3 bytes make a 6-byte row.
TEST(PhotoEnhance, CallsBeforeInitAreRefused) {
    const uint8_t rgb[3 * 4] = {};
    int32_t handle = 0;
    EXPECT_NE(MfCreateImage(2, 2, 3, 8, 6, 300, 300, 0, 5, 0, rgb, &handle), 0);
    EXPECT_NE(MfEnhance(1, 0, 0), 0);
    EXPECT_NE(MfDeleteImage(1), 0);
    EXPECT_NE(MfDeinit(), 0);
}

TEST(PhotoEnhance, CallSequenceAndMisuseCodes) {
    ASSERT_EQ(MfInit(), 0);
    const uint8_t rgb[2 * 8 * 3] = {10, 20, 30, 200, 100, 50};
    int32_t handle = 0;
    // Layout arguments the library does not take.
    EXPECT_EQ(MfCreateImage(2, 2, 4, 8, 8, 300, 300, 0, 5, 0, rgb, &handle), MF_PHOTO_BAD_ARGUMENT);
    // Two pixels of 3 bytes need 6 bytes, so a 5-byte row is too short.
    EXPECT_EQ(MfCreateImage(2, 2, 3, 8, 5, 300, 300, 0, 5, 0, rgb, &handle), MF_PHOTO_BAD_ARGUMENT);
    EXPECT_EQ(MfCreateImage(2, 2, 3, 8, 6, 300, 300, 1, 5, 0, rgb, &handle), MF_PHOTO_BAD_ARGUMENT);
    EXPECT_EQ(MfCreateImage(0, 2, 3, 8, 6, 300, 300, 0, 5, 0, rgb, &handle), MF_PHOTO_BAD_ARGUMENT);
    EXPECT_EQ(MfCreateImage(2, 2, 3, 8, 8, 300, 300, 0, 5, 0, nullptr, &handle), MF_PHOTO_BAD_ARGUMENT);
    // Row padding of the caller is honoured: 8 bytes a row.
    ASSERT_EQ(MfCreateImage(2, 2, 3, 8, 8, 300.0, 150.0, 0, 5, 0, rgb, &handle), 0);
    int32_t w = 0, h = 0, bpp = 0, bits = 0, rowBytes = 0, model = 0, applied = 0;
    double xDpi = 0, yDpi = 0;
    char description[2048];
    ASSERT_EQ(MfGetImageInfo(handle, &w, &h, &bpp, &bits, &rowBytes, &xDpi, &yDpi, &model, &applied, description), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bpp, 3);
    // The caller's 8-byte rows are reported as 6: the padding is not kept.
    EXPECT_EQ(rowBytes, 6);
    EXPECT_DOUBLE_EQ(xDpi, 300.0);
    EXPECT_DOUBLE_EQ(yDpi, 150.0);
    EXPECT_EQ(applied, 0);
    // Two unpadded rows of 6 bytes fill this exactly; returning the 8-byte rows would need 16.
    uint8_t bits12[12];
    ASSERT_EQ(MfGetImageBits(handle, bits12), 0);
    EXPECT_EQ(bits12[3], 200);  // second pixel of the first row
    // Scene 1 is valid for MfEnhancePhotoPage but not here, so the two numberings are not
    // interchangeable.
    const int32_t unknown = 1;
    EXPECT_EQ(MfEnhancePresetScene(handle, &unknown, 1, 0, 0), MF_PHOTO_BAD_ARGUMENT);
    const int32_t night = MF_SCENE_NIGHT;
    EXPECT_EQ(MfEnhancePresetScene(handle, &night, 0, 0, 0), MF_PHOTO_BAD_ARGUMENT);
    EXPECT_EQ(MfEnhancePresetScene(handle, &night, 1, 0, 0), 0);
    EXPECT_EQ(MfEnhance(handle, 1, 0), MF_PHOTO_BAD_ARGUMENT);
    ASSERT_EQ(MfGetImageInfo(handle, &w, &h, &bpp, &bits, &rowBytes, &xDpi, &yDpi, &model, &applied, description), 0);
    // Three refused calls and one accepted one leave this at 1, so refusals are not recorded.
    EXPECT_EQ(applied, 1);
    EXPECT_STREQ(description, "night");
    EXPECT_EQ(MfEnhance(handle + 100, 0, 0), MF_PHOTO_BAD_HANDLE);
    EXPECT_EQ(MfDeleteImage(handle), 0);
    EXPECT_EQ(MfDeleteImage(handle), MF_PHOTO_BAD_HANDLE);
    // The last deinit frees images still held.
    int32_t kept = 0;
    ASSERT_EQ(MfCreateImage(2, 2, 3, 8, 8, 300.0, 150.0, 0, 5, 0, rgb, &kept), 0);
    EXPECT_EQ(MfDeinit(), 0);
    // Initialising again makes the next check about the stale handle itself, not about calling an
    // uninitialised library.
    ASSERT_EQ(MfInit(), 0);
    EXPECT_EQ(MfGetImageBits(kept, bits12), MF_PHOTO_BAD_HANDLE);
    EXPECT_EQ(MfDeinit(), 0);
}

}  // namespace
