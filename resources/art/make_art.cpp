// Draws the bundle's pictures at build time: the three toolbars' bitmap strips
// (normal, hot and disabled; 24-pixel-wide images on the mask colour
// RGB(221, 221, 221)), each also at twice the size for screens of scale 2
// (<id>@2x.png, 48-pixel-wide images of the same shapes), icon 101 and the
// mouse cursors 159 to 170 with their
// hot spots; and the desktop's application icon from the same shapes as icon
// 101: a scalable SVG and smoothed PNGs of the usual sizes in a hicolor tree.
// Usage: orvel-make-art <bundle folder> <icon theme folder> <icon name>.
// Exit status 0 when all were written.
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

const Rgb kMask{221, 221, 221};
const Rgb kInk{40, 40, 48};
const Rgb kPaper{255, 255, 255};
const Rgb kBlue{38, 92, 170};
const Rgb kGreen{36, 140, 72};
const Rgb kRed{196, 48, 40};
const Rgb kGrey{128, 128, 136};
const Rgb kBrown{150, 104, 56};
const Rgb kPink{236, 150, 170};

constexpr double kPi = 3.14159265358979323846;

// A picture in units with y downwards, of scale pixels per unit; shapes are
// tested at pixel centres, so the same shapes draw at every scale.
class Canvas {
public:
    Canvas(int width, int height, Rgb background, int scale = 1)
        : m_image(width * scale, height * scale), m_scale(scale) {
        m_image.SetRGB(wxRect(0, 0, width * scale, height * scale), background.r, background.g, background.b);
    }
    wxImage& Image() { return m_image; }

    void Fill(const std::function<bool(double, double)>& inside, Rgb c) {
        for (int y = 0; y < m_image.GetHeight(); ++y)
            for (int x = 0; x < m_image.GetWidth(); ++x)
                if (inside((x + 0.5) / m_scale, (y + 0.5) / m_scale)) m_image.SetRGB(x, y, c.r, c.g, c.b);
    }
    void Rect(double l, double t, double r, double b, Rgb c) {
        Fill([=](double x, double y) { return x >= l && x <= r && y >= t && y <= b; }, c);
    }
    // A rectangle with an outline of width w in ink and a fill.
    void Box(double l, double t, double r, double b, Rgb fill, Rgb edge = kInk, double w = 1) {
        Rect(l, t, r, b, edge);
        Rect(l + w, t + w, r - w, b - w, fill);
    }
    void Line(double x0, double y0, double x1, double y1, double w, Rgb c) {
        Fill([=](double x, double y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= w / 2; }, c);
    }
    void Disc(double cx, double cy, double r, Rgb c) {
        Fill([=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; }, c);
    }
    // Ring between radii r0 and r1 from angle a0 to a1 (degrees, clockwise from
    // the positive x axis, as y points down).
    void Arc(double cx, double cy, double r0, double r1, double a0, double a1, Rgb c) {
        Fill([=](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            if (d < r0 || d > r1) return false;
            double a = std::atan2(y - cy, x - cx) * 180 / kPi;
            if (a < a0) a += 360;
            return a >= a0 && a <= a1;
        }, c);
    }
    void Polygon(const std::vector<std::pair<double, double>>& p, Rgb c) {
        Fill([&](double x, double y) {
            bool in = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].second > y) != (p[j].second > y) &&
                    x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
                    in = !in;
            return in;
        }, c);
    }

private:
    static double DistanceToSegment(double x, double y, double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
    }
    wxImage m_image;
    int m_scale;  // pixels per unit
};

using Pictogram = std::function<void(Canvas&)>;

// Curved arrow over the top of a circle, head at the left (undo) or right end.
void CurvedArrow(Canvas& c, bool headLeft, Rgb colour) {
    c.Arc(12, 15, 5, 8, 180, 360, colour);
    if (headLeft)
        c.Polygon({{1.5, 14}, {11.5, 14}, {6.5, 20}}, colour);
    else
        c.Polygon({{12.5, 14}, {22.5, 14}, {17.5, 20}}, colour);
}

