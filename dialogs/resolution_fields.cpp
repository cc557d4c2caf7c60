// Linked size and resolution quantities: conversions, formatting, checks.
#include "resolution_fields.h"

#include "message_ids.h"
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Keeps a width, a height and a resolution in step across millimetres, inches and pixels. Open
// sets the starting values and the fixed ratio, so it must run first. Edit then parses the text
// the caller put in one field, SetFromWidth or SetFromHeight derives the other sizes as doubles,
// and FormatAll turns those doubles back into texts. The doubles carry the precision between
// edits, while the millimetre and inch checks read the texts as shown.
constexpr double MM_PER_INCH = 25.4;
// Millimetres to inches by this decimal, not by 1 / 25.4.
constexpr double INCHES_PER_MM = 0.03937007874;

constexpr double MIN_DPI = 72, MAX_DPI = 600;
constexpr double MIN_PIXELS = 1, MAX_PIXELS = 65535;
constexpr double MIN_INCHES = 1, MAX_INCHES = 90;
// 2286 is 90 x 25.4, so the upper limits of both units agree. The lower ones do not: 10 mm passes
// in millimetres, but as 0.39 inch it is under the inch minimum.
constexpr double MIN_MM = 1, MAX_MM = 2286;

constexpr int DECIMALS = 10;

// A number of pixels or dots per inch as a whole number, truncated; values
// outside 0 .. 2^32 - 1 (and NaN) are held at its ends.
uint32_t Whole(double value) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN ends here
    // too. Both tests must precede the cast, which is undefined for a double outside the range of
    // uint32_t.
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return uint32_t(value);
}

std::string FormatWhole(double value) {
    char text[16];
    // to_chars writes no terminating NUL, so the string is built from the end pointer; ten digits
    // is the longest result.
    const auto end = std::to_chars(text, text + sizeof text, Whole(value)).ptr;
    return std::string(text, end);
}

// Ten decimals, whatever the locale's decimal sign.
std::string FormatDecimal(double value) {
    // The largest double has 309 digits before the point; with sign, point and ten decimals that
    // is 321 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, DECIMALS);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// The number a text starts with, as the C library's conversion reads it (0 for none).
double LeadingNumber(const std::string& text) {
    // from_chars does not skip blanks by itself, hence the loop. It stops at the first character
    // that does not fit, so "12abc" gives 12, and it expects '.', which is what FormatDecimal
    // writes.
    double value = 0;
    const char* first = text.data();
    while (first < text.data() + text.size() && (*first == ' ' || *first == '\t')) ++first;
    if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc()) return 0;
    return value;
}

bool Outside(double value, double low, double high, bool* below) {
    if (below) *below = value < low;
    return value < low || value > high;
}

}  // namespace

// Pixels and resolution are the source here: 2480 pixels at 300 dpi give 8.2667 inches and then
// 209.9733 mm. A height or resolution of 0 or less takes a fallback instead of a division.
void CResolutionFields::Open(int widthPx, int heightPx, int dpi) {
    m_nWidthUnit = m_nHeightUnit = RES_UNIT_MM;
    m_dWidthPx = widthPx;
    m_dHeightPx = heightPx;
    m_dDpi = dpi;
    m_dAspect = heightPx > 0 ? m_dWidthPx / m_dHeightPx : 1;
    m_dWidthIn = m_dDpi > 0 ? m_dWidthPx / m_dDpi : 0;
    m_dHeightIn = m_dDpi > 0 ? m_dHeightPx / m_dDpi : 0;
    m_dWidthMm = m_dWidthIn * MM_PER_INCH;
    m_dHeightMm = m_dHeightIn * MM_PER_INCH;
    FormatAll();
}

// Stores the units without touching the texts. Until the next formatting the fields hold numbers
// of the old unit, and Edit(Width) or Edit(Height) would read them in the new one.
void CResolutionFields::SetUnits(int widthUnit, int heightUnit) {
    m_nWidthUnit = widthUnit;
    m_nHeightUnit = heightUnit;
}

bool CResolutionFields::IsDpiInRange() const { return m_dDpi >= MIN_DPI && m_dDpi <= MAX_DPI; }

bool CResolutionFields::CountsPixels(ResolutionField field) const {
    switch (field) {
        case ResolutionField::Width: return m_nWidthUnit == RES_UNIT_PIXELS;
        case ResolutionField::Height: return m_nHeightUnit == RES_UNIT_PIXELS;
        case ResolutionField::WidthPx: case ResolutionField::HeightPx: return true;
        default: return false;
    }
}

