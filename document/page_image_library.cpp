// Page image: the library operations (automatic deskew, deskew by an angle,
// document enhancement in modes A, B, C and combined, photo enhancement),
// each bringing the page to a depth the libraries take and calling one
// wrapper of platform/. Success (0) marks the page modified.
#include "page_image.h"

#include "fault_report.h"
#include "kit_color.h"
#include "mf_deskew.h"
#include "mf_docenhance.h"
#include "mf_photoenhance.h"

namespace {

constexpr int DEPTH_RULE_FAILED = -10;

// Library calls get the catch-all of every page operation: an unexpected
// fault is reported (message 174) and gives 0; 0 from the call is success.
template <typename Call>
int RunLibraryCall(CPageImage& page, Call call) {
    try {
        const int rc = call(*page.GetBitmap());
        if (rc == 0) page.SetModified(true);
        return rc;
    } catch (...) {
        ReportUnexpectedFault();
        return 0;
    }
}

}  // namespace

bool CPageImage::PrepareForLibrary() {
    if (!m_pBitmap) return false;
    const int bpp = m_pBitmap->bitsPerPixel;
    if (bpp == 16 || bpp == 32 || (bpp <= 8 && !IsGray())) return ToColor24() == 1;
    if (bpp == 4) return ToGray8() == 1;
    return true;
}

int CPageImage::AutoDeskew() {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [](KitBitmap& page) { return MfAutoDeskewPage(page); });
}

int CPageImage::DeskewByAngle(float angleDegrees) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    // The library takes tenths of a degree; the float product keeps whole
    // tenths whole (0.7f * 10 is 7, not 6.99...) before the truncation.
    const float angleTenths = angleDegrees * 10.0f;
    return RunLibraryCall(*this, [angleTenths](KitBitmap& page) { return MfRotatePage(page, angleTenths); });
}

int CPageImage::EnhanceDocA(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [strength](KitBitmap& page) { return MfEnhanceDocPage(page, MfDocMode::A, strength); });
}

int CPageImage::EnhanceDocB(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [strength](KitBitmap& page) { return MfEnhanceDocPage(page, MfDocMode::B, strength); });
}

int CPageImage::EnhanceDocC(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [strength](KitBitmap& page) { return MfEnhanceDocPage(page, MfDocMode::C, strength); });
}

int CPageImage::EnhanceDocCombined() {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [](KitBitmap& page) { return MfEnhanceDocPage(page, MfDocMode::Combined, 0); });
}

int CPageImage::EnhancePhoto(int scene) {
    // A page already at 24 bits is not converted, so a refused call leaves it unmarked.
    if (!m_pBitmap || (m_pBitmap->bitsPerPixel != 24 && ToColor24() != 1)) return DEPTH_RULE_FAILED;
    return RunLibraryCall(*this, [scene](KitBitmap& page) { return MfEnhancePhotoPage(page, scene); });
}
