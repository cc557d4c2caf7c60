// Real scanned pages for the deskew tests and figures: the scans kept in
// tests/data/scans turned by a table of skews, the deskew library run on each
// (and on pages without text lines), and a skew measurement of our own that
// shares nothing with the library's
// (ink against the local mean instead of a normalised background, every ink
// pixel projected along lines y - x tan(a) instead of sheared copies, sweeps
// of finer and finer steps instead of a halving search).
// Header-only so that bench/ can share it.
#pragma once

#include "kit_bitmap.h"
#include "kit_color.h"
#include "kit_file.h"
#include "kit_geometry.h"
#include "mf_deskew.h"
#include "synthetic_pages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace realscans {

enum class ScanForm {
    AsStored,  // the scan as the file holds it: bilevel, grey or colour
    Grey,      // a colour scan brought to 8-bit grey, as a grey scan of the page
};

struct ScanPage {
    const char* file;  // in tests/data/scans
    ScanForm form;
};

// Pages of text (with pictures, tables, rules and engravings among it).
inline constexpr ScanPage kTextPages[] = {
    {"pageseg3.tif", ScanForm::AsStored},         {"pageseg4.tif", ScanForm::AsStored},
    {"shearer.148.tif", ScanForm::AsStored},      {"table.27.tif", ScanForm::AsStored},
    {"lighttext.jpg", ScanForm::AsStored},        {"1555.003.jpg", ScanForm::AsStored},
    {"1555.003.jpg", ScanForm::Grey},             {"pedante.079.jpg", ScanForm::AsStored},
    {"pedante.079.jpg", ScanForm::Grey},          {"lyra.036-upright.jpg", ScanForm::AsStored},
    {"lyra.036-upright.jpg", ScanForm::Grey},     {"colorpage.030-column.jpg", ScanForm::AsStored},
    {"colorpage.030-column.jpg", ScanForm::Grey},
};

// A picture without text lines.
inline constexpr ScanPage kPicture = {"lion-page.00010-picture.jpg", ScanForm::AsStored};

// Skews the text pages are turned to, degrees, clockwise positive: the whole
// served range with both its ends, and small skews near straight. 0 is the
// page straightened.
inline constexpr double kSkewsDeg[] = {-15.0, -14.0, -12.0, -10.0, -8.0, -6.0, -4.5, -3.0, -2.0, -1.0, -0.5, 0.0,
                                       0.5,   1.0,   2.0,   3.0,   4.5,  6.0,  8.0,  10.0, 12.0, 14.0, 15.0};
// Turns of the picture, degrees.
inline constexpr double kPictureTurnsDeg[] = {0.0, -9.0, 4.0, 13.0};

// A straightened page is within this of straight (degrees).
inline constexpr double kAccuracyDeg = 0.5;
// The measurement's range: beyond the served 15 degrees, so that a page left
// unturned at 15 counts in full.
inline constexpr double kMeasureRangeDeg = 17.0;

inline std::string PathOf(const ScanPage& page) { return std::string(ORVEL_TEST_DATA_DIR) + "/scans/" + page.file; }

inline std::string NameOf(const ScanPage& page) {
    return std::string(page.file) + (page.form == ScanForm::Grey ? " (grey)" : "");
}

// The scan in its form; null when it cannot be read.
inline KitBitmapPtr LoadScan(const ScanPage& page) {
    auto bitmap = std::make_unique<KitBitmap>();
    KitLoadOptions options;
    KitGetDefaultLoadOptions(options);
    if (KitLoadPage(PathOf(page), *bitmap, options) < 0) return nullptr;
    if (page.form == ScanForm::Grey && KitConvertToGray8(*bitmap) != KIT_SUCCESS) return nullptr;
    return bitmap;
}

// A copy of page turned by deg clockwise (to a hundredth of a degree), the
// canvas grown to hold it and the corners white, as a page laid askew on a
// white scanner lid. Null when memory runs out.
inline KitBitmapPtr Turned(const KitBitmap& page, double deg) {
    auto copy = std::make_unique<KitBitmap>();
    if (KitCopyBitmap(*copy, page) != KIT_SUCCESS) return nullptr;
    const KitRgbQuad white{255, 255, 255, 0};
    if (KitRotate(*copy, int32_t(std::lround(deg * 100.0)), KIT_ROTATE_RESIZE, white) != KIT_SUCCESS) return nullptr;
    return copy;
}

