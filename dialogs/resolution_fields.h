// The size and resolution dialog's linked quantities without the window: the
// five texts as the dialog's fields show them, the width and height in
// millimetres, inches and pixels, the resolution and the fixed width-to-height
// ratio, with the rules that rewrite every field from the one being typed in
// and the range checks of each field. The width-to-height ratio never
// changes; a new resolution keeps the size in inches.
#pragma once

#include <array>
#include <string>

enum class ResolutionField { Width, Height, Dpi, WidthPx, HeightPx };
inline constexpr size_t RESOLUTION_FIELD_COUNT = 5;

// Units of the width and height fields, in the order of their lists.
inline constexpr int RES_UNIT_MM = 0;
inline constexpr int RES_UNIT_INCH = 1;
inline constexpr int RES_UNIT_PIXELS = 2;

// Longest text of a field.
inline constexpr size_t RES_FIELD_MAX_CHARS = 10;

class CResolutionFields {
public:
    // The page's size in pixels and resolution (dots per inch); every text is
    // then formatted, both units millimetres.
    void Open(int widthPx, int heightPx, int dpi);

    std::string& Text(ResolutionField field) { return m_texts[size_t(field)]; }
    const std::string& Text(ResolutionField field) const { return m_texts[size_t(field)]; }
    int GetWidthUnit() const { return m_nWidthUnit; }
    int GetHeightUnit() const { return m_nHeightUnit; }
    void SetUnits(int widthUnit, int heightUnit);

    // 72 to 600 dots per inch: another field may be edited only then.
    bool IsDpiInRange() const;

    struct EditResult {
        bool bParsed = true;        // the text was a number of the field's kind
        bool bZeroPrefixed = false;  // a "0" was put in front of a leading point
    };
    // The editing rule of field, whose text is set as typed: the text is read
    // (a failed parse counts as 0, so the linked quantities become 0), every
    // quantity recomputed from it and every field formatted again (not after
    // a failed resolution, nor for an emptied pixel field), the typed field
    // keeping its length.
    EditResult Edit(ResolutionField field);

    // The field's range check: 0 when in range, else its message id; below
    // says the value lies under the range. The resolution is checked on OK only.
    int Check(ResolutionField field, bool* below = nullptr) const;
    // The checks of OK in their order; 0, or the first message and its field.
    int CheckAll(ResolutionField& field) const;

    // The new size in pixels and resolution, each truncated to a whole number.
    void GetResult(int& widthPx, int& heightPx, int& dpi) const;

private:
    bool CountsPixels(ResolutionField field) const;
    void SetFromWidth(double value, int unit);
    void SetFromHeight(double value, int unit);
    void FormatAll();

    std::array<std::string, RESOLUTION_FIELD_COUNT> m_texts;  // m_strWidth, m_strHeight, m_strDpi, m_strWidthPx, m_strHeightPx
    int m_nWidthUnit = RES_UNIT_MM;
    int m_nHeightUnit = RES_UNIT_MM;
    double m_dWidthMm = 0, m_dHeightMm = 0;
    double m_dWidthIn = 0, m_dHeightIn = 0;
    double m_dWidthPx = 0, m_dHeightPx = 0;
    double m_dDpi = 0;
    double m_dAspect = 1;   // width / height in pixels, fixed at opening
};
