// Photo enhancement library: images held by integer handles between MfInit
// and MfDeinit, processed as 8-bit red-green-blue samples with lookup
// tables. Automatic enhancement stretches levels per channel (partly, so a
// wanted colour mood survives), adds a mild S-curve and a little saturation;
// the preset scenes are tuned variations of the same steps.
#include "mflib_photoenhance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Calls on an existing image go through WithImage, which locks the shared library state, checks
// the init count and the handle, and hands over the stored image. Enhancements overwrite its
// samples step by step, each step starting from the rounded bytes the previous one left, so their
// order matters and repeated calls build on each other. Each run is also noted in a count and a
// text that MfGetImageInfo reports. A caller initialises, creates, enhances, reads the bits back
// and deletes; the last MfDeinit drops whatever images are left.
constexpr int64_t MAX_IMAGE_BYTES = int64_t(2) << 30;
constexpr int32_t MAX_SIDE = 65535;
constexpr int32_t MAX_SCENES_PER_CALL = 8;
constexpr size_t DESCRIPTION_BYTES = 2048;
constexpr int32_t COLOUR_MODEL_RGB = 5;

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    double xDpi = 0.0;
    double yDpi = 0.0;
    std::vector<uint8_t> rgb;  // width * height * 3, top row first
    // Counts automatic runs as well as preset scenes.
    int32_t scenesApplied = 0;
    std::string description;
};

// The lock guards all the other fields, and an Image may be touched only while it is held.
struct Library {
    std::mutex lock;
    int initCount = 0;
    int32_t nextHandle = 1;
    std::map<int32_t, Image> images;
};

Library& Lib() {
    static Library lib;
    return lib;
}

using Lut = std::array<uint8_t, 256>;

// Clipping comes before the conversion because 256 stored in a byte would wrap to 0. Halves round
// up, so 127.5 becomes 128.
uint8_t Clamp(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// The weights sum to 1, so a grey pixel's luminance equals its sample value and the result stays
// within 0 to 255.
double Luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// Value below which `fraction` of the channel's samples lie.
int Percentile(const std::array<uint64_t, 256>& hist, uint64_t total, double fraction) {
    const uint64_t target = uint64_t(double(total) * fraction);
    uint64_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += hist[size_t(v)];
        // The strict comparison skips empty bins when target is 0. With 1000 samples and fraction
        // 0.005 the target is 5, so the value of the sixth darkest sample is returned.
        if (seen > target) return v;
    }
    return 255;
}

// Levels: each channel's 0.5 % and 99.5 % points move towards black and
// white; balance 0 stretches all channels alike, 1 fully per channel (which
// also neutralises a colour cast).
void StretchLevels(Image& im, double balance) {
    std::array<std::array<uint64_t, 256>, 3> hist{};
    const size_t n = size_t(im.width) * size_t(im.height);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) ++hist[size_t(c)][im.rgb[i * 3 + size_t(c)]];
    int lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
        lo[c] = Percentile(hist[size_t(c)], n, 0.005);
        hi[c] = Percentile(hist[size_t(c)], n, 0.995);
    }
    const double commonLo = std::min({lo[0], lo[1], lo[2]});
    const double commonHi = std::max({hi[0], hi[1], hi[2]});
    std::array<Lut, 3> luts;
    for (int c = 0; c < 3; ++c) {
        // With darkest points 10, 20 and 30 and balance 0.7, the third channel starts at 10 + 0.7
        // * 20 = 24. For a balance within 0 to 1, l never exceeds h.
        const double l = commonLo + balance * (lo[c] - commonLo);
        const double h = commonHi + balance * (hi[c] - commonHi);
        // A range narrower than 32 keeps its values, which avoids a division by zero on a flat
        // channel and extreme gain on a nearly flat one. Otherwise, with l = 24 and h = 224, 124
        // maps to 127.5 and is stored as 128.
        for (int v = 0; v < 256; ++v)
            luts[size_t(c)][size_t(v)] = h - l < 32.0 ? uint8_t(v) : Clamp((v - l) * 255.0 / (h - l));
    }
    for (size_t i = 0; i < n * 3; ++i) im.rgb[i] = luts[i % 3][im.rgb[i]];
}