// Same size, depth, palette and pixels (row padding aside).
inline bool SamePage(const KitBitmap& a, const KitBitmap& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel || a.palette != b.palette)
        return false;
    const size_t used = (size_t(a.width) * size_t(a.bitsPerPixel) + 7) / 8;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), used) != 0) return false;
    return true;
}

namespace detail {

inline int Luminance(const KitRgbQuad& c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; }

// Grey level (0 black) of every pixel of a page of 1, 8 or 24 bits.
inline std::vector<uint8_t> GreyLevels(const KitBitmap& page) {
    std::vector<uint8_t> grey(size_t(page.width) * size_t(page.height));
    std::vector<uint8_t> paletteGrey;
    for (const KitRgbQuad& entry : page.palette) paletteGrey.push_back(uint8_t(Luminance(entry)));
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* row = page.Row(y);
        uint8_t* out = grey.data() + size_t(y) * size_t(page.width);
        for (int x = 0; x < page.width; ++x) {
            if (page.bitsPerPixel == 1)
                out[x] = paletteGrey[(row[x / 8] >> (7 - x % 8)) & 1];
            else if (page.bitsPerPixel == 8)
                out[x] = paletteGrey[row[x]];
            else
                out[x] = uint8_t(Luminance(KitRgbQuad{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0}));
        }
    }
    return grey;
}

// Ink: on a bilevel page the dark pixels; on grey and colour pages the pixels
// clearly darker than the mean of their surroundings (a square a 20th of the
// shorter side across), so that paper tone and lighting do not count.
inline std::vector<uint8_t> InkMask(const KitBitmap& page) {
    const int w = page.width, h = page.height;
    const std::vector<uint8_t> grey = GreyLevels(page);
    std::vector<uint8_t> ink(grey.size());
    if (page.bitsPerPixel == 1) {
        for (size_t i = 0; i < grey.size(); ++i) ink[i] = grey[i] < 128;
        return ink;
    }
    std::vector<uint64_t> sum(size_t(w + 1) * size_t(h + 1), 0);  // summed-area table
    for (int y = 0; y < h; ++y) {
        uint64_t run = 0;
        for (int x = 0; x < w; ++x) {
            run += grey[size_t(y) * size_t(w) + size_t(x)];
            sum[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] = sum[size_t(y) * size_t(w + 1) + size_t(x + 1)] + run;
        }
    }
    const int r = std::max(8, std::min(w, h) / 40);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
            const uint64_t s = sum[size_t(y1) * size_t(w + 1) + size_t(x1)] - sum[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                               sum[size_t(y1) * size_t(w + 1) + size_t(x0)] + sum[size_t(y0) * size_t(w + 1) + size_t(x0)];
            const double mean = double(s) / double((y1 - y0) * (x1 - x0));
            const int v = grey[size_t(y) * size_t(w) + size_t(x)];
            ink[size_t(y) * size_t(w) + size_t(x)] = v < 0.8 * mean && v < 200;
        }
    }
    return ink;
}

// Ink counted in blocks of scale x scale pixels: one weighted point per block
// that holds ink, in block units, x about the page's centre.
struct InkPoints {
    std::vector<float> x, y, weight;
    int rows = 0;
    int halfWidth = 0;
};

inline InkPoints PointsAt(const std::vector<uint8_t>& ink, int w, int h, int scale) {
    const int bw = (w + scale - 1) / scale, bh = (h + scale - 1) / scale;
    std::vector<float> count(size_t(bw) * size_t(bh), 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[size_t(y) * size_t(w) + size_t(x)]) count[size_t(y / scale) * size_t(bw) + size_t(x / scale)] += 1.0f;
    InkPoints p;
    p.rows = bh;
    p.halfWidth = bw / 2 + 1;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (const float c = count[size_t(y) * size_t(bw) + size_t(x)]; c > 0.0f) {
                p.x.push_back(float(x - bw / 2));
                p.y.push_back(float(y));
                p.weight.push_back(c);
            }
    return p;
}

