// Region Cut, Copy and Paste: the rectangle in image pixels, the clipboard's
// image, the whitening of Cut with its undo step, and the paste window with
// its own.
#include "region_clipboard.h"

#include "desktop_clipboard.h"
#include "edit_history.h"
#include "kit_region.h"
#include "message_box.h"
#include "message_ids.h"
#include "page_clipboard_host.h"
#include "page_store.h"
#include "paste_windows.h"
#include "report_result.h"
#include "screen_metrics.h"

#include <wx/utils.h>

#include <algorithm>

namespace {

const KitRgbQuad kWhite{255, 255, 255, 0};

// Screen pixels per image pixel (a missing resolution counts as the screen's).
float ScreenPerImagePixel(float screenDpi, int imageDpi) { return imageDpi > 0 ? screenDpi / float(imageDpi) : 1.0f; }

}  // namespace

bool PhysicalToImageRect(const CSelectionRect& rect, int width, int height, int xres, int yres, KitRect& pixels) {
    if (!rect.IsValid()) return false;
    const CScreenDpi screen = GetScreenDpi();
    const float fx = ScreenPerImagePixel(screen.x, xres), fy = ScreenPerImagePixel(screen.y, yres);
    const int x = int(float(rect.left) / fx), y = int(float(rect.top) / fy);
    const int w = int(float(rect.right - rect.left) / fx), h = int(float(rect.bottom - rect.top) / fy);
    const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    const int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    if (x1 <= x0 || y1 <= y0) return false;
    pixels = KitRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool CRegionClipboard::IsSinglePage() { return !m_pane.AreThumbnailsShown() || m_commands.GetSelectedCount() <= 1; }

bool CRegionClipboard::CanCut() {
    // A rectangle of no height (or width) is none.
    return m_commands.GetSelection().IsValid() && m_view.IsCutCopyAllowed() && IsSinglePage();
}

bool CRegionClipboard::CanPaste() {
    const CDesktopClipboard& clipboard = m_view.GetClipboard();
    if (!clipboard.HasImage()) {
        m_bLastWasCut = m_bClipboardOwned = 0;
        return false;
    }
    // Another program's image may be pasted as often as a copied region.
    const bool pasteable = m_bClipboardOwned || clipboard.GetContent() == ClipboardContent::ForeignImage;
    return pasteable && IsSinglePage();
}

bool CRegionClipboard::PutSelection(const CSelectionRect& selection, KitRect& pixels) {
    CPageStore* store = m_commands.GetPageStore();
    CPageImage* page = store ? store->GetPage() : nullptr;
    KitBitmap* bitmap = page ? page->GetBitmap() : nullptr;
    if (!bitmap || !PhysicalToImageRect(selection, bitmap->width, bitmap->height, bitmap->xResolution,
                                        bitmap->yResolution, pixels))
        return false;
    KitBitmap part;
    if (KitCopyRect(part, *bitmap, pixels) != KIT_SUCCESS) return false;
    if (!m_view.GetClipboard().PutImage(part)) {
        ShowMessage(MSG_CLIPBOARD_UNAVAILABLE, CAPTION_APP, MB_ICONHAND);
        return false;
    }
    m_rcClipboard = selection;
    return true;
}

void CRegionClipboard::Cut() {
    if (!CheckWorkCopyReady(m_commands.IsWorkCopyReady())) return;
    CPageStore* store = m_commands.GetPageStore();
    CPageImage* page = store ? store->GetPage() : nullptr;
    const CSelectionRect selection = m_commands.GetSelection();
    m_commands.HideSelection();
    if (!page || !page->HasBitmap()) return;
    wxBusyCursor wait;
    CEditHistory& history = m_commands.GetHistory();
    history.DiscardRedo();
    if (!history.RecordStep(page, store->GetCurPage(), STEP_IMAGE, nullptr)) return;
    // The cut region holds the strokes drawn over it.
    m_commands.BurnStrokes(page, 0, 0);
    KitRect pixels;
    if (!PutSelection(selection, pixels)) {
        // Nothing left the page: nothing to undo either.
        history.PopLastStep();
        m_commands.Relayout(false);
        return;
    }
    m_bClipboardOwned = m_bLastWasCut = 1;
    KitFillRect(*page->GetBitmap(), pixels, kWhite);
    page->SetModified(true);
    m_commands.Relayout(true);
}

void CRegionClipboard::Copy() {
    if (!CheckWorkCopyReady(m_commands.IsWorkCopyReady())) return;
    const CSelectionRect selection = m_commands.GetSelection();
    m_commands.HideSelection();
    wxBusyCursor wait;
    KitRect pixels;
    if (PutSelection(selection, pixels)) {
        m_bLastWasCut = 0;
        m_bClipboardOwned = 1;
    }
    m_commands.Relayout(false);
}

void CRegionClipboard::Paste() {
    if (!CheckWorkCopyReady(m_commands.IsWorkCopyReady())) return;
    CPageStore* store = m_commands.GetPageStore();
    CPageImage* page = store ? store->GetPage() : nullptr;
    if (!page) return;
    m_view.DisableCutCopy();
    auto pasted = std::make_unique<KitBitmap>();
    {
        wxBusyCursor wait;
        if (!m_view.GetClipboard().GetImage(*pasted)) return;
    }
    if (!m_view.GetPasteWindows().Add(std::move(pasted), m_view.GetZoom())) return;
    page->SetModified(true);
    CEditHistory& history = m_commands.GetHistory();
    history.DiscardRedo();
    history.RecordStep(nullptr, store->GetCurPage(), STEP_PASTE_ADDED, nullptr);
    // A cut region is pasted once; a copied one any number of times.
    if (m_bLastWasCut) m_bLastWasCut = m_bClipboardOwned = 0;
}