// Grey world: scales each channel so that the three means meet.
void GreyWorld(Image& im) {
    const size_t n = size_t(im.width) * size_t(im.height);
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += im.rgb[i * 3 + size_t(c)];
    // Sums stand in for means, as all three channels have the same number of samples.
    const double grey = (sum[0] + sum[1] + sum[2]) / 3.0;
    std::array<Lut, 3> luts;
    for (int c = 0; c < 3; ++c) {
        // Means of 100, 120 and 140 give gains of 1.2, 1.0 and about 0.86. The limits leave a very
        // strong cast partly in place, and an all-zero channel keeps gain 1 instead of dividing by
        // zero.
        const double gain = sum[c] > 0 ? std::clamp(grey / sum[c], 0.5, 2.0) : 1.0;
        for (int v = 0; v < 256; ++v) luts[size_t(c)][size_t(v)] = Clamp(v * gain);
    }
    for (size_t i = 0; i < n * 3; ++i) im.rgb[i] = luts[i % 3][im.rgb[i]];
}

// S-curve: slope 1 + amount at mid grey, 1 - amount at the ends (monotone).
void Contrast(Image& im, double amount) {
    Lut lut;
    for (int v = 0; v < 256; ++v) {
        const double x = v / 255.0;
        // The curve is symmetric about 127.5: with amount 0.25, 64 drops to 54 and 191 rises to
        // 201, while 0 and 255 stay put. An amount above 1 would make it fall near the ends.
        lut[size_t(v)] = Clamp(255.0 * (x - amount * std::sin(2.0 * M_PI * x) / (2.0 * M_PI)));
    }
    for (uint8_t& s : im.rgb) s = lut[s];
}

// Tone curve on luminance, colours scaled with it: lift > 0 opens shadows
// (exponent 1 - lift), weighted by (1 - x) so highlights keep their detail.
void LiftShadows(Image& im, double lift) {
    std::array<double, 256> gain;
    for (int v = 0; v < 256; ++v) {
        // Starting at 1 keeps the division by x below valid; a black pixel stays black whatever
        // its gain.
        const double x = std::max(v, 1) / 255.0;
        // With lift 0.45, luminance 64 gets a gain of about 1.65 and lands near 105, while 255
        // gets exactly 1.
        const double t = x + (1.0 - x) * (std::pow(x, 1.0 - lift) - x);
        gain[size_t(v)] = t / x;
    }
    const size_t n = size_t(im.width) * size_t(im.height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &im.rgb[i * 3];
        // One gain for all three samples keeps their ratios, and so the hue, until a sample clips
        // at 255.
        const double g = gain[size_t(Clamp(Luma(p)))];
        for (int c = 0; c < 3; ++c) p[c] = Clamp(p[c] * g);
    }
}

// Saturation around each pixel's luminance; factor 1 neutral. greenBlueBoost
// adds extra saturation to pixels whose green or blue dominates (foliage, sky).
void Saturate(Image& im, double factor, double greenBlueBoost) {
    const size_t n = size_t(im.width) * size_t(im.height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &im.rgb[i * 3];
        const double y = Luma(p);
        // Luminance and factor are both taken before the loop below overwrites the samples they
        // depend on. A pixel whose red ties with the larger of the others gets no boost.
        const double f = factor + (p[0] < std::max(p[1], p[2]) ? greenBlueBoost : 0.0);
        // With luminance 100 and factor 1.3, a sample of 140 moves to 152 and one of 80 to 74.
        for (int c = 0; c < 3; ++c) p[c] = Clamp(y + (p[c] - y) * f);
    }
}

void ChannelGains(Image& im, double red, double green, double blue) {
    const double gains[3] = {red, green, blue};
    std::array<Lut, 3> luts;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) luts[size_t(c)][size_t(v)] = Clamp(v * gains[c]);
    for (size_t i = 0; i < im.rgb.size(); ++i) im.rgb[i] = luts[i % 3][im.rgb[i]];
}

// Blends a 3 x 3 box blur into the image; weight 1 is the full blur. With
// darkOnly the blend fades out towards the highlights (noise lives in shadows).
void Soften(Image& im, double weight, bool darkOnly) {
    const int32_t w = im.width, h = im.height;
    // Neighbours are read from this copy, because im.rgb already holds blended samples above and
    // to the left.
    std::vector<uint8_t> src = im.rgb;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &im.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // With darkOnly and weight 0.6, luminance 51 gives 0.6 * 0.8 = 0.48 and white gives 0.
            const double k = darkOnly ? weight * (1.0 - Luma(p) / 255.0) : weight;
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t yy = y + dy, xx = x + dx;
                        // Neighbours outside the picture are left out of the average: a corner
                        // uses 4 samples and an edge 6, in images at least 2 pixels each way. The
                        // centre always counts, so count is never 0.
                        if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
                        sum += src[(size_t(yy) * size_t(w) + size_t(xx)) * 3 + size_t(c)];
                        ++count;
                    }
                p[c] = Clamp(p[c] * (1.0 - k) + k * double(sum) / count);
            }
        }
    }
}

