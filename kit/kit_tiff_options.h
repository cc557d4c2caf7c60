// What the kit's TIFF readers share over libtiff: the open options (silent
// handlers, no single allocation beyond the kit's page limit) and the reading
// of a resolution tag in dots per inch.
#pragma once

#include <tiffio.h>

// Options for TIFFFdOpenExt; owned by the kit for the life of the process.
TIFFOpenOptions* KitTiffOpenOptions();

// Dots per inch of a resolution tag of the current directory; 0 when absent,
// absurd or in no real unit.
int KitTiffTagDpi(TIFF* tif, ttag_t tag);
