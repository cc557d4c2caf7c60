// Document enhancement library, built on Leptonica:
//  A background cleaning: uneven or grey paper normalised to one level, then a
//    tone curve that brings it to white and deepens ink (bilevel pages already
//    have a white background and are returned as they are).
//  B speck removal: dark specks up to 2, 3 or 4 pixels at 300 dpi (scaled to
//    the page's resolution) are painted with the paper around them; strength 3
//    also smooths grain with a 3 x 3 median. Refused below 200 dpi.
//  C stroke contrast: unsharp masking and a contrast curve on grey and colour;
//    on bilevel pages pinholes inside strokes are filled (strength 3 also joins
//    one-pixel breaks).
#include "mflib_docenhance.h"
#include "record_pix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MIN_SPECK_DPI = 200;   // mode B needs this resolution to tell specks from dots
constexpr int REFERENCE_DPI = 300;   // sizes below are given at this resolution
constexpr int BACKGROUND_LEVEL = 230; // paper level after normalisation (0..255)

struct Strength {
    int whiteFrom;        // mode A: grey at and above which the page becomes white
    int blackTo;          // mode A: grey at and below which ink becomes black
    int speckPixels;      // mode B: largest speck side at 300 dpi
    bool medianSmoothing; // mode B: 3 x 3 median over the page afterwards
    int unsharpHalfWidth; // mode C: pixels
    float unsharpAmount;  // mode C: fraction of the detail added back
    float contrast;       // mode C: Leptonica contrast factor 0..1
    int pinholePixels;    // mode C, bilevel: largest pinhole side at 300 dpi
    bool joinBreaks;      // mode C, bilevel: 2 x 2 closing afterwards
};

constexpr Strength STRENGTHS[3] = {
    {225, 20, 2, false, 1, 0.3f, 0.10f, 1, false},
    {215, 35, 3, false, 2, 0.5f, 0.20f, 2, false},
    {200, 50, 4, true, 2, 0.7f, 0.30f, 3, true},
};

int ScaledToDpi(int pixelsAt300, int dpi) {
    return std::max(1, int(std::lround(double(pixelsAt300) * dpi / REFERENCE_DPI)));
}

int EffectiveDpi(const PIX* pix) {
    const int dpi = pixGetXRes(const_cast<PIX*>(pix));
    return dpi > 0 ? dpi : REFERENCE_DPI;
}

PixPtr GreyOf(PIX* pix) {
    if (pixGetDepth(pix) == 8) return PixPtr(pixClone(pix));
    return PixPtr(pixConvertRGBToLuminance(pix));
}

// Grey level that most of the page's paper is at least as light as: the 90th
// percentile of the page's grey values.
int PaperLevel(PIX* grey) {
    NUMA* hist = pixGetGrayHistogram(grey, 4);
    if (!hist) return 255;
    l_float32 total = 0.0f;
    numaGetSum(hist, &total);
    l_float32 seen = 0.0f;
    int level = 255;
    for (int v = 0; v < 256; ++v) {
        l_float32 n = 0.0f;
        numaGetFValue(hist, v, &n);
        seen += n;
        if (seen >= 0.9f * total) {
            level = v;
            break;
        }
    }
    numaDestroy(&hist);
    return level;
}

// Mode A: returns the cleaned page, or null when memory runs out.
PixPtr CleanBackground(PIX* pix, const Strength& s) {
    if (pixGetDepth(pix) == 1) return PixPtr(pixClone(pix));
    PixPtr grey = GreyOf(pix);
    if (!grey) return nullptr;
    // Pixels darker than 60 % of the paper count as ink when the background
    // is estimated, so faint strokes stay out of the estimate's darkest part.
    const int inkBelow = std::max(1, PaperLevel(grey.get()) * 6 / 10);
    const int tile = ScaledToDpi(20, EffectiveDpi(pix));
    PixPtr norm(pixBackgroundNorm(pix, nullptr, grey.get(), tile, tile, inkBelow, tile * tile / 4,
                                  BACKGROUND_LEVEL, 2, 2));
    if (!norm) norm.reset(pixCopy(nullptr, pix));  // no paper found: curve alone
    if (!norm) return nullptr;
    pixGammaTRC(norm.get(), norm.get(), 1.0f, s.blackTo, s.whiteFrom);
    return norm;
}

// Dark connected pieces with both sides at most maxSide pixels.
PixPtr SmallPieces(PIX* ink, int maxSide, int connectivity) {
    PixPtr large(pixSelectBySize(ink, maxSide, maxSide, connectivity, L_SELECT_IF_EITHER,
                                 L_SELECT_IF_GT, nullptr));
    if (!large) return nullptr;
    return PixPtr(pixXor(nullptr, ink, large.get()));
}

