// Filters and tone adjustments of the imaging kit. Each changes the bitmap in
// place and returns KIT_SUCCESS or a negative KitResult.
#pragma once

#include "kit_bitmap.h"

int KitDespeckle(KitBitmap& bitmap);                 // small isolated specks removed
int KitAutoLevels(KitBitmap& bitmap);                // histogram stretch / equalisation
int KitInvert(KitBitmap& bitmap);                    // negative image
int KitSmooth(KitBitmap& bitmap, int size, int strength);  // smoothing, size in pixels, strength 0..1000
int KitSharpen(KitBitmap& bitmap, int amount);       // -1000..1000, negative blurs

int KitAdjustBrightness(KitBitmap& bitmap, int amount);   // -1000..1000, 0 neutral
int KitAdjustContrast(KitBitmap& bitmap, int amount);     // -1000..1000, 0 neutral
int KitAdjustGamma(KitBitmap& bitmap, int hundredths);    // 10..500, 100 neutral
int KitAdjustSaturation(KitBitmap& bitmap, int amount);   // -1000..1000, 0 neutral
// Per-channel factors 0.0 .. 2.0, 1.0 neutral.
int KitAdjustChannels(KitBitmap& bitmap, double red, double green, double blue);
// The tone dialog's starting value v for gamma: the page's estimated gamma in
// hundredths (100 = neutral), within 10..500.
int KitEstimateGamma(const KitBitmap& bitmap);
