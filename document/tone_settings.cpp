// Tone settings applied to a page in their fixed order.
#include "tone_settings.h"

#include "page_image.h"

void ApplyToneSettings(CPageImage& page, const CToneSettings& settings) {
    page.AdjustToneA(settings.nLevelA);
    page.AdjustToneB(settings.nLevelB);
    page.AdjustToneC(settings.nLevelC);
    page.AdjustToneD(settings.nLevelD);
    page.AdjustToneE(settings.dFactor1, settings.dFactor2, settings.dFactor3);
}