// The levels are stretched first because the S-curve turns around a fixed mid grey and works best
// on a picture that fills the range.
void AutoEnhance(Image& im) {
    StretchLevels(im, 0.7);
    Contrast(im, 0.15);
    Saturate(im, 1.15, 0.0);
}

// Name of a preset scene, null for a scene number the library does not know.
const char* SceneName(int32_t scene) {
    switch (scene) {
        case MF_SCENE_LANDSCAPE: return "landscape";
        case MF_SCENE_INDOOR: return "indoor";
        case MF_SCENE_NIGHT: return "night";
        case MF_SCENE_BACKLIT: return "backlit";
        case MF_SCENE_PORTRAIT: return "portrait";
        default: return nullptr;
    }
}

// One preset scene, known to SceneName.
void ApplyScene(Image& im, int32_t scene) {
    switch (scene) {
        case MF_SCENE_LANDSCAPE:
            StretchLevels(im, 0.5);
            Contrast(im, 0.25);
            Saturate(im, 1.30, 0.15);
            break;
        case MF_SCENE_INDOOR:
            GreyWorld(im);
            StretchLevels(im, 1.0);
            Contrast(im, 0.10);
            break;
        case MF_SCENE_NIGHT:
            LiftShadows(im, 0.45);
            // Softening follows the lift, which magnifies shadow noise, and precedes the stretch,
            // which could magnify it again. Its weights come from the lifted luminance.
            Soften(im, 0.6, true);
            StretchLevels(im, 0.7);
            break;
        case MF_SCENE_BACKLIT:
            LiftShadows(im, 0.35);
            StretchLevels(im, 0.5);
            Saturate(im, 1.10, 0.0);
            break;
        case MF_SCENE_PORTRAIT:
            StretchLevels(im, 0.6);
            // Warms the picture after the stretch; applied before it, the per-channel part of the
            // stretch would take back much of the shift.
            ChannelGains(im, 1.04, 1.0, 0.96);
            Contrast(im, 0.05);
            Soften(im, 0.3, false);
            break;
        default: break;
    }
}

void Describe(Image& im, const char* what) {
    ++im.scenesApplied;
    if (!im.description.empty()) im.description += ", ";
    im.description += what;
    // Leaves at most 2047 characters, so the text and its terminator fit in DESCRIPTION_BYTES. The
    // cut may fall inside a name, and scenesApplied goes on counting.
    if (im.description.size() >= DESCRIPTION_BYTES) im.description.resize(DESCRIPTION_BYTES - 1);
}

// Runs fn(Image&) on the image of handle under the library lock, with the
// misuse checks every image call shares.
template <typename Fn>
int32_t WithImage(int32_t handle, Fn fn) {
    // No exception may leave through the C interface, so each one becomes a return code here.
    try {
        Library& lib = Lib();
        std::lock_guard<std::mutex> guard(lib.lock);
        if (lib.initCount == 0) return MF_PHOTO_NOT_INITIALISED;
        auto it = lib.images.find(handle);
        if (it == lib.images.end()) return MF_PHOTO_BAD_HANDLE;
        // fn runs with the lock held and the mutex is not recursive, so fn must not call another
        // exported function. Its own argument checks come after the handle check, which therefore
        // decides the code when both are wrong.
        return fn(it->second);
    } catch (const std::bad_alloc&) {
        return MF_PHOTO_NO_MEMORY;
    } catch (...) {
        return MF_PHOTO_BAD_ARGUMENT;
    }
}

}  // namespace

extern "C" int32_t MfInit(void) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    // Calls nest: each MfInit needs its own MfDeinit before the images are released.
    ++lib.initCount;
    return MF_PHOTO_OK;
}

extern "C" int32_t MfDeinit(void) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (lib.initCount == 0) return MF_PHOTO_NOT_INITIALISED;
    // nextHandle is not reset, so a handle from before the release does not match an image created
    // after a new MfInit.
    if (--lib.initCount == 0) lib.images.clear();
    return MF_PHOTO_OK;
}

