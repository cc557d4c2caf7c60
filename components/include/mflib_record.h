/* Image record shared by the deskew and document enhancement libraries: the
 * page's shape, resolution and pixel rows as one little-endian block. The
 * fields keep the offsets of the 32-bit layout (28 bytes there); on a 64-bit
 * system the row pointer at offset 24 is 8 bytes wide, so the record is 32. */
#ifndef MFLIB_RECORD_H
#define MFLIB_RECORD_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define MFLIB_EXPORT __attribute__((visibility("default")))
#else
#define MFLIB_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Values of MfImageRecord.kind. */
enum { MF_KIND_COLOR = 0, MF_KIND_GREY = 1, MF_KIND_BILEVEL = 2 };

/* Rows: top row first, each bytesPerRow long, in one block from malloc.
 * Colour rows are red, green, blue per pixel; grey one byte per pixel (0 black);
 * bilevel one bit per pixel, most significant bit first, 1 meaning black.
 * A library that replaces the rows frees the block it was given and leaves a
 * new malloc block in the record, which the caller frees with free(). */
typedef struct MfImageRecord {
    int32_t width;            /* pixels */
    int32_t height;           /* rows */
    int32_t bytesPerRow;      /* ((width * bits per pixel + 31) / 32) * 4, at least 1 */
    uint16_t xDpi;            /* dots per inch */
    uint16_t yDpi;            /* dots per inch */
    uint8_t bitsPerSample;    /* 1 bilevel, else 8 */
    uint8_t samplesPerPixel;  /* 1 bilevel and grey, 3 colour */
    uint8_t reserved18;       /* 0 */
    uint8_t kind;             /* MF_KIND_* */
    uint8_t reserved20;       /* 0 */
    uint8_t reserved21;       /* 0 */
    uint16_t padding22;
    uint8_t* rows;
} MfImageRecord;

#ifdef __cplusplus
}
static_assert(offsetof(MfImageRecord, xDpi) == 12 && offsetof(MfImageRecord, bitsPerSample) == 16 &&
                  offsetof(MfImageRecord, kind) == 19 && offsetof(MfImageRecord, padding22) == 22 &&
                  offsetof(MfImageRecord, rows) == 24,
              "image record layout");
#endif

#endif
