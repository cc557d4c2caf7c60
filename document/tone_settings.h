// Tone settings: the five tone adjustments of the tone dialog as one record,
// and their application to a page in the one fixed order that the dialog's
// preview and the tone command both use.
#pragma once

class CPageImage;

struct CToneSettings {
    int nLevelA = 0;         // brightness, -1000 .. 1000
    int nLevelB = 0;         // contrast, -1000 .. 1000
    int nLevelC = 100;       // gamma in hundredths, 10 .. 500
    int nLevelD = 0;         // saturation, -1000 .. 1000
    double dFactor1 = 1.0;   // red, green and blue factors, 0.0 .. 2.0
    double dFactor2 = 1.0;
    double dFactor3 = 1.0;
    bool operator==(const CToneSettings&) const = default;
};

// AdjustToneA to AdjustToneD with the four levels, then AdjustToneE with the
// three factors. Their results are not looked at: each adjustment refuses only
// values outside the ranges above, which the dialog cannot give. Gives 1, or
// PAGE_UNCHANGED for a bilevel page, whose black and white no tone map changes.
int ApplyToneSettings(CPageImage& page, const CToneSettings& settings);
