// Photo enhancement wrapper: init, create from the page's rows (red, green,
// blue, unpadded), enhance, read back into a new 24-bit kit bitmap, delete,
// deinit. A failure before the read-back skips the delete, as the last
// MfDeinit frees every image the library still holds.
#include "mf_photoenhance.h"

#include "mf_record.h"
#include "mflib_photoenhance.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Library preset scene for each scene index 1..5.
constexpr int32_t PRESET_OF_SCENE[5] = {MF_SCENE_BACKLIT, MF_SCENE_PORTRAIT, MF_SCENE_LANDSCAPE,
                                        MF_SCENE_NIGHT, MF_SCENE_INDOOR};

double LibraryDpi(int32_t kitDpi) { return MfDpiFromPelsPerMetre(MfPelsPerMetreFromDpi(kitDpi)); }

// Page rows as the library takes them. False when memory runs out.
bool PackedRgb(const KitBitmap& page, std::vector<uint8_t>& rgb) {
    try {
        rgb.resize(size_t(page.width) * 3 * size_t(page.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* src = page.Row(y);
        uint8_t* dst = &rgb[size_t(y) * size_t(page.width) * 3];
        for (int32_t x = 0; x < page.width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

// Step 4: the treatment of the scene index.
int Treat(int32_t handle, int scene) {
    if (scene == 0) return MfEnhance(handle, 0, 0) == 0 ? 0 : MF_ERR_PHOTO_ENHANCE;
    if (scene < 1 || scene > 5) return MF_ERR_PHOTO;
    const int32_t preset = PRESET_OF_SCENE[scene - 1];
    return MfEnhancePresetScene(handle, &preset, 1, 0, 0) == 0 ? 0 : MF_ERR_PHOTO;
}

// Steps 5 and 6: the library's image into a new kit bitmap replacing page.
int TakeBack(int32_t handle, KitBitmap& page) {
    int32_t width = 0, height = 0, bytesPerPixel = 0, bitsPerSample = 0, rowBytes = 0;
    int32_t colourModel = 0, scenesApplied = 0;
    double xDpi = 0.0, yDpi = 0.0;
    char description[2048] = "";
    // The shape is checked before it sizes a buffer: a library answer that is
    // not a 24-bit image within the kit's limits is a failure.
    if (MfGetImageInfo(handle, &width, &height, &bytesPerPixel, &bitsPerSample, &rowBytes, &xDpi, &yDpi,
                       &colourModel, &scenesApplied, description) != 0 ||
        bytesPerPixel != 3 || KitCheckShape(width, height, 24) != KIT_SUCCESS)
        return MF_ERR_PHOTO;
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(size_t(width) * size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        return MF_ERR_PHOTO;
    }
    if (MfGetImageBits(handle, rgb.data()) != 0) return MF_ERR_PHOTO;
    KitBitmap fresh;
    if (KitAllocBitmap(fresh, width, height, 24, true) != KIT_SUCCESS) return MF_ERR_PHOTO;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = &rgb[size_t(y) * size_t(width) * 3];
        uint8_t* dst = fresh.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    fresh.xResolution = MfKitDpiFromPelsPerMetre(MfPelsPerMetreFromDpi(xDpi));
    fresh.yResolution = MfKitDpiFromPelsPerMetre(MfPelsPerMetreFromDpi(yDpi));
    page = std::move(fresh);
    return 0;
}

int RunInitialised(KitBitmap& page, int scene) {
    if (page.bitsPerPixel != 24 || !page.IsAllocated()) return MF_ERR_PHOTO_DEPTH;
    int32_t handle = 0;
    {
        std::vector<uint8_t> rgb;
        if (!PackedRgb(page, rgb)) return MF_ERR_PHOTO;
        if (MfCreateImage(page.width, page.height, 3, 8, page.width * 3, LibraryDpi(page.xResolution),
                          LibraryDpi(page.yResolution), 0, 5, 0, rgb.data(), &handle) != 0)
            return MF_ERR_PHOTO;
    }  // the pixel copy is freed right after the call
    const int treated = Treat(handle, scene);
    if (treated != 0) return treated;
    const int result = TakeBack(handle, page);
    MfDeleteImage(handle);
    return result;
}

}  // namespace

int MfEnhancePhotoPage(KitBitmap& page, int scene) {
    if (MfInit() != 0) return MF_ERR_PHOTO;
    const int result = RunInitialised(page, scene);
    MfDeinit();
    return result;
}
