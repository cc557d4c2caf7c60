// Reads the TIFF page libtiff is positioned on and turns it into the picture
// the PDF embeds: G4 strips copied as they are when they can be, else the
// page decoded and encoded again (G4 for bilevel, Flate for palette and
// 2- or 4-bit grey, JPEG for grey and colour photographs).
#pragma once

#include "pdf_image.h"

#include <tiffio.h>

// JPEG quality of grey and colour pages (libjpeg's 0..100 scale).
inline constexpr int PDF_JPEG_QUALITY = 85;

// fileSize: bytes of the source file, the bound of any raw strip.
// Returns MF_PDF_OK or one of the plug-in's failure codes.
int ReadTiffPage(TIFF* tif, uint64_t fileSize, PdfImage& out);
