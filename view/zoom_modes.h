// Zoom modes of the image view (its m_nZoomMode values): an explicit factor,
// or one the view computes from its size and the page's.
#pragma once

inline constexpr int ZOOM_EXPLICIT = 0;
inline constexpr int ZOOM_FIT_WIDTH = -1;
inline constexpr int ZOOM_FIT_PAGE = -2;
inline constexpr int ZOOM_ACTUAL_SIZE = -3;
