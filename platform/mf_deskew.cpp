// Deskew wrappers: the library's 16-bit results are widened with their sign;
// any result other than "nothing to turn" and 22 means the record holds the
// page to take back.
#include "mf_deskew.h"

#include "mf_record.h"
#include "mflib_deskew.h"

#include <cmath>

static_assert(MF_DESKEW_RESULT_UNCHANGED == MF_DESKEW_UNCHANGED &&
                  MF_DESKEW_RESULT_CANNOT_HANDLE == MF_DESKEW_CANNOT_HANDLE,
              "the wrappers pass the library's codes on as they are");

int MfAutoDeskewPage(KitBitmap& page) {
    CMfRecord record;
    if (!record.FromPage(page)) return MF_ERR_RECORD;
    const int result = MfDeskewImage(record.get(), 1, 0, 0);
    if (result == MF_DESKEW_RESULT_CANNOT_HANDLE || result == MF_DESKEW_RESULT_UNCHANGED) return result;
    return record.ToPage(page);
}

int MfRotatePage(KitBitmap& page, float angleTenths) {
    // Beyond a full turn either way the library refuses; so do we, before
    // the float would not fit an integer.
    if (!(std::fabs(angleTenths) <= 3600.0f)) return MF_ERR_RECORD;
    CMfRecord record;
    if (!record.FromPage(page)) return MF_ERR_RECORD;
    const int result = MfRotateImage(record.get(), int32_t(std::trunc(angleTenths)), 0, 1, 0, 0);
    if (result == MF_DESKEW_RESULT_CANNOT_HANDLE) return MF_ERR_RECORD;
    if (result == MF_DESKEW_RESULT_UNCHANGED) return result;
    return record.ToPage(page);
}