// Three-quarter circle around a page, its arrow head at the upper left
// (anticlockwise turn) or the upper right (clockwise turn).
void RotateArrow(Canvas& c, bool anticlockwise) {
    c.Box(8, 7, 16, 18, kPaper);
    if (anticlockwise) {
        c.Arc(12, 12, 8, 10.5, 200, 450, kBlue);
        c.Polygon({{0.5, 8}, {8.5, 8}, {3.5, 14}}, kBlue);
    } else {
        c.Arc(12, 12, 8, 10.5, 90, 340, kBlue);
        c.Polygon({{15.5, 8}, {23.5, 8}, {20.5, 14}}, kBlue);
    }
}

void Magnifier(Canvas& c, double cx, double cy, double r, double handle, int sign) {
    c.Line(cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + handle, cy + r * 0.7 + handle, r * 0.55, kBrown);
    c.Disc(cx, cy, r, kInk);
    c.Disc(cx, cy, r - r * 0.25, kPaper);
    const double a = r * 0.5, w = std::max(2.0, r * 0.25);
    c.Line(cx - a, cy, cx + a, cy, w, kBlue);
    if (sign > 0) c.Line(cx, cy - a, cx, cy + a, w, kBlue);
}

void Page(Canvas& c, double l, double t, double r, double b) {
    c.Box(l, t, r, b, kPaper);
    for (double y = t + 3; y < b - 2; y += 3) c.Line(l + 2.5, y, r - 2.5, y, 1, kGrey);
}

void Hand(Canvas& c, double ox, double oy, bool closed) {
    const Rgb skin{250, 250, 250};
    const double finger = closed ? 3 : 8;
    for (int i = 0; i < 4; ++i) {
        const double x = ox + 4 + i * 4;
        c.Box(x, oy + 8 - finger, x + 4, oy + 14, skin);
    }
    c.Box(ox + 3, oy + 11, ox + 20, oy + 22, skin);
    c.Box(ox, oy + 12, ox + 5, oy + 18, skin);
    c.Rect(ox + 4, oy + 12, ox + 19, oy + 21, skin);
}

void Crosshair(Canvas& c, double cx, double cy, double r) {
    c.Line(cx - r, cy, cx + r, cy, 3, kPaper);
    c.Line(cx, cy - r, cx, cy + r, 3, kPaper);
    c.Line(cx - r, cy, cx + r, cy, 1, kInk);
    c.Line(cx, cy - r, cx, cy + r, 1, kInk);
}

void Triangle(Canvas& c, double tipX, double baseX, Rgb colour) {
    c.Polygon({{tipX, 12}, {baseX, 5}, {baseX, 19}}, colour);
}

const std::vector<Pictogram> kStandard = {
    [](Canvas& c) {  // save
        c.Box(3, 3, 21, 21, kBlue);
        c.Box(6, 3, 18, 10, kPaper);
        c.Rect(8, 14, 16, 21, kGrey);
        c.Rect(13, 15, 15, 20, kInk);
    },
    [](Canvas& c) {  // print
        c.Box(6, 2, 18, 10, kPaper);
        c.Box(2, 9, 22, 18, kGrey);
        c.Disc(18.5, 12.5, 1.2, kGreen);
        Page(c, 6, 14, 18, 22);
    },
    [](Canvas& c) { CurvedArrow(c, true, kBlue); },   // undo
    [](Canvas& c) { CurvedArrow(c, false, kBlue); },  // redo
    [](Canvas& c) {  // cut
        c.Line(8, 15, 16, 2, 2, kGrey);
        c.Line(16, 15, 8, 2, 2, kGrey);
        c.Arc(7, 18, 2, 4, -180, 180, kRed);
        c.Arc(17, 18, 2, 4, -180, 180, kRed);
    },
    [](Canvas& c) {  // copy
        Page(c, 3, 2, 15, 17);
        Page(c, 9, 7, 21, 22);
    },
    [](Canvas& c) {  // paste
        c.Box(3, 4, 17, 22, kBrown);
        c.Box(7, 2, 13, 6, kGrey);
        Page(c, 10, 9, 21, 22);
    },
    [](Canvas& c) { RotateArrow(c, true); },   // rotate left
    [](Canvas& c) { RotateArrow(c, false); },  // rotate right
};

