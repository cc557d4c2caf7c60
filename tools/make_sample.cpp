// Writes the bundled sample document: three 300 dpi A4 pages that look like
// scans, with real text set in a system font (found through fontconfig,
// drawn with FreeType): a letter on a bilevel fax page with specks, a grey
// page scanned 2.5 degrees askew on uneven paper, and a colour page with a
// photograph. For the demo and for trying things out.
#include "kit_file.h"
#include "kit_formats.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
constexpr double kPointPx = 300.0 / 72.0;     // pixels per typographic point at 300 dpi

uint32_t Next(uint32_t& r) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
}

// Ink coverage of a page, 0 (paper) to 255 (full ink), one byte a pixel.
struct Coverage {
    std::vector<uint8_t> ink = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0);
    uint8_t& At(int x, int y) { return ink[size_t(y) * kWidth + size_t(x)]; }
    uint8_t Get(int x, int y) const {
        return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0 : ink[size_t(y) * kWidth + size_t(x)];
    }
};

// The file of the system font fontconfig picks for pattern ("serif", "sans:bold").
std::string FontFile(const char* pattern) {
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    std::string file;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return file;
}

// One face at one size, setting lines of text into a coverage.
class Typesetter {
public:
    Typesetter(FT_Library library, const std::string& file, double points) {
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &m_face) != 0) {
            m_face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(points * kPointPx));
        m_lineHeight = int(points * kPointPx * 1.35);
    }
    ~Typesetter() {
        if (m_face) FT_Done_Face(m_face);
    }
    Typesetter(const Typesetter&) = delete;
    Typesetter& operator=(const Typesetter&) = delete;
    bool IsOk() const { return m_face != nullptr; }
    int LineHeight() const { return m_lineHeight; }

    // Width of text in pixels.
    int Width(const std::string& text) {
        int w = 0;
        for (unsigned char c : text)
            if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0) w += int(m_face->glyph->advance.x >> 6);
        return w;
    }
    // Sets text with its baseline at y from x; the pen position after it.
    int Line(Coverage& page, int x, int y, const std::string& text) {
        for (unsigned char c : text) {
            if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = m_face->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int px = x + g->bitmap_left + int(col), py = y - g->bitmap_top + int(row);
                    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                    uint8_t& dst = page.At(px, py);
                    dst = std::max(dst, g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]);
                }
            x += int(g->advance.x >> 6);
        }
        return x;
    }
    // Sets text as a paragraph wrapped to width from (x, y), y the first
    // baseline; the baseline after its last line.
    int Paragraph(Coverage& page, int x, int y, int width, const std::string& text) {
        std::string line, word;
        const auto flush = [&] {
            Line(page, x, y, line);
            y += m_lineHeight;
            line.clear();
        };
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != ' ') {
                word += text[i];
                continue;
            }
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(candidate) > width) {
                flush();
                line = word;
            } else {
                line = candidate;
            }
            word.clear();
        }
        if (!line.empty()) flush();
        return y;
    }

private:
    FT_Face m_face = nullptr;
    int m_lineHeight = 0;
};

const char* const kLetter[] = {
    "Thank you for your letter of 28 November and for the papers you sent with it. We have entered the "
    "contract, the two amendments and the correspondence of last spring in the archive, each under the "
    "reference number given above, so that they can be found again by anyone in the office.",
    "Some of the older pages were faint and a few had been copied at an angle; we have scanned them again "
    "at 300 dots per inch and straightened them, so that every page now reads from edge to edge. Where a "
    "page carried handwritten notes in the margin, the notes have been kept as they were.",
    "Please check the enclosed list of documents. Should anything be missing or filed under the wrong "
    "heading, a short note to this office is enough and we will correct the entry within the week.",
};

const char* const kReport[] = {
    "1. Purpose. This report describes the state of the records kept in the basement store at the end of "
    "the year, the work done on them since March and the work that remains to be done before the move.",
    "2. Condition. Most files are in good order. About one box in twenty shows damp along its lower edge; "
    "the papers inside were dried, flattened and copied, and the copies are filed with the originals.",
    "3. Scanning. Eleven thousand pages were scanned in the year, two thirds of them in black and white. "
    "Pages with photographs or coloured stamps were scanned in colour, the rest in shades of grey.",
    "4. Next steps. The remaining boxes will be listed in January. The store will be emptied in February, "
    "and the shelves in the new building will be ready to take the boxes from the first of March.",
};

