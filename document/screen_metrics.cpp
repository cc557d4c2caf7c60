// Screen resolution for display sizes.
#include "screen_metrics.h"

static CScreenDpi s_dpi;

void SetScreenDpi(CScreenDpi dpi) {
    if (dpi.x > 0 && dpi.y > 0) s_dpi = dpi;
}

CScreenDpi GetScreenDpi() { return s_dpi; }