extern "C" int32_t MfCreateImage(int32_t width, int32_t height, int32_t samplesPerPixel,
                                 int32_t bitsPerSample, int32_t rowBytes, double xDpi, double yDpi,
                                 int32_t rowOrder, int32_t colourModel, int32_t flags,
                                 const uint8_t* rows, int32_t* handle) {
    try {
        Library& lib = Lib();
        std::lock_guard<std::mutex> guard(lib.lock);
        if (lib.initCount == 0) return MF_PHOTO_NOT_INITIALISED;
        // The comparisons written as !(dpi >= 0.0) also reject NaN, while 0 is accepted. Sizes are
        // multiplied in 64 bits, since 65535 rows of 196605 bytes overflow 32.
        if (!rows || !handle || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
            samplesPerPixel != 3 || bitsPerSample != 8 || int64_t(rowBytes) < int64_t(width) * 3 ||
            rowOrder != 0 || colourModel != COLOUR_MODEL_RGB || flags != 0 || !(xDpi >= 0.0) ||
            !(yDpi >= 0.0) || int64_t(rowBytes) * height > MAX_IMAGE_BYTES)
            return MF_PHOTO_BAD_ARGUMENT;
        Image im;
        im.width = width;
        im.height = height;
        im.xDpi = xDpi;
        im.yDpi = yDpi;
        const size_t packed = size_t(width) * 3;
        im.rgb.resize(packed * size_t(height));
        // Row padding is dropped: at width 5 with rowBytes 16, 15 bytes are kept per row. Padding
        // after the last row is not read.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&im.rgb[size_t(y) * packed], rows + size_t(y) * size_t(rowBytes), packed);
        const int32_t id = lib.nextHandle++;
        lib.images.emplace(id, std::move(im));
        *handle = id;
        return MF_PHOTO_OK;
    } catch (const std::bad_alloc&) {
        return MF_PHOTO_NO_MEMORY;
    }
}

extern "C" int32_t MfEnhance(int32_t handle, int32_t mode, int32_t reserved) {
    return WithImage(handle, [&](Image& im) -> int32_t {
        if (mode != 0 || reserved != 0) return MF_PHOTO_BAD_ARGUMENT;
        AutoEnhance(im);
        Describe(im, "automatic");
        return MF_PHOTO_OK;
    });
}

extern "C" int32_t MfEnhancePresetScene(int32_t handle, const int32_t* scenes, int32_t count,
                                        int32_t reserved1, int32_t reserved2) {
    return WithImage(handle, [&](Image& im) -> int32_t {
        if (!scenes || count < 1 || count > MAX_SCENES_PER_CALL || reserved1 != 0 || reserved2 != 0)
            return MF_PHOTO_BAD_ARGUMENT;
        // The whole list is checked before the first scene runs, so an unknown number leaves the
        // image untouched. Repeated scenes are allowed and apply again.
        for (int32_t i = 0; i < count; ++i)
            if (!SceneName(scenes[i])) return MF_PHOTO_BAD_ARGUMENT;
        for (int32_t i = 0; i < count; ++i) {
            ApplyScene(im, scenes[i]);
            Describe(im, SceneName(scenes[i]));
        }
        return MF_PHOTO_OK;
    });
}

extern "C" int32_t MfGetImageInfo(int32_t handle, int32_t* width, int32_t* height,
                                  int32_t* bytesPerPixel, int32_t* bitsPerSample, int32_t* rowBytes,
                                  double* xDpi, double* yDpi, int32_t* colourModel,
                                  int32_t* scenesApplied, char* description) {
    return WithImage(handle, [&](Image& im) -> int32_t {
        // Every output pointer is required, and nothing is written when one is null.
        if (!width || !height || !bytesPerPixel || !bitsPerSample || !rowBytes || !xDpi || !yDpi ||
            !colourModel || !scenesApplied || !description)
            return MF_PHOTO_BAD_ARGUMENT;
        *width = im.width;
        *height = im.height;
        *bytesPerPixel = 3;
        *bitsPerSample = 8;
        *rowBytes = im.width * 3;
        *xDpi = im.xDpi;
        *yDpi = im.yDpi;
        *colourModel = COLOUR_MODEL_RGB;
        *scenesApplied = im.scenesApplied;
        // No buffer size is passed, so the caller must provide room for DESCRIPTION_BYTES, the
        // longest text plus its terminator.
        std::memcpy(description, im.description.c_str(), im.description.size() + 1);
        return MF_PHOTO_OK;
    });
}

extern "C" int32_t MfGetImageBits(int32_t handle, uint8_t* buffer) {
    return WithImage(handle, [&](Image& im) -> int32_t {
        if (!buffer) return MF_PHOTO_BAD_ARGUMENT;
        // The buffer needs width * height * 3 bytes; rows are packed without padding, matching the
        // rowBytes of MfGetImageInfo.
        std::memcpy(buffer, im.rgb.data(), im.rgb.size());
        return MF_PHOTO_OK;
    });
}

extern "C" int32_t MfDeleteImage(int32_t handle) {
    // WithImage holds the library lock and has checked that the handle exists.
    return WithImage(handle, [&](Image&) -> int32_t {
        // This destroys the image that WithImage's reference points to, so nothing may use it
        // afterwards.
        Lib().images.erase(handle);
        return MF_PHOTO_OK;
    });
}
