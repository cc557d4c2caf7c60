// Page printout: page range and the drawing of one page on the print DC.
#include "page_printout.h"

#include "kit_display.h"
#include "page_image.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <memory>

CPagePrintout::CPagePrintout(CPrintPageSource pages, const wxString& title, bool smoothBilevel)
    : wxPrintout(title), m_pages(std::move(pages)), m_bSmoothBilevel(smoothBilevel) {}

void CPagePrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = *selPageFrom = 1;
    *maxPage = *selPageTo = m_pages.count;
}

bool CPagePrintout::HasPage(int page) { return page >= 1 && page <= m_pages.count; }

bool CPagePrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page) || !m_pages.getPage) return false;
    const std::unique_ptr<CPageImage> image = m_pages.getPage(page - 1);
    if (!image || !image->HasBitmap()) return false;

    // The sizing rule works in printer pixels with the printable area's
    // corner at (0, 0); the DC may be smaller (preview), so printer pixels are
    // scaled to its device pixels first.
    int ppiX = 0, ppiY = 0, pageW = 0, pageH = 0, dcW = 0, dcH = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    GetPageSizePixels(&pageW, &pageH);
    dc->GetSize(&dcW, &dcH);
    const CPrintSize size = ComputePagePrintSize(*image, ppiY, pageW, pageH);
    if (size.IsEmpty() || pageW <= 0 || pageH <= 0) return true;  // nothing to see: a blank page
    const double toDeviceX = double(dcW) / pageW, toDeviceY = double(dcH) / pageH;
    dc->SetDeviceOrigin(0, 0);
    dc->SetLogicalOrigin(0, 0);
    if (IsPreview()) {
        // The preview is a reduced picture of the page: the toolkit's scaling
        // of a 1-bit bitmap drops pixels and breaks the text up, so the page
        // is scaled as the view scales it, and drawn pixel for pixel.
        const int shownW = int(toDeviceX * size.width), shownH = int(toDeviceY * size.height);
        if (shownW <= 0 || shownH <= 0) return true;
        KitSetDisplayMode(KIT_DISPLAY_SMOOTH_BITONAL, m_bSmoothBilevel ? KIT_DISPLAY_SMOOTH_BITONAL : 0);
        wxImage shown;
        if (KitRenderScaled(*image->GetBitmap(), shownW, shownH, shown) != KIT_SUCCESS) return false;
        dc->SetUserScale(1.0, 1.0);
        dc->DrawBitmap(wxBitmap(shown), 0, 0);
        return true;
    }
    wxBitmap bitmap;
    if (image->ToDibSection(bitmap) != 0) return false;
    dc->SetUserScale(toDeviceX * size.width / bitmap.GetWidth(), toDeviceY * size.height / bitmap.GetHeight());
    dc->DrawBitmap(bitmap, 0, 0);
    dc->SetUserScale(1.0, 1.0);
    return true;
}