const std::vector<Pictogram> kZoom = {
    [](Canvas& c) { Magnifier(c, 10, 10, 7, 8, 1); },   // zoom in
    [](Canvas& c) { Magnifier(c, 10, 10, 7, 8, -1); },  // zoom out
    [](Canvas& c) {  // fit page
        c.Box(2, 2, 22, 22, kMask, kBlue, 2);
        Page(c, 7, 5, 17, 19);
    },
    [](Canvas& c) {  // fit width
        Page(c, 4, 5, 20, 21);
        c.Line(2, 3, 22, 3, 2, kBlue);
        c.Polygon({{1, 3}, {6, -0.5}, {6, 6.5}}, kBlue);
        c.Polygon({{23, 3}, {18, -0.5}, {18, 6.5}}, kBlue);
    },
    [](Canvas& c) {  // actual size: 1:1 on a sheet, so that it reads on dark bars too
        c.Box(1, 2, 23, 22, kPaper);
        c.Rect(5, 5, 8, 19, kInk);
        c.Rect(3, 5, 6, 8, kInk);
        c.Rect(16, 5, 19, 19, kInk);
        c.Rect(14, 5, 17, 8, kInk);
        c.Rect(10.5, 8, 13, 10.5, kBlue);
        c.Rect(10.5, 14, 13, 16.5, kBlue);
    },
};

const std::vector<Pictogram> kSecondary = {
    [](Canvas& c) {  // no tool: the arrow pointer
        c.Polygon({{6, 2}, {6, 20}, {10.5, 16}, {14, 22}, {17, 20.5}, {13.5, 15}, {19, 14}}, kInk);
        c.Polygon({{7.5, 5.5}, {7.5, 17}, {10.8, 14}, {14.5, 19.5}, {15, 19}, {11.8, 13.5}, {15.5, 13}}, kPaper);
    },
    [](Canvas& c) {  // select: a dashed rectangle, ink dashes on a paper line (dark bars too)
        c.Rect(3, 4, 20.9, 5.9, kPaper);
        c.Rect(3, 18, 20.9, 19.9, kPaper);
        c.Rect(3, 4, 4.9, 19.9, kPaper);
        c.Rect(19, 4, 20.9, 19.9, kPaper);
        for (int i = 0; i < 18; i += 4) {
            c.Rect(3 + i, 4, 4.9 + i, 5.9, kInk);
            c.Rect(3 + i, 18, 4.9 + i, 19.9, kInk);
        }
        for (int i = 0; i < 14; i += 4) {
            c.Rect(3, 4 + i, 4.9, 5.9 + i, kInk);
            c.Rect(19, 4 + i, 20.9, 5.9 + i, kInk);
        }
    },
    [](Canvas& c) {  // pan: four-way arrows
        c.Line(12, 4, 12, 20, 2.5, kBlue);
        c.Line(4, 12, 20, 12, 2.5, kBlue);
        c.Polygon({{12, 0.5}, {7.5, 6}, {16.5, 6}}, kBlue);
        c.Polygon({{12, 23.5}, {7.5, 18}, {16.5, 18}}, kBlue);
        c.Polygon({{0.5, 12}, {6, 7.5}, {6, 16.5}}, kBlue);
        c.Polygon({{23.5, 12}, {18, 7.5}, {18, 16.5}}, kBlue);
    },
    [](Canvas& c) {  // straighten along a line: tilted page, straight guide
        c.Polygon({{7, 2}, {21, 5}, {17, 22}, {3, 19}}, kInk);
        c.Polygon({{7.8, 3.3}, {19.7, 5.8}, {16.2, 20.7}, {4.3, 18.2}}, kPaper);
        c.Line(1, 21, 23, 21, 2, kRed);
        c.Disc(3, 21, 2, kRed);
        c.Disc(21, 21, 2, kRed);
    },
    [](Canvas& c) {  // eraser
        c.Polygon({{3, 15}, {13, 5}, {21, 13}, {11, 23}}, kInk);
        c.Polygon({{4.5, 15}, {13, 6.5}, {19.5, 13}, {11, 21.5}}, kPink);
        c.Polygon({{4.5, 15}, {8, 11.5}, {14.5, 18}, {11, 21.5}}, kPaper);
    },
    [](Canvas& c) {  // first page
        c.Rect(4, 5, 6.5, 19, kGreen);
        Triangle(c, 7, 19, kGreen);
    },
    [](Canvas& c) { Triangle(c, 6, 17, kGreen); },  // previous page
    [](Canvas& c) { Triangle(c, 18, 7, kGreen); },  // next page
    [](Canvas& c) {  // last page
        c.Rect(17.5, 5, 20, 19, kGreen);
        Triangle(c, 17, 5, kGreen);
    },
};

