// Conversions between the libraries' image record and Leptonica's PIX, and
// the record checks both record libraries share. Internal to the component
// libraries; nothing here is exported.
#pragma once

#include "mflib_record.h"

#include <leptonica/allheaders.h>

#include <memory>

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Largest pixel block a library accepts (bytes of rows), as the editor's kit.
inline constexpr uint64_t MF_MAX_RECORD_BYTES = uint64_t(2) << 30;

// True when the record is one the libraries take: a known kind with matching
// samples, positive sizes, the exact row length, rows present.
bool RecordIsValid(const MfImageRecord& record);

// PIX of the record's pixels: 1 bpp (1 black), 8 bpp grey, or 32 bpp RGB;
// resolution copied. Null when memory runs out.
PixPtr PixFromRecord(const MfImageRecord& record);

// Puts pix (1, 8 or 32 bpp, of the record's kind) into the record: a new
// malloc block for the rows, the old block freed, shape fields updated.
// False (record unchanged) when memory runs out or the depth does not match.
bool PixToRecord(PIX* pix, MfImageRecord& record);

// Leptonica prints a message for every failed call; the libraries report
// through their result codes instead.
void SilenceLeptonica();
