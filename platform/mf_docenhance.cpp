// Document enhancement wrapper: builds the parameter record of the mode and
// strength, calls the library, and takes the page back only on success.
#include "mf_docenhance.h"

#include "mf_record.h"
#include "mflib_docenhance.h"

int MfEnhanceDocPage(KitBitmap& page, MfDocMode mode, int level) {
    const int16_t s = level == 0 ? 1 : level == 1 ? 2 : 3;
    MfEnhanceParams params{};
    int recordError = 0;
    switch (mode) {
        case MfDocMode::A: params = {1, s, 0, 0}; recordError = MF_ERR_DOC_A; break;
        case MfDocMode::B: params = {0, 0, 0, s}; recordError = MF_ERR_DOC_B; break;
        case MfDocMode::C: params = {0, 0, s, 0}; recordError = MF_ERR_DOC_C; break;
        case MfDocMode::Combined: params = {1, 1, 2, 0}; recordError = MF_ERR_DOC_COMBINED; break;
    }
    CMfRecord record;
    if (!record.FromPage(page)) return recordError;
    const int result = MfEnhanceDocImage(record.get(), &params, 0, 0);
    if (result != 0) return result;
    return record.ToPage(page);
}