// Differential square sum of the ink profile along lines y - x tan(deg), one
// row of blocks per bin, each point in its nearest bin (no interpolation,
// which would smooth every angle but 0 and favour it).
inline double ProfileScore(const InkPoints& p, double deg, std::vector<double>& profile) {
    const double t = std::tan(deg * M_PI / 180.0);
    const int pad = int(std::ceil(p.halfWidth * std::tan((kMeasureRangeDeg + 1.0) * M_PI / 180.0))) + 2;
    profile.assign(size_t(p.rows + 2 * pad + 1), 0.0);
    // pad keeps every bin positive, where truncating half up rounds.
    for (size_t i = 0; i < p.x.size(); ++i) profile[size_t(p.y[i] - p.x[i] * t + pad + 0.5)] += p.weight[i];
    double score = 0.0;
    for (size_t i = 1; i < profile.size(); ++i) score += (profile[i] - profile[i - 1]) * (profile[i] - profile[i - 1]);
    return score;
}

// The best angle of a sweep of centre +- half in steps.
inline double Sweep(const InkPoints& p, double centre, double half, double step, std::vector<double>& profile) {
    double best = centre, bestScore = -1.0;
    const int n = int(std::lround(half / step));
    for (int i = -n; i <= n; ++i) {
        const double score = ProfileScore(p, centre + i * step, profile);
        if (score > bestScore) bestScore = score, best = centre + i * step;
    }
    return best;
}

}  // namespace detail

// Skew of the page's lines in degrees, clockwise positive, searched over
// +-kMeasureRangeDeg: a sweep of 0.1 degree on ink blocks of at least 300
// blocks a side, 0.01 and 0.002 sweeps on pixels, and a parabola through the
// best three.
inline double MeasureSkewDeg(const KitBitmap& page) {
    const std::vector<uint8_t> ink = detail::InkMask(page);
    const int w = page.width, h = page.height;
    int coarse = 1;
    while (std::min(w, h) / (coarse * 2) >= 300) coarse *= 2;
    std::vector<double> profile;
    double a = detail::Sweep(detail::PointsAt(ink, w, h, coarse), 0.0, kMeasureRangeDeg, 0.1, profile);
    const detail::InkPoints full = detail::PointsAt(ink, w, h, 1);
    a = detail::Sweep(full, a, 0.12, 0.01, profile);
    constexpr double STEP = 0.002;
    a = detail::Sweep(full, a, 0.01, STEP, profile);
    const double l = detail::ProfileScore(full, a - STEP, profile), c = detail::ProfileScore(full, a, profile),
                 r = detail::ProfileScore(full, a + STEP, profile);
    const double curvature = l - 2.0 * c + r;
    return curvature < 0.0 ? a + std::clamp(0.5 * (l - r) / curvature, -1.0, 1.0) * STEP : a;
}

// The scan's own skew: measured on a copy turned by a known angle, as a
// scan's own pixel grid can carry rows of scanner or compression artefacts
// that pull a measurement to its axes.
inline double OwnSkewDeg(const KitBitmap& scan, double probeDeg = 5.0) {
    const KitBitmapPtr turned = Turned(scan, probeDeg);
    return turned ? MeasureSkewDeg(*turned) - probeDeg : 0.0;
}

struct Outcome {
    int result = -1;           // MfAutoDeskewPage's
    bool untouched = false;    // the page came back byte for byte
    double residualDeg = 0.0;  // skew measured after the deskew
};

// The scan turned to skewDeg (its own skew ownSkewDeg taken into account) and
// given to the deskew library; false when the turned page cannot be made.
inline bool DeskewTurned(const KitBitmap& scan, double ownSkewDeg, double skewDeg, Outcome& outcome) {
    KitBitmapPtr page = Turned(scan, skewDeg - ownSkewDeg);
    KitBitmap before;
    if (!page || KitCopyBitmap(before, *page) != KIT_SUCCESS) return false;
    outcome.result = MfAutoDeskewPage(*page);
    outcome.untouched = SamePage(before, *page);
    outcome.residualDeg = MeasureSkewDeg(*page);
    return true;
}