void CResolutionFields::SetFromWidth(double value, int unit) {
    switch (unit) {
        case RES_UNIT_MM:
            m_dWidthMm = value;
            m_dHeightMm = value / m_dAspect;
            m_dWidthIn = m_dWidthMm * INCHES_PER_MM;
            m_dHeightIn = m_dHeightMm * INCHES_PER_MM;
            m_dWidthPx = m_dDpi * m_dWidthIn;
            m_dHeightPx = m_dDpi * m_dHeightIn;
            break;
        case RES_UNIT_INCH:
            m_dWidthIn = value;
            m_dHeightIn = value / m_dAspect;
            m_dWidthMm = m_dWidthIn * MM_PER_INCH;
            m_dHeightMm = m_dHeightIn * MM_PER_INCH;
            m_dWidthPx = m_dWidthIn * m_dDpi;
            m_dHeightPx = m_dHeightIn * m_dDpi;
            break;
        // Pixels, and any unit value other than the two above. The resolution must not be 0, as it
        // is the divisor.
        default:
            m_dWidthPx = value;
            m_dHeightPx = value / m_dAspect;
            m_dWidthIn = m_dWidthPx / m_dDpi;
            m_dHeightIn = m_dHeightPx / m_dDpi;
            m_dWidthMm = m_dWidthIn * MM_PER_INCH;
            m_dHeightMm = m_dHeightIn * MM_PER_INCH;
            break;
    }
}

// The mirror of SetFromWidth: the height leads and the width is the height times the ratio, so
// 1000 pixels at 0.75 give 750.
void CResolutionFields::SetFromHeight(double value, int unit) {
    switch (unit) {
        case RES_UNIT_MM:
            m_dHeightMm = value;
            m_dWidthMm = value * m_dAspect;
            m_dHeightIn = m_dHeightMm * INCHES_PER_MM;
            m_dWidthIn = m_dWidthMm * INCHES_PER_MM;
            m_dHeightPx = m_dDpi * m_dHeightIn;
            m_dWidthPx = m_dDpi * m_dWidthIn;
            break;
        case RES_UNIT_INCH:
            m_dHeightIn = value;
            m_dWidthIn = value * m_dAspect;
            m_dHeightMm = m_dHeightIn * MM_PER_INCH;
            m_dWidthMm = m_dWidthIn * MM_PER_INCH;
            m_dHeightPx = m_dHeightIn * m_dDpi;
            m_dWidthPx = m_dWidthIn * m_dDpi;
            break;
        default:
            m_dHeightPx = value;
            m_dWidthPx = value * m_dAspect;
            m_dHeightIn = m_dHeightPx / m_dDpi;
            m_dWidthIn = m_dWidthPx / m_dDpi;
            m_dHeightMm = m_dHeightIn * MM_PER_INCH;
            m_dWidthMm = m_dWidthIn * MM_PER_INCH;
            break;
    }
}

void CResolutionFields::FormatAll() {
    auto sized = [](int unit, double mm, double in, double px) {
        return unit == RES_UNIT_MM ? FormatDecimal(mm) : unit == RES_UNIT_INCH ? FormatDecimal(in) : FormatWhole(px);
    };
    Text(ResolutionField::Width) = sized(m_nWidthUnit, m_dWidthMm, m_dWidthIn, m_dWidthPx);
    Text(ResolutionField::Height) = sized(m_nHeightUnit, m_dHeightMm, m_dHeightIn, m_dHeightPx);
    Text(ResolutionField::Dpi) = FormatWhole(m_dDpi);
    Text(ResolutionField::WidthPx) = FormatWhole(m_dWidthPx);
    Text(ResolutionField::HeightPx) = FormatWhole(m_dHeightPx);
    // Shortens decimals without rounding: "209.9733333333" becomes "209.973333". Whole numbers
    // have at most ten digits and are not cut.
    for (std::string& text : m_texts)
        if (text.size() > RES_FIELD_MAX_CHARS) text.resize(RES_FIELD_MAX_CHARS);
}

