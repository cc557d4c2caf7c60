// Reads the TIFF page libtiff is positioned on and turns it into the picture
// the PDF embeds without losing anything: a G4 or G3 strip and a JPEG page's
// strips go in as they are stored; other bilevel pages are coded G4, and
// every other page is deflated as decoded (never coded as JPEG again).
#pragma once

#include "pdf_image.h"

#include <tiffio.h>

// fileSize: bytes of the source file, the bound of any raw strip.
// Returns MF_PDF_OK or one of the plug-in's failure codes.
int ReadTiffPage(TIFF* tif, uint64_t fileSize, PdfImage& out);
