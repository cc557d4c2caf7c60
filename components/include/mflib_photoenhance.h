/* Photo enhancement library: automatic correction (levels, white balance,
 * moderate contrast and saturation) and five preset scene treatments of a
 * colour photograph held by an integer image handle. Every call but MfInit
 * needs the library initialised; all return 0 on success. */
#ifndef MFLIB_PHOTOENHANCE_H
#define MFLIB_PHOTOENHANCE_H

#include <stdint.h>

#if defined(__GNUC__)
#define MFLIB_PHOTO_EXPORT __attribute__((visibility("default")))
#else
#define MFLIB_PHOTO_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MF_PHOTO_OK = 0,
    MF_PHOTO_NOT_INITIALISED = 1,  /* a call before MfInit or after the last MfDeinit */
    MF_PHOTO_BAD_HANDLE = 2,       /* no image with that handle */
    MF_PHOTO_BAD_ARGUMENT = 3,     /* null pointer, shape, layout or scene not accepted */
    MF_PHOTO_NO_MEMORY = 4,
};

/* Preset scenes of MfEnhancePresetScene. */
enum {
    MF_SCENE_LANDSCAPE = 0,  /* vivid: stronger saturation, blues and greens lifted, crisp contrast */
    MF_SCENE_INDOOR = 3,     /* warm artificial light: cools a yellow-orange cast, neutral greys */
    MF_SCENE_NIGHT = 4,      /* low light: lifts dark tones strongly, smooths sensor noise */
    MF_SCENE_BACKLIT = 5,    /* backlit subject: opens shadows, keeps highlights */
    MF_SCENE_PORTRAIT = 6,   /* skin: gentle contrast, warm skin tones, slight softening */
};

/* Nests: every MfInit is matched by one MfDeinit; the last one frees all images. */
MFLIB_PHOTO_EXPORT int32_t MfInit(void);
MFLIB_PHOTO_EXPORT int32_t MfDeinit(void);

/* Copies the pixels into a new image. samplesPerPixel 3 (red, green, blue),
 * bitsPerSample 8, rowBytes >= width * 3; resolutions in dots per inch;
 * rowOrder 0 (top row first), colourModel 5 (RGB), flags 0. */
MFLIB_PHOTO_EXPORT int32_t MfCreateImage(int32_t width, int32_t height, int32_t samplesPerPixel,
                                         int32_t bitsPerSample, int32_t rowBytes, double xDpi,
                                         double yDpi, int32_t rowOrder, int32_t colourModel,
                                         int32_t flags, const uint8_t* rows, int32_t* handle);

/* Automatic enhancement; mode 0 and reserved 0 only. */
MFLIB_PHOTO_EXPORT int32_t MfEnhance(int32_t handle, int32_t mode, int32_t reserved);

/* Applies count (1..8) preset scenes from scenes[] in order; reserved 0. */
MFLIB_PHOTO_EXPORT int32_t MfEnhancePresetScene(int32_t handle, const int32_t* scenes, int32_t count,
                                                int32_t reserved1, int32_t reserved2);

/* Shape of the image: rowBytes is width * bytesPerPixel (no padding); the
 * colour model is 5; scenesApplied counts the treatments done; description
 * receives a NUL-terminated text (at most 2048 bytes) naming them. */
MFLIB_PHOTO_EXPORT int32_t MfGetImageInfo(int32_t handle, int32_t* width, int32_t* height,
                                          int32_t* bytesPerPixel, int32_t* bitsPerSample,
                                          int32_t* rowBytes, double* xDpi, double* yDpi,
                                          int32_t* colourModel, int32_t* scenesApplied,
                                          char* description);

/* Copies the pixels, width * height * bytesPerPixel bytes, top row first. */
MFLIB_PHOTO_EXPORT int32_t MfGetImageBits(int32_t handle, uint8_t* buffer);

MFLIB_PHOTO_EXPORT int32_t MfDeleteImage(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif
