// Deskew library: skew detection on a bilevel ink image (grey and colour pages
// binarised against their own normalised background), by a coarse sweep and a
// fine halving search of differential projection profiles of vertically
// sheared copies; straightening by area-mapped rotation (grey, colour) or
// three-shear rotation (bilevel). A page without a confident skew is left as it is.
#include "mflib_deskew.h"
#include "record_pix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Skews are served over +-15 degrees; one a little beyond (measurement error at
// the end of the range) is still taken. The sweep reaches two degrees further,
// so that a page turned by the full 15 peaks inside the sweep, not at its edge.
constexpr float MAX_TAKEN_SKEW_DEG = 15.5f;
constexpr float SWEEP_HALF_RANGE_DEG = 17.0f;
constexpr float SWEEP_STEP_DEG = 1.0f;
constexpr float SEARCH_MIN_STEP_DEG = 0.01f;
static_assert(MAX_TAKEN_SKEW_DEG + SWEEP_STEP_DEG < SWEEP_HALF_RANGE_DEG, "every skew taken peaks inside the sweep");
// The sweep and the fine search run on the ink image reduced by powers of two
// while its shorter side stays at least this long (pixels): a reduced text
// line must still be a line, and a hundredth of a degree must still move the
// far side of the search image by a visible part of a pixel (a seventh at 800).
constexpr int SWEEP_MIN_SIDE_PIXELS = 400;
constexpr int SEARCH_MIN_SIDE_PIXELS = 800;
constexpr int MAX_REDUCTION = 8;
// Confidence: the best sweep score over the median one. Pages of text peak
// sharply (5 and more on the real scans of the tests), an engraved plate or a
// picture with a caption line at 2 to 3; photographs, dust and noise give a
// flat sweep (1.1 to 1.4) or, at most, one peaking at 0 from their edges.
constexpr float MIN_CONFIDENCE = 2.0f;
// A page within this of straight is left alone: the turn would gain nothing
// measurable and cost an interpolation pass.
constexpr float MIN_TURN_DEG = 0.25f;
// Bilevel pages beyond this angle are rotated by sampling, as shearing
// distorts them.
constexpr float MAX_SHEAR_DEG = 20.0f;
// Pages narrower or lower than this hold no text lines to measure.
constexpr int32_t MIN_SIDE_PIXELS = 32;
// Grey level below which a pixel of the background-normalised page (paper
// brought to 200) counts as ink: faint text on yellowed or unevenly lit
// paper lands well below it, paper texture above.
constexpr int NORMALISED_INK_BELOW = 150;

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// Reduction of a bilevel image by 1, 2, 4 or 8, keeping every ink pixel.
PixPtr ReduceInk(PIX* ink, int reduction) {
    switch (reduction) {
        case 1: return PixPtr(pixClone(ink));
        case 2: return PixPtr(pixReduceRankBinaryCascade(ink, 1, 0, 0, 0));
        case 4: return PixPtr(pixReduceRankBinaryCascade(ink, 1, 1, 0, 0));
        default: return PixPtr(pixReduceRankBinaryCascade(ink, 1, 1, 2, 0));
    }
}

// The largest reduction (a power of two, relative to the image) that keeps
// its shorter side at least minSide pixels.
int ReductionFor(int shortSide, int minSide) {
    int reduction = 1;
    while (reduction < MAX_REDUCTION && shortSide / (reduction * 2) >= minSide) reduction *= 2;
    return reduction;
}

// Ink of the page as a bilevel image at the page's scale or half of it (a
// uniform scale keeps every angle). Grey and colour pages are brought to an
// even background first, so that the threshold holds over yellowed paper,
// faint print and uneven lighting alike. Null when memory runs out.
PixPtr InkOf(PIX* pix) {
    if (pixGetDepth(pix) == 1) return PixPtr(pixClone(pix));
    const bool halve = std::min(pixGetWidth(pix), pixGetHeight(pix)) >= 2 * SEARCH_MIN_SIDE_PIXELS;
    PixPtr grey;
    if (pixGetDepth(pix) == 8)
        grey.reset(halve ? pixScaleAreaMap2(pix) : pixClone(pix));
    else
        grey.reset(halve ? pixScaleRGBToGray2(pix, L_RED_WEIGHT, L_GREEN_WEIGHT, L_BLUE_WEIGHT)
                         : pixConvertRGBToLuminance(pix));
    if (!grey) return nullptr;
    // A page too small for the background tiles is thresholded as it is.
    PixPtr even(pixBackgroundNormSimple(grey.get(), nullptr, nullptr));
    return PixPtr(pixThresholdToBinary(even ? even.get() : grey.get(), NORMALISED_INK_BELOW));
}