constexpr int kImageWidth = 24;  // units per toolbar image (pixels at scale 1)

wxImage Strip(const std::vector<Pictogram>& pictograms, int scale) {
    const int width = kImageWidth * scale;
    wxImage strip(width * int(pictograms.size()), width);
    for (size_t i = 0; i < pictograms.size(); ++i) {
        Canvas c(kImageWidth, kImageWidth, kMask, scale);
        pictograms[i](c);
        strip.Paste(c.Image(), width * int(i), 0);
    }
    return strip;
}

// Hot images are lighter; disabled ones grey and faded. The mask colour stays.
wxImage Derive(const wxImage& normal, bool hot) {
    wxImage out = normal.Copy();
    unsigned char* p = out.GetData();
    for (size_t i = 0, n = size_t(out.GetWidth()) * out.GetHeight(); i < n; ++i, p += 3) {
        if (p[0] == kMask.r && p[1] == kMask.g && p[2] == kMask.b) continue;
        if (hot) {
            for (int k = 0; k < 3; ++k) p[k] = (unsigned char)(p[k] + (255 - p[k]) / 4);
        } else {
            const int grey = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
            const int faded = (grey + 2 * 200) / 3;
            // A faded pixel must not become the mask colour itself.
            const unsigned char v = (unsigned char)(faded == kMask.r ? faded - 1 : faded);
            p[0] = p[1] = p[2] = v;
        }
    }
    return out;
}