// Sets the letter: letterhead, addresses, date, salutation, paragraphs, closing.
bool SetLetter(FT_Library ft, Coverage& page) {
    Typesetter head(ft, FontFile("sans:bold"), 20), small(ft, FontFile("sans"), 9), body(ft, FontFile("serif"), 11);
    if (!head.IsOk() || !small.IsOk() || !body.IsOk()) return false;
    const int left = 300, width = kWidth - 600;
    head.Line(page, left, 420, "Harbour Records Office");
    small.Line(page, left, 500, "12 Quay Street  -  Port Ellen  -  Telephone 0149 552 300");
    for (int x = left; x < left + width; ++x)
        for (int y = 530; y < 536; ++y) page.At(x, y) = 255;
    int y = 760;
    for (const char* line : {"Mrs A. Lindqvist", "7 Mill Lane", "Northbridge NB4 2QT"}) {
        body.Line(page, left, y, line);
        y += body.LineHeight();
    }
    body.Line(page, kWidth - 300 - body.Width("14 December"), 760, "14 December");
    y += body.LineHeight() * 2;
    body.Line(page, left, y, "Our reference: HR/2291/B");
    y += body.LineHeight() * 2;
    body.Line(page, left, y, "Dear Mrs Lindqvist,");
    y += body.LineHeight() * 2;
    for (const char* paragraph : kLetter) y = body.Paragraph(page, left, y, width, paragraph) + body.LineHeight() / 2;
    y += body.LineHeight();
    body.Line(page, left, y, "Yours sincerely,");
    y += body.LineHeight() * 4;
    body.Line(page, left, y, "J. MacArthur, Records Clerk");
    return true;
}

// Sets the report: a title and numbered paragraphs.
bool SetReport(FT_Library ft, Coverage& page) {
    Typesetter title(ft, FontFile("sans:bold"), 16), body(ft, FontFile("serif"), 11);
    if (!title.IsOk() || !body.IsOk()) return false;
    const int left = 300, width = kWidth - 600;
    title.Line(page, left, 450, "Annual Report on the Basement Store");
    int y = 650;
    for (const char* paragraph : kReport) y = body.Paragraph(page, left, y, width, paragraph) + body.LineHeight();
    return true;
}

// Sets the caption and heading of the photograph page; the photograph's place.
bool SetPhotoPage(FT_Library ft, Coverage& page) {
    Typesetter title(ft, FontFile("sans:bold"), 16), body(ft, FontFile("serif"), 11);
    if (!title.IsOk() || !body.IsOk()) return false;
    title.Line(page, 300, 450, "The New Building, Seen from the Harbour");
    const int below = body.Paragraph(page, 300, 2400, kWidth - 600,
                                     "The new records building on the east quay in the late afternoon. The "
                                     "store takes the two lower floors; the reading room faces the water.");
    return below > 2400;
}

// The photograph at (x, y, w, h) in the colour page (BGR rows): sky, sun,
// sea and a building, with film grain.
void Photograph(KitBitmap& colour, int x0, int y0, int w, int h, uint32_t& r) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double red, green, blue;
            if (v < 0.55) {  // sky, lighter to the horizon, the sun low on the right
                red = 120 + 110 * v, green = 160 + 70 * v, blue = 225 - 20 * v;
                const double sun = std::hypot(u - 0.78, v - 0.32);
                if (sun < 0.06) red = 255, green = 240, blue = 190;
                else if (sun < 0.2) red += (0.2 - sun) * 400, green += (0.2 - sun) * 250;
            } else {  // sea, darker towards the front, with waves
                const double wave = 12 * std::sin(u * 90 + v * 40) * std::sin(v * 300);
                red = 40 + wave - 30 * v, green = 90 + wave - 20 * v, blue = 120 + wave;
            }
            // The building on the quay: a block with rows of windows.
            if (u > 0.18 && u < 0.52 && v > 0.3 && v < 0.58) {
                const bool window = std::fmod(u * 60, 2.0) < 0.9 && std::fmod(v * 50, 2.0) < 0.9 && v < 0.55;
                red = window ? 235 : 150, green = window ? 210 : 120, blue = window ? 140 : 100;
            }
            // Grain: mostly in the brightness, a little in each colour.
            const double grain = double(int(Next(r) % 25) - 12);
            const auto tint = [&] { return double(int(Next(r) % 9) - 4); };
            uint8_t* p = colour.Row(y0 + y) + 3 * (x0 + x);
            p[0] = uint8_t(std::clamp(blue + grain + tint(), 0.0, 255.0));
            p[1] = uint8_t(std::clamp(green + grain + tint(), 0.0, 255.0));
            p[2] = uint8_t(std::clamp(red + grain + tint(), 0.0, 255.0));
        }
}

