// Screen resolution used for display sizes (dots per inch). The application
// sets it from the display once; until then both axes are 96, as under Xvfb.
#pragma once

struct CScreenDpi {
    float x = 96.0f;
    float y = 96.0f;
};

void SetScreenDpi(CScreenDpi dpi);
CScreenDpi GetScreenDpi();