// Scores of turns of one ink image: the differential square sum of the row
// profile of the image sheared vertically about its centre. The image is
// padded above and below so that no ink leaves it at any angle of the range:
// the end of the range sees the whole page, as the middle does.
class CShearScore {
public:
    CShearScore(PIX* ink, float halfRangeDeg) {
        const int pad = int(std::ceil(pixGetWidth(ink) * std::tan(halfRangeDeg * DEG_TO_RAD) / 2.0f)) + 2;
        m_source.reset(pixAddBorderGeneral(ink, 0, 0, pad, pad, 0));
        if (m_source) m_sheared.reset(pixCreateTemplate(m_source.get()));
    }
    bool IsReady() const { return m_sheared != nullptr; }
    // Score of shearing by angleDeg (positive: the right side moves down).
    float operator()(float angleDeg) {
        l_float32 sum = 0.0f;
        pixVShearCenter(m_sheared.get(), m_source.get(), angleDeg * DEG_TO_RAD, L_BRING_IN_WHITE);
        pixFindDifferentialSquareSum(m_sheared.get(), &sum);
        return sum;
    }

private:
    PixPtr m_source;
    PixPtr m_sheared;
};

enum class Detection { Found, NoLines, NoMemory };

// Skew of the ink image in degrees, positive when its lines run down to the
// right (the page is turned clockwise).
Detection FindSkew(PIX* inkPage, float& skewDeg) {
    skewDeg = 0.0f;
    const int shortSide = std::min(pixGetWidth(inkPage), pixGetHeight(inkPage));
    const int searchReduction = ReductionFor(shortSide, SEARCH_MIN_SIDE_PIXELS);
    const int sweepReduction = ReductionFor(shortSide, SWEEP_MIN_SIDE_PIXELS) / searchReduction;
    PixPtr reduced = ReduceInk(inkPage, searchReduction);
    if (!reduced) return Detection::NoMemory;
    // Dark scanner margins, book edges and gutters touch the page's border;
    // their edges are no text lines.
    PixPtr searchInk(pixRemoveBorderConnComps(reduced.get(), 8));
    if (!searchInk) return Detection::NoMemory;
    l_int32 empty = 0;
    pixZero(searchInk.get(), &empty);
    if (empty) return Detection::NoLines;
    PixPtr sweepInk = ReduceInk(searchInk.get(), sweepReduction);
    if (!sweepInk) return Detection::NoMemory;

    const int steps = int(std::lround(SWEEP_HALF_RANGE_DEG / SWEEP_STEP_DEG));
    std::vector<float> scores;
    float best = -1.0f, bestAngle = 0.0f;
    {
        CShearScore score(sweepInk.get(), SWEEP_HALF_RANGE_DEG);
        if (!score.IsReady()) return Detection::NoMemory;
        for (int i = -steps; i <= steps; ++i) {
            const float angle = float(i) * SWEEP_STEP_DEG;
            scores.push_back(score(angle));
            if (scores.back() > best) best = scores.back(), bestAngle = angle;
        }
    }
    std::nth_element(scores.begin(), scores.begin() + scores.size() / 2, scores.end());
    const float median = scores[scores.size() / 2];
    if (!(median > 0.0f) || best / median < MIN_CONFIDENCE) return Detection::NoLines;

    // Halving search around the best sweep angle, at the finer scale.
    CShearScore score(searchInk.get(), SWEEP_HALF_RANGE_DEG + SWEEP_STEP_DEG);
    if (!score.IsReady()) return Detection::NoMemory;
    float centre = bestAngle, centreScore = score(centre);
    for (float delta = SWEEP_STEP_DEG / 2.0f; delta >= SEARCH_MIN_STEP_DEG; delta /= 2.0f) {
        const float left = score(centre - delta), right = score(centre + delta);
        if (left > centreScore && left >= right)
            centre -= delta, centreScore = left;
        else if (right > centreScore)
            centre += delta, centreScore = right;
    }
    if (std::fabs(centre) > MAX_TAKEN_SKEW_DEG) return Detection::NoLines;
    // Lines running down to the right by the skew are straightened by moving the
    // right side up by as much: the best shear is the skew turned round.
    skewDeg = -centre;
    return Detection::Found;
}