// Ink of the coverage at (x, y) of a page turned by skewDegrees about its
// centre (positive: clockwise), as a scanner sees a page fed askew.
uint8_t SkewedInk(const Coverage& page, int x, int y, double skewDegrees) {
    const double a = skewDegrees * M_PI / 180.0;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double u = std::cos(a) * (x - cx) + std::sin(a) * (y - cy) + cx;
    const double v = -std::sin(a) * (x - cx) + std::cos(a) * (y - cy) + cy;
    return page.Get(int(std::lround(u)), int(std::lround(v)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvel-make-sample OUTPUT.tif\n");
        return 2;
    }
    const std::string path = argv[1];
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) return 1;
    std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> library(ft, FT_Done_FreeType);
    Coverage letter, report, photoPage;
    if (!SetLetter(ft, letter) || !SetReport(ft, report) || !SetPhotoPage(ft, photoPage)) {
        std::fprintf(stderr, "orvel-make-sample: no system font found (fontconfig: serif, sans)\n");
        return 1;
    }
    uint32_t r = 12345;

    // The letter as a fax machine scans it: black where ink covers half the
    // pixel, a few specks of dust.
    KitBitmap text;
    KitAllocBitmap(text, kWidth, kHeight, 1, true);
    text.palette = {KitRgbQuad{255, 255, 255, 0}, KitRgbQuad{0, 0, 0, 0}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (letter.Get(x, y) >= 128 || Next(r) % 20000 == 0) text.Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));

    // The report fed askew onto a grey scanner, on paper darker towards one corner.
    KitBitmap grey;
    KitAllocBitmap(grey, kWidth, kHeight, 8, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int paper = 235 - (x + y) * 45 / (kWidth + kHeight) + int(Next(r) % 7) - 3;
            const int ink = SkewedInk(report, x, y, 2.5);
            grey.Row(y)[x] = uint8_t(std::clamp(paper - ink * (paper - 35) / 255, 0, 255));
        }

    // The photograph page in colour, on slightly warm paper.
    KitBitmap colour;
    KitAllocBitmap(colour, kWidth, kHeight, 24, false);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int ink = photoPage.Get(x, y);
            uint8_t* p = colour.Row(y) + 3 * x;
            p[0] = uint8_t(238 - ink * 210 / 255);
            p[1] = uint8_t(244 - ink * 215 / 255);
            p[2] = uint8_t(248 - ink * 220 / 255);
        }
    Photograph(colour, 300, 650, kWidth - 600, 1600, r);

    std::remove(path.c_str());
    KitBitmap* pages[] = {&text, &grey, &colour};
    for (int i = 0; i < 3; ++i) {
        pages[i]->xResolution = pages[i]->yResolution = 300;
        // A fax-compressed first page, as scanners write them.
        const int format = i == 0 ? KIT_FMT_TIFF_CCITT_G4 : KIT_FMT_TIFF;
        const int rc = KitSavePage(path, *pages[i], format, 0, 0, KIT_SAVE_APPEND);
        if (rc != KIT_SUCCESS) {
            std::fprintf(stderr, "cannot write %s (%d)\n", path.c_str(), rc);
            return 1;
        }
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
