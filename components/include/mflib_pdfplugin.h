/* PDF plug-in: converts a multi-page TIFF file (or a JPEG file) into a
 * compact PDF, one page per TIFF page, losing nothing: CCITT and JPEG data go
 * in as stored, other pages deflated. Loaded at run time; its entry point
 * takes the source and target paths in one UTF-16 string, "source?target?";
 * a second one also tells a caller which page it is on. */
#ifndef MFLIB_PDFPLUGIN_H
#define MFLIB_PDFPLUGIN_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of ConvertToPDF1. */
enum {
    MF_PDF_OK = 0,
    MF_PDF_BAD_CALL = 1003,          /* argument string malformed, empty path, or mode not 1 */
    MF_PDF_SOURCE_UNREADABLE = 3001, /* source missing or cannot be opened as a TIFF */
    MF_PDF_TARGET_UNWRITABLE = 3004, /* target folder missing or not writable */
    MF_PDF_SOURCE_CORRUPT = 3005,    /* a page's data is damaged or truncated */
    MF_PDF_UNSUPPORTED_PAGE = 4001,  /* a page of a kind the plug-in does not convert */
    MF_PDF_WRITE_FAILED = 5004,      /* writing the target failed part way (disk full) */
    MF_PDF_NO_MEMORY = 6000,         /* page too large or out of memory */
    MF_PDF_ENCODER_FAILED = 7000,    /* an image encoder failed */
};

/* paths: UTF-16 (native byte order), NUL-terminated; mode must be 1. The
 * target is written beside itself first and renamed into place, so a failure
 * leaves any earlier file of that name as it was. */
#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
int32_t ConvertToPDF1(const char16_t* paths, int32_t mode);

typedef int32_t (*ConvertToPDF1Fn)(const char16_t*, int32_t);

/* Called before each page is converted: page from 1, of pageCount pages;
 * on the converting thread. */
typedef void (*MfPdfProgressFn)(void* context, int32_t page, int32_t pageCount);

/* ConvertToPDF1 with progress (null: none). */
#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
int32_t ConvertToPDF1Progress(const char16_t* paths, int32_t mode, MfPdfProgressFn progress, void* context);

typedef int32_t (*ConvertToPDF1ProgressFn)(const char16_t*, int32_t, MfPdfProgressFn, void*);

#ifdef __cplusplus
}
#endif

#endif
