// Page image: the library operations (automatic deskew, deskew by an angle,
// document enhancement in modes A, B, C and combined, photo enhancement),
// each bringing the page to a depth the libraries take and calling one
// wrapper of platform/. Success (0) marks the page modified; a deskew that
// turns nothing leaves the page as it was.
#include "page_image.h"

#include "kit_color.h"
#include "mf_deskew.h"
#include "mf_docenhance.h"
#include "mf_photoenhance.h"

#include <memory>

namespace {

constexpr int DEPTH_RULE_FAILED = -10;

}  // namespace

int CPageImage::LibraryTargetDepth() const {
    const int bpp = m_pBitmap->bitsPerPixel;
    if (bpp == 16 || bpp == 32 || (bpp <= 8 && !IsGray())) return 24;
    if (bpp == 4) return 8;
    return 0;
}

bool CPageImage::PrepareForLibrary() {
    if (!m_pBitmap) return false;
    switch (LibraryTargetDepth()) {
        case 24: return ToColor24() == 1;
        case 8: return ToGray8() == 1;
        default: return true;
    }
}

template <typename Call>
int CPageImage::RunDeskew(Call call) {
    if (!m_pBitmap) return DEPTH_RULE_FAILED;
    const int wasModified = m_bModified;
    // A page converted for the library keeps its first form until the library
    // has turned it: a deskew that turns nothing leaves the page as it was.
    KitBitmapPtr original;
    if (LibraryTargetDepth() != 0) {
        original = std::make_unique<KitBitmap>();
        if (KitCopyBitmap(*original, *m_pBitmap) != KIT_SUCCESS) return DEPTH_RULE_FAILED;
    }
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    const int rc = Guarded([&] { return call(*m_pBitmap); }, 0);
    if (rc != MF_DESKEW_RESULT_UNCHANGED) return rc;
    if (original) m_pBitmap = std::move(original);
    m_bModified = wasModified;
    return PAGE_UNCHANGED;
}

int CPageImage::AutoDeskew() {
    return RunDeskew([](KitBitmap& page) { return MfAutoDeskewPage(page); });
}

int CPageImage::DeskewByAngle(float angleDegrees) {
    // The library takes tenths of a degree; the float product keeps whole
    // tenths whole (0.7f * 10 is 7, not 6.99...) before the truncation.
    const float angleTenths = angleDegrees * 10.0f;
    return RunDeskew([angleTenths](KitBitmap& page) { return MfRotatePage(page, angleTenths); });
}

int CPageImage::EnhanceDocA(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return Guarded([&] { return MfEnhanceDocPage(*m_pBitmap, MfDocMode::A, strength); }, 0);
}

int CPageImage::EnhanceDocB(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return Guarded([&] { return MfEnhanceDocPage(*m_pBitmap, MfDocMode::B, strength); }, 0);
}

int CPageImage::EnhanceDocC(int strength) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return Guarded([&] { return MfEnhanceDocPage(*m_pBitmap, MfDocMode::C, strength); }, 0);
}

int CPageImage::EnhanceDocCombined() {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    return Guarded([&] { return MfEnhanceDocPage(*m_pBitmap, MfDocMode::Combined, 0); }, 0);
}

int CPageImage::EnhancePhoto(int scene) {
    // A page already at 24 bits is not converted, so a refused call leaves it unmarked.
    if (!m_pBitmap || (m_pBitmap->bitsPerPixel != 24 && ToColor24() != 1)) return DEPTH_RULE_FAILED;
    return Guarded([&] { return MfEnhancePhotoPage(*m_pBitmap, scene); }, 0);
}