// Mode B: returns the page without specks, or null when memory runs out.
PixPtr RemoveSpecks(PIX* pix, const Strength& s) {
    const int maxSide = ScaledToDpi(s.speckPixels, EffectiveDpi(pix));
    if (pixGetDepth(pix) == 1) {
        PixPtr specks = SmallPieces(pix, maxSide, 8);
        if (!specks) return nullptr;
        return PixPtr(pixXor(nullptr, pix, specks.get()));
    }
    PixPtr grey = GreyOf(pix);
    if (!grey) return nullptr;
    PixPtr ink(pixThresholdToBinary(grey.get(), std::max(1, PaperLevel(grey.get()) * 3 / 4)));
    if (!ink) return nullptr;
    PixPtr specks = SmallPieces(ink.get(), maxSide, 8);
    if (!specks) return nullptr;
    PixPtr mask(pixDilateBrick(nullptr, specks.get(), 3, 3));
    // A grey closing wider than a speck replaces it by the paper around it.
    const int brick = 2 * maxSide + 3;
    PixPtr closed(pixGetDepth(pix) == 8 ? pixCloseGray(pix, brick, brick)
                                        : pixColorMorph(pix, L_MORPH_CLOSE, brick, brick));
    PixPtr out(pixCopy(nullptr, pix));
    if (!mask || !closed || !out) return nullptr;
    if (pixCombineMasked(out.get(), closed.get(), mask.get()) != 0) return nullptr;
    if (!s.medianSmoothing) return out;
    return PixPtr(pixMedianFilter(out.get(), 3, 3));
}

// Mode C: returns the page with crisper strokes, or null when memory runs out.
PixPtr SharpenStrokes(PIX* pix, const Strength& s) {
    if (pixGetDepth(pix) == 1) {
        // Pinholes: small white pieces, 4-connected as the dual of 8-connected ink.
        PixPtr paper(pixInvert(nullptr, pix));
        if (!paper) return nullptr;
        PixPtr holes = SmallPieces(paper.get(), ScaledToDpi(s.pinholePixels, EffectiveDpi(pix)), 4);
        if (!holes) return nullptr;
        PixPtr filled(pixOr(nullptr, pix, holes.get()));
        if (!filled || !s.joinBreaks) return filled;
        return PixPtr(pixCloseSafeBrick(nullptr, filled.get(), 2, 2));
    }
    PixPtr sharp(pixUnsharpMasking(pix, s.unsharpHalfWidth, s.unsharpAmount));
    if (!sharp) return nullptr;
    pixContrastTRC(sharp.get(), sharp.get(), s.contrast);
    return sharp;
}

bool StrengthValid(int v) { return v >= 1 && v <= 3; }

}  // namespace

extern "C" int32_t MfEnhanceDocImage(MfImageRecord* image, const MfEnhanceParams* params,
                                     int32_t reserved1, int32_t reserved2) {
    try {
        SilenceLeptonica();
        if (!params || reserved1 != 0 || reserved2 != 0) return MF_ENH_BAD_PARAMETERS;
        const MfEnhanceParams p = *params;
        const bool modeA = p.p1 == 1;
        if ((p.p1 != 0 && !modeA) || (modeA ? !StrengthValid(p.p2) : p.p2 != 0) ||
            (p.p3 != 0 && !StrengthValid(p.p3)) || (p.p4 != 0 && !StrengthValid(p.p4)) ||
            (!modeA && p.p3 == 0 && p.p4 == 0))
            return MF_ENH_BAD_PARAMETERS;
        if (!image || !RecordIsValid(*image)) return MF_ENH_CANNOT_HANDLE;
        if (p.p4 != 0 && image->xDpi < MIN_SPECK_DPI) return MF_ENH_LOW_RESOLUTION;

        PixPtr pix = PixFromRecord(*image);
        if (pix && modeA) pix = CleanBackground(pix.get(), STRENGTHS[p.p2 - 1]);
        if (pix && p.p4 != 0) pix = RemoveSpecks(pix.get(), STRENGTHS[p.p4 - 1]);
        if (pix && p.p3 != 0) pix = SharpenStrokes(pix.get(), STRENGTHS[p.p3 - 1]);
        if (!pix || !PixToRecord(pix.get(), *image)) return MF_ENH_FAILED;
        return MF_ENH_OK;
    } catch (...) {
        return MF_ENH_FAILED;
    }
}