CResolutionFields::EditResult CResolutionFields::Edit(ResolutionField field) {
    EditResult result;
    std::string& text = Text(field);
    if (!text.empty() && text.front() == '.') {
        text.insert(text.begin(), '0');
        result.bZeroPrefixed = true;
    }
    double value = 0;
    result.bParsed = CountsPixels(field) ? ParseWholeNumber(text, value) : ParseDecimal(text, value);
    if (!result.bParsed) value = 0;
    // Taken after the "0" was put in front, so that ".5" counts as three characters and stays
    // "0.5". FormatAll overwrites the typed field as well; cutting it back to this length turns
    // "21.0000000" into the typed "21" again, and keeps an emptied field empty.
    const size_t typedLength = text.size();
    switch (field) {
        case ResolutionField::Width: SetFromWidth(value, m_nWidthUnit); break;
        case ResolutionField::Height: SetFromHeight(value, m_nHeightUnit); break;
        case ResolutionField::WidthPx: SetFromWidth(value, RES_UNIT_PIXELS); break;
        case ResolutionField::HeightPx: SetFromHeight(value, RES_UNIT_PIXELS); break;
        // Inches are left alone, so half-typed values do no lasting harm: 8 inches give 24, 240
        // and 2400 pixels as 3, 30 and 300 are typed. At 0 the pixels keep their last values.
        case ResolutionField::Dpi:
            m_dDpi = value;
            // The size in inches stays; the pixels follow the resolution.
            if (m_dDpi != 0) {
                m_dWidthPx = m_dDpi * m_dWidthIn;
                m_dHeightPx = m_dDpi * m_dHeightIn;
            }
            break;
    }
    const bool pixelField = field == ResolutionField::WidthPx || field == ResolutionField::HeightPx;
    if (m_dDpi > 0 && (!pixelField || typedLength > 0)) FormatAll();
    if (text.size() > typedLength) text.resize(typedLength);
    return result;
}

// Millimetres and inches are judged by the text, pixels and resolution by the unrounded double:
// 71.9 dpi is refused although the field shows 71.
int CResolutionFields::Check(ResolutionField field, bool* below) const {
    if (below) *below = false;
    switch (field) {
        case ResolutionField::Width:
            if (m_nWidthUnit == RES_UNIT_MM)
                return Outside(LeadingNumber(Text(field)), MIN_MM, MAX_MM, below) ? MSG_RES_WIDTH_MM_RANGE : 0;
            if (m_nWidthUnit == RES_UNIT_INCH)
                return Outside(LeadingNumber(Text(field)), MIN_INCHES, MAX_INCHES, below) ? MSG_RES_WIDTH_INCHES_RANGE : 0;
            return Outside(m_dWidthPx, MIN_PIXELS, MAX_PIXELS, below) ? MSG_RES_WIDTH_PIXELS_RANGE : 0;
        case ResolutionField::Height:
            if (m_nHeightUnit == RES_UNIT_MM)
                return Outside(LeadingNumber(Text(field)), MIN_MM, MAX_MM, below) ? MSG_RES_HEIGHT_MM_RANGE : 0;
            if (m_nHeightUnit == RES_UNIT_INCH)
                return Outside(LeadingNumber(Text(field)), MIN_INCHES, MAX_INCHES, below) ? MSG_RES_HEIGHT_INCHES_RANGE : 0;
            return Outside(m_dHeightPx, MIN_PIXELS, MAX_PIXELS, below) ? MSG_RES_HEIGHT_PIXELS_RANGE : 0;
        case ResolutionField::WidthPx:
            return Outside(m_dWidthPx, MIN_PIXELS, MAX_PIXELS, below) ? MSG_RES_WIDTH_PIXELS_RANGE : 0;
        case ResolutionField::HeightPx:
            return Outside(m_dHeightPx, MIN_PIXELS, MAX_PIXELS, below) ? MSG_RES_HEIGHT_PIXELS_RANGE : 0;
        case ResolutionField::Dpi:
            return Outside(m_dDpi, MIN_DPI, MAX_DPI, below) ? MSG_RES_DPI_RANGE : 0;
    }
    return 0;
}

// The order of this list decides which message comes first when several fields are wrong; field is
// written only on a failure.
int CResolutionFields::CheckAll(ResolutionField& field) const {
    for (ResolutionField f : {ResolutionField::Width, ResolutionField::WidthPx, ResolutionField::Height,
                              ResolutionField::HeightPx, ResolutionField::Dpi}) {
        if (const int message = Check(f)) {
            field = f;
            return message;
        }
    }
    return 0;
}

void CResolutionFields::GetResult(int& widthPx, int& heightPx, int& dpi) const {
    // Whole can return up to 4294967295, which an int cannot hold, hence the cap before the cast.
    widthPx = int(std::min<uint32_t>(Whole(m_dWidthPx), INT32_MAX));
    heightPx = int(std::min<uint32_t>(Whole(m_dHeightPx), INT32_MAX));
    dpi = int(std::min<uint32_t>(Whole(m_dDpi), INT32_MAX));
}
