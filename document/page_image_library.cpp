// Page image: the library operations (automatic deskew, deskew by an angle,
// document enhancement in modes A, B, C and combined, photo enhancement),
// each bringing the page to a depth the libraries take and calling one
// wrapper of platform/. Success (0) marks the page modified.
#include "page_image.h"

#include "kit_color.h"
#include "mf_deskew.h"
#include "mf_docenhance.h"
#include "mf_photoenhance.h"

namespace {

constexpr int DEPTH_RULE_FAILED = -10;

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
    return Guarded([&] { return MfAutoDeskewPage(*m_pBitmap); }, 0);
}

int CPageImage::DeskewByAngle(float angleDegrees) {
    if (!PrepareForLibrary()) return DEPTH_RULE_FAILED;
    // The library takes tenths of a degree; the float product keeps whole
    // tenths whole (0.7f * 10 is 7, not 6.99...) before the truncation.
    const float angleTenths = angleDegrees * 10.0f;
    return Guarded([&] { return MfRotatePage(*m_pBitmap, angleTenths); }, 0);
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
