/* Deskew library: automatic straightening of a scanned page and rotation by a
 * given angle, both on an image record (mflib_record.h). Results are 16-bit:
 * 0 done, MF_DESKEW_UNCHANGED when there was nothing to turn, and
 * MF_DESKEW_CANNOT_HANDLE for a record or arguments the library does not take;
 * with both of the last two the record is left exactly as it was. */
#ifndef MFLIB_DESKEW_H
#define MFLIB_DESKEW_H

#include "mflib_record.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { MF_DESKEW_OK = 0, MF_DESKEW_UNCHANGED = 2, MF_DESKEW_CANNOT_HANDLE = 22 };

/* Detects the skew (searched over -15..+15 degrees) and straightens the page,
 * keeping its size, uncovered area white. A page without a confident skew
 * (blank, photo, noise) or already straight (within a quarter of a degree) is
 * left untouched and gives MF_DESKEW_UNCHANGED; a page under 32 pixels a side
 * has no lines to measure and gives 22.
 * whiteFill must be 1; reserved1 and reserved2 must be 0. */
MFLIB_EXPORT int16_t MfDeskewImage(MfImageRecord* image, int32_t whiteFill, int32_t reserved1,
                                   int32_t reserved2);

/* Rotates by angleTenths (tenths of a degree, positive turns the page
 * clockwise as seen on screen); a whole number of turns (0 among them) leaves
 * the record untouched and gives MF_DESKEW_UNCHANGED. enlarge 0 keeps the
 * page size, 1 grows the canvas to hold the whole page; whiteFill must be 1;
 * reserved1 and reserved2 must be 0. Grey and colour pages are interpolated,
 * bilevel pages sheared. */
MFLIB_EXPORT int16_t MfRotateImage(MfImageRecord* image, int32_t angleTenths, int32_t enlarge,
                                   int32_t whiteFill, int32_t reserved1, int32_t reserved2);

typedef int16_t (*MfDeskewImageFn)(MfImageRecord*, int32_t, int32_t, int32_t);
typedef int16_t (*MfRotateImageFn)(MfImageRecord*, int32_t, int32_t, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif

#endif
