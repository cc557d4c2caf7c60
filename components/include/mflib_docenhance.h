/* Document enhancement library: background cleaning (mode A), speck and
 * noise removal (mode B) and stroke contrast and sharpening (mode C) of a
 * scanned page held in an image record (mflib_record.h). */
#ifndef MFLIB_DOCENHANCE_H
#define MFLIB_DOCENHANCE_H

#include "mflib_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results; on any nonzero result the record is left exactly as it was. */
enum {
    MF_ENH_OK = 0,
    MF_ENH_BAD_PARAMETERS = 1,    /* parameter values outside their ranges, or no mode asked */
    MF_ENH_LOW_RESOLUTION = 11,   /* mode B on a page below 200 dots per inch */
    MF_ENH_FAILED = 12,           /* out of memory or an internal failure */
    MF_ENH_CANNOT_HANDLE = 22,    /* record the library does not take */
};

/* Modes run in the order A, B, C; each strength is 1 gentle, 2, 3 strong.
 * p1 1: mode A with strength p2 (p1 0: no mode A, p2 must be 0);
 * p3 1..3: mode C with that strength; p4 1..3: mode B with that strength. */
typedef struct MfEnhanceParams {
    int16_t p1;
    int16_t p2;
    int16_t p3;
    int16_t p4;
} MfEnhanceParams;

/* reserved1 and reserved2 must be 0. */
MFLIB_EXPORT int32_t MfEnhanceDocImage(MfImageRecord* image, const MfEnhanceParams* params,
                                       int32_t reserved1, int32_t reserved2);

typedef int32_t (*MfEnhanceDocImageFn)(MfImageRecord*, const MfEnhanceParams*, int32_t, int32_t);

#ifdef __cplusplus
}
#endif

#endif