// Runs job(i) for i in 0 .. count - 1 on a few threads.
template <typename Job>
void ForEachInParallel(size_t count, const Job& job) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) job(i);
        });
    for (std::thread& worker : workers) worker.join();
}

struct TextCase {
    size_t page = 0;  // index into kTextPages
    double skewDeg = 0.0;
    bool made = false;
    Outcome outcome;
};

// Every text page at every skew of the table. ownSkews holds each scan's own
// skew as a copy turned by 5 degrees gives it, checkSkews as one turned by -9
// does: where they agree, the measurement is sound on that page.
struct TextRun {
    std::string unreadable;  // the first scan that could not be read, else empty
    std::vector<double> ownSkews, checkSkews;
    std::vector<TextCase> cases;
};

inline TextRun RunTextPages() {
    TextRun run;
    const size_t count = std::size(kTextPages);
    std::vector<KitBitmapPtr> scans;
    for (const ScanPage& page : kTextPages) {
        scans.push_back(LoadScan(page));
        if (!scans.back()) {
            run.unreadable = NameOf(page);
            return run;
        }
    }
    run.ownSkews.resize(count);
    run.checkSkews.resize(count);
    ForEachInParallel(2 * count, [&](size_t i) {
        const size_t p = i % count;
        (i < count ? run.ownSkews[p] : run.checkSkews[p]) = OwnSkewDeg(*scans[p], i < count ? 5.0 : -9.0);
    });
    for (size_t p = 0; p < count; ++p)
        for (const double skew : kSkewsDeg) run.cases.push_back({p, skew, false, Outcome{}});
    ForEachInParallel(run.cases.size(), [&](size_t i) {
        TextCase& c = run.cases[i];
        c.made = DeskewTurned(*scans[c.page], run.ownSkews[c.page], c.skewDeg, c.outcome);
    });
    return run;
}

// What the cases of a run came to. Turned: the cases with a skew; straight:
// those turned to 0, which must come back untouched.
struct Tally {
    int turned = 0, within = 0;
    int atEnds = 0, atEndsWithin = 0;  // skews of 14 degrees and more
    int straight = 0, straightUntouched = 0;
    std::string misses;  // the turned cases outside the accuracy
};

inline Tally TallyOf(const TextRun& run) {
    Tally t;
    for (const TextCase& c : run.cases) {
        if (c.skewDeg == 0.0) {
            ++t.straight;
            t.straightUntouched += c.made && c.outcome.untouched && c.outcome.result == MF_DESKEW_RESULT_UNCHANGED;
            continue;
        }
        const bool good = c.made && std::fabs(c.outcome.residualDeg) <= kAccuracyDeg;
        ++t.turned, t.within += good;
        if (std::fabs(c.skewDeg) >= 14.0) ++t.atEnds, t.atEndsWithin += good;
        if (!good) {
            std::ostringstream miss;
            miss << " " << NameOf(kTextPages[c.page]) << " at " << c.skewDeg << " left " << c.outcome.residualDeg << ";";
            t.misses += miss.str();
        }
    }
    return t;
}

// Pages without text lines: the picture in colour and in grey at every turn
// of its table, and drawn blank, nearly blank and noise pages, bilevel and
// grey. Null entries for pages that could not be made.
inline std::vector<KitBitmapPtr> LinelessPages() {
    std::vector<KitBitmapPtr> pages;
    for (const ScanForm form : {ScanForm::AsStored, ScanForm::Grey}) {
        const KitBitmapPtr picture = LoadScan({kPicture.file, form});
        for (const double turn : kPictureTurnsDeg) pages.push_back(picture ? Turned(*picture, turn) : nullptr);
    }
    using synthetic::LinelessKind;
    for (const LinelessKind kind : {LinelessKind::Blank, LinelessKind::NearlyBlank, LinelessKind::Noise})
        for (const bool bilevel : {true, false}) pages.push_back(synthetic::LinelessPage(kind, bilevel, 23));
    return pages;
}

}  // namespace realscans