// Rotation of pix by angleDeg clockwise, white fill; enlarge keeps the corners.
PixPtr RotatePix(PIX* pix, float angleDeg, bool enlarge) {
    const int w = enlarge ? pixGetWidth(pix) : 0;
    const int h = enlarge ? pixGetHeight(pix) : 0;
    int type = L_ROTATE_AREA_MAP;
    if (pixGetDepth(pix) == 1) type = std::fabs(angleDeg) <= MAX_SHEAR_DEG ? L_ROTATE_SHEAR : L_ROTATE_SAMPLING;
    return PixPtr(pixRotate(pix, angleDeg * DEG_TO_RAD, type, L_BRING_IN_WHITE, w, h));
}

// Replaces the record's pixels by pix turned angleDeg clockwise.
int16_t StoreRotated(PIX* pix, float angleDeg, bool enlarge, MfImageRecord& record) {
    PixPtr turned = RotatePix(pix, angleDeg, enlarge);
    if (!turned || !PixToRecord(turned.get(), record)) return MF_DESKEW_CANNOT_HANDLE;
    return MF_DESKEW_OK;
}

}  // namespace

extern "C" int16_t MfDeskewImage(MfImageRecord* image, int32_t whiteFill, int32_t reserved1,
                                 int32_t reserved2) {
    try {
        SilenceLeptonica();
        if (!image || !RecordIsValid(*image) || whiteFill != 1 || reserved1 != 0 || reserved2 != 0 ||
            image->width < MIN_SIDE_PIXELS || image->height < MIN_SIDE_PIXELS)
            return MF_DESKEW_CANNOT_HANDLE;
        PixPtr pix = PixFromRecord(*image);
        if (!pix) return MF_DESKEW_CANNOT_HANDLE;
        PixPtr ink = InkOf(pix.get());
        if (!ink) return MF_DESKEW_CANNOT_HANDLE;
        float skewDeg = 0.0f;
        switch (FindSkew(ink.get(), skewDeg)) {
            case Detection::NoMemory: return MF_DESKEW_CANNOT_HANDLE;
            case Detection::NoLines: return MF_DESKEW_UNCHANGED;
            case Detection::Found: break;
        }
        if (std::fabs(skewDeg) < MIN_TURN_DEG) return MF_DESKEW_UNCHANGED;
        return StoreRotated(pix.get(), -skewDeg, false, *image);
    } catch (...) {
        return MF_DESKEW_CANNOT_HANDLE;
    }
}

extern "C" int16_t MfRotateImage(MfImageRecord* image, int32_t angleTenths, int32_t enlarge,
                                 int32_t whiteFill, int32_t reserved1, int32_t reserved2) {
    try {
        SilenceLeptonica();
        if (!image || !RecordIsValid(*image) || angleTenths < -3600 || angleTenths > 3600 ||
            (enlarge != 0 && enlarge != 1) || whiteFill != 1 || reserved1 != 0 || reserved2 != 0)
            return MF_DESKEW_CANNOT_HANDLE;
        if (angleTenths % 3600 == 0) return MF_DESKEW_UNCHANGED;
        PixPtr pix = PixFromRecord(*image);
        if (!pix) return MF_DESKEW_CANNOT_HANDLE;
        return StoreRotated(pix.get(), float(angleTenths) / 10.0f, enlarge == 1, *image);
    } catch (...) {
        return MF_DESKEW_CANNOT_HANDLE;
    }
}
