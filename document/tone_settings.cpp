// Tone settings applied to a page in their fixed order.
#include "tone_settings.h"

#include "page_image.h"

int ApplyToneSettings(CPageImage& page, const CToneSettings& settings) {
    if (page.GetBitsPerPixel() == 1) return PAGE_UNCHANGED;
    page.AdjustToneA(settings.nLevelA);
    page.AdjustToneB(settings.nLevelB);
    page.AdjustToneC(settings.nLevelC);
    page.AdjustToneD(settings.nLevelD);
    page.AdjustToneE(settings.dFactor1, settings.dFactor2, settings.dFactor3);
    return 1;
}
