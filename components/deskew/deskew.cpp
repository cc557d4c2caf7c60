// Deskew library: skew detection by Leptonica's sweep-and-search of
// differential projection profiles on a reduced bilevel copy, straightening
// by area-mapped rotation (grey, colour) or three-shear rotation (bilevel).
#include "mflib_deskew.h"
#include "record_pix.h"

#include <cmath>

namespace {

// Search range and precision of the skew detection, in degrees.
constexpr float SWEEP_HALF_RANGE_DEG = 15.0f;
constexpr float SWEEP_STEP_DEG = 1.0f;
constexpr float SEARCH_MIN_STEP_DEG = 0.01f;
// Reductions of the page for the coarse sweep and the fine search.
constexpr int SWEEP_REDUCTION = 4;
constexpr int SEARCH_REDUCTION = 2;
// Below this confidence (Leptonica's ratio of peak to background score) the
// page has no dominant text lines: blank, photo, noise.
constexpr float MIN_CONFIDENCE = 3.0f;
// A detected skew smaller than this is not worth an interpolation pass.
constexpr float MIN_TURN_DEG = 0.05f;
// Bilevel pages beyond this angle are rotated by sampling, as shearing
// distorts them.
constexpr float MAX_SHEAR_DEG = 20.0f;
// Pages narrower or lower than this hold no text lines to measure.
constexpr int32_t MIN_SIDE_PIXELS = 32;
// Grey level below which a pixel counts as ink for the detection.
constexpr int INK_THRESHOLD = 160;

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

PixPtr InkMask(PIX* pix) {
    switch (pixGetDepth(pix)) {
        case 1: return PixPtr(pixClone(pix));
        case 8: return PixPtr(pixThresholdToBinary(pix, INK_THRESHOLD));
        default: {
            PixPtr grey(pixConvertRGBToLuminance(pix));
            if (!grey) return nullptr;
            return PixPtr(pixThresholdToBinary(grey.get(), INK_THRESHOLD));
        }
    }
}

// Skew of the page in degrees, positive when its lines run down to the right
// (the page is turned clockwise); 0 when there is no confident skew.
// False when memory runs out.
bool DetectSkewDegrees(PIX* pix, float& skewDeg) {
    skewDeg = 0.0f;
    PixPtr ink = InkMask(pix);
    if (!ink) return false;
    l_float32 angle = 0.0f, conf = 0.0f, endscore = 0.0f;
    if (pixFindSkewSweepAndSearchScore(ink.get(), &angle, &conf, &endscore, SWEEP_REDUCTION,
                                       SEARCH_REDUCTION, 0.0f, SWEEP_HALF_RANGE_DEG, SWEEP_STEP_DEG,
                                       SEARCH_MIN_STEP_DEG) != 0)
        return true;  // nothing found: no lines to measure
    if (conf < MIN_CONFIDENCE || std::fabs(angle) > SWEEP_HALF_RANGE_DEG) return true;
    // Leptonica reports the turn that straightens the page, clockwise positive.
    skewDeg = -angle;
    return true;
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
        float skewDeg = 0.0f;
        if (!DetectSkewDegrees(pix.get(), skewDeg)) return MF_DESKEW_CANNOT_HANDLE;
        if (std::fabs(skewDeg) < MIN_TURN_DEG) return MF_DESKEW_OK;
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
        if (angleTenths % 3600 == 0) return MF_DESKEW_OK;
        PixPtr pix = PixFromRecord(*image);
        if (!pix) return MF_DESKEW_CANNOT_HANDLE;
        return StoreRotated(pix.get(), float(angleTenths) / 10.0f, enlarge == 1, *image);
    } catch (...) {
        return MF_DESKEW_CANNOT_HANDLE;
    }
}
