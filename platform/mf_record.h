// The processing libraries' image record on the editor's side: a page's kit
// bitmap put into a record (grey palettes applied, bilevel bits turned to
// 1 = black, blue-green-red swapped to red-green-blue) and a record turned
// back into a new kit bitmap, with the resolutions passed as a DIB carries
// them (pels per metre) on the way.
#pragma once

#include "kit_bitmap.h"
#include "mflib_record.h"

// Wrapper result when a page cannot go into a record or come back from one.
inline constexpr int MF_ERR_RECORD = -7;

// Pels per metre as a DIB stores them: dpi * 1000 / 25.4, truncated.
int32_t MfPelsPerMetreFromDpi(double dpi);
// Dots per inch of a DIB's pels per metre: ppm / 1000 * 25.4 (not rounded).
double MfDpiFromPelsPerMetre(int32_t pelsPerMetre);
// The kit's whole dots per inch for a resolution that went through a DIB.
int32_t MfKitDpiFromPelsPerMetre(int32_t pelsPerMetre);

// A record whose pixel rows it owns (malloc'd; freed with free(), as the
// libraries may replace them with their own malloc block).
class CMfRecord {
public:
    CMfRecord() = default;
    ~CMfRecord();
    CMfRecord(const CMfRecord&) = delete;
    CMfRecord& operator=(const CMfRecord&) = delete;

    MfImageRecord* get() { return &m_record; }
    const MfImageRecord& record() const { return m_record; }

    // Fills the record from page: 1-bit and 8-bit grey pages and 24-bit pages
    // only. False (record empty) for any other page or when memory runs out.
    bool FromPage(const KitBitmap& page);
    // Replaces page by a new kit bitmap built from the record: 0, or
    // MF_ERR_RECORD (page untouched) for a record that does not hold a valid
    // image or when memory runs out.
    int ToPage(KitBitmap& page) const;

private:
    MfImageRecord m_record{};
};