bool Save(const wxImage& image, const std::string& path, wxBitmapType type) {
    if (!image.SaveFile(wxString::FromUTF8(path), type)) {
        std::fprintf(stderr, "orvel-make-art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteStrips(const std::string& folder, const std::vector<Pictogram>& pictograms, int normalId, int hotId,
                 int disabledId) {
    for (const int scale : {1, 2}) {
        const wxImage normal = Strip(pictograms, scale);
        const std::string suffix = scale == 1 ? ".png" : "@2x.png";
        const auto name = [&](int id) { return folder + "/bitmaps/" + std::to_string(id) + suffix; };
        if (!Save(normal, name(normalId), wxBITMAP_TYPE_PNG) || !Save(Derive(normal, true), name(hotId), wxBITMAP_TYPE_PNG) ||
            !Save(Derive(normal, false), name(disabledId), wxBITMAP_TYPE_PNG))
            return false;
    }
    return true;
}

struct CursorArt {
    int id;
    int hotX, hotY;  // pixels from the top-left corner
    Pictogram draw;
};

const std::vector<CursorArt> kCursors = {
    {159, 11, 11, [](Canvas& c) { Magnifier(c, 11, 11, 9, 9, 1); }},
    {160, 11, 11, [](Canvas& c) { Magnifier(c, 11, 11, 9, 9, -1); }},
    {161, 12, 14, [](Canvas& c) { Hand(c, 4, 2, false); }},
    {162, 12, 14, [](Canvas& c) { Hand(c, 4, 2, true); }},
    {165, 15, 15, [](Canvas& c) { Crosshair(c, 15, 15, 10); }},
    // The view starts the line 8 pixels right of and below the hot spot.
    {167, 0, 0, [](Canvas& c) {
         Crosshair(c, 8, 8, 7);
         c.Line(11, 20, 27, 14, 3, kPaper);
         c.Line(11, 20, 27, 14, 1, kRed);
     }},
    // Dragging a thumbnail: an arrow carrying a page.
    {170, 0, 0, [](Canvas& c) {
         c.Polygon({{0, 0}, {0, 17}, {4.5, 13}, {8, 20}, {10.5, 19}, {7.5, 12}, {13, 12}}, kInk);
         c.Polygon({{1.2, 2.8}, {1.2, 14.3}, {4.8, 11}, {8.6, 18.4}, {9.3, 18.1}, {5.7, 10.8}, {10.2, 10.8}}, kPaper);
         c.Rect(14, 16, 26, 30, kInk);
         c.Rect(15, 17, 25, 29, kPaper);
         c.Line(17, 21, 23, 21, 1, kInk);
         c.Line(17, 24, 23, 24, 1, kInk);
     }},
};

bool WriteCursors(const std::string& folder) {
    for (const CursorArt& art : kCursors) {
        Canvas c(32, 32, kMask);
        art.draw(c);
        wxImage& image = c.Image();
        image.SetMaskColour(kMask.r, kMask.g, kMask.b);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, art.hotX);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, art.hotY);
        if (!Save(image, folder + "/cursors/" + std::to_string(art.id) + ".cur", wxBITMAP_TYPE_CUR)) return false;
    }
    return true;
}

// The application icon as shapes on a 32-unit square: a page with lines of
// text and a blue arrow along it. One list serves the SVG and every raster.
struct IconShape {
    enum Kind { Fill, Stroke };  // a filled polygon, or a line with round ends
    Kind kind;
    std::vector<std::pair<double, double>> points;  // units, y downwards
    double width;                                   // stroke width in units
    Rgb colour;
};

std::vector<IconShape> AppIconShapes() {
    std::vector<IconShape> shapes = {
        {IconShape::Fill, {{5, 1}, {21, 1}, {27, 7}, {27, 31}, {5, 31}}, 0, kInk},
        {IconShape::Fill, {{6, 2}, {20.5, 2}, {26, 7.5}, {26, 30}, {6, 30}}, 0, kPaper},
        {IconShape::Fill, {{20.5, 2}, {26, 7.5}, {20.5, 7.5}}, 0, kGrey},
    };
    for (int y = 11; y < 28; y += 4) shapes.push_back({IconShape::Stroke, {{9, y}, {23, y}}, 1.5, kGrey});
    shapes.push_back({IconShape::Stroke, {{8, 26}, {24, 10}}, 3, kBlue});
    shapes.push_back({IconShape::Fill, {{22, 8}, {26, 12}, {27.5, 6.5}}, 0, kBlue});
    return shapes;
}

constexpr int kIconUnits = 32;

// The icon at size x size pixels with alpha: drawn at a multiple of the size,
// then each block of samples averaged (colours weighted by their coverage).
wxImage RenderAppIcon(int size) {
    const int samples = std::max(1, 512 / size);
    const int big = size * samples;
    const double scale = double(big) / kIconUnits;
    Canvas c(big, big, kMask);
    for (const IconShape& s : AppIconShapes()) {
        if (s.kind == IconShape::Fill) {
            std::vector<std::pair<double, double>> points;
            for (const auto& [x, y] : s.points) points.push_back({x * scale, y * scale});
            c.Polygon(points, s.colour);
        } else {
            c.Line(s.points[0].first * scale, s.points[0].second * scale, s.points[1].first * scale,
                   s.points[1].second * scale, s.width * scale, s.colour);
        }
    }
    const wxImage& drawn = c.Image();
    wxImage icon(size, size);
    icon.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = y * samples; sy < (y + 1) * samples; ++sy)
                for (int sx = x * samples; sx < (x + 1) * samples; ++sx) {
                    const int pr = drawn.GetRed(sx, sy), pg = drawn.GetGreen(sx, sy), pb = drawn.GetBlue(sx, sy);
                    if (pr == kMask.r && pg == kMask.g && pb == kMask.b) continue;
                    ++covered, r += pr, g += pg, b += pb;
                }
            const int n = samples * samples;
            if (covered) icon.SetRGB(x, y, (unsigned char)(r / covered), (unsigned char)(g / covered),
                                     (unsigned char)(b / covered));
            icon.SetAlpha(x, y, (unsigned char)((covered * 255 + n / 2) / n));
        }
    return icon;
}

std::string Hex(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

bool WriteAppIconSvg(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << kIconUnits << ' ' << kIconUnits << "\">\n";
    for (const IconShape& s : AppIconShapes()) {
        if (s.kind == IconShape::Fill) {
            out << "  <polygon points=\"";
            for (size_t i = 0; i < s.points.size(); ++i)
                out << (i ? " " : "") << s.points[i].first << ',' << s.points[i].second;
            out << "\" fill=\"" << Hex(s.colour) << "\"/>\n";
        } else {
            out << "  <line x1=\"" << s.points[0].first << "\" y1=\"" << s.points[0].second << "\" x2=\""
                << s.points[1].first << "\" y2=\"" << s.points[1].second << "\" stroke=\"" << Hex(s.colour)
                << "\" stroke-width=\"" << s.width << "\" stroke-linecap=\"round\"/>\n";
        }
    }
    out << "</svg>\n";
    out.close();
    if (!out) std::fprintf(stderr, "orvel-make-art: cannot write %s\n", path.c_str());
    return bool(out);
}

bool MakeFolder(const std::string& path) {
    return wxFileName::Mkdir(wxString::FromUTF8(path), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

// <theme>/scalable/apps/<name>.svg and <theme>/<n>x<n>/apps/<name>.png.
bool WriteAppIcons(const std::string& theme, const std::string& name) {
    if (!MakeFolder(theme + "/scalable/apps") || !WriteAppIconSvg(theme + "/scalable/apps/" + name + ".svg"))
        return false;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!MakeFolder(folder) || !Save(RenderAppIcon(size), folder + "/" + name + ".png", wxBITMAP_TYPE_PNG))
            return false;
    }
    return true;
}

bool WriteIcon(const std::string& folder) {
    return Save(RenderAppIcon(32), folder + "/icons/101.png", wxBITMAP_TYPE_PNG);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: orvel-make-art <bundle folder> <icon theme folder> <icon name>\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxCURHandler);
    const std::string folder = argv[1];
    for (const char* sub : {"bitmaps", "cursors", "icons"})
        if (!MakeFolder(folder + "/" + sub)) return 1;
    const bool ok = WriteStrips(folder, kStandard, 142, 155, 154) && WriteStrips(folder, kZoom, 143, 157, 156) &&
                    WriteStrips(folder, kSecondary, 140, 153, 152) && WriteCursors(folder) && WriteIcon(folder) &&
                    WriteAppIcons(argv[2], argv[3]);
    return ok ? 0 : 1;
}
