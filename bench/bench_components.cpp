// Processing library figures on 300 dpi A4 text pages (bilevel and 8-bit
// grey) drawn at known skews: residual skew after the deskew library and
// after ImageMagick's -deskew (both measured by the same independent
// projection-profile search), their time ratio, turns of pages without text
// lines; on real scans turned across the range: the share straightened to
// within half a degree, the share of straight and lineless pages left as they
// were, and the time against ImageMagick; and the PDF plug-in against
// tiff2pdf on a 20-page G4 document.
#include "figure.h"

#include "../tests/components/real_scans.h"
#include "../tests/components/synthetic_pages.h"
#include "kit_color.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "mf_deskew.h"
#include "mf_pdfplugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Skews in degrees, clockwise positive: -10..+10 with small ones among them.
// Residuals are searched over the whole range the pages were drawn with, so a
// page left far from straight counts in full.
constexpr double kResidualRangeDeg = 12.0;
constexpr double kSkewsDeg[] = {-10.0, -8.5, -7.0, -5.5, -4.0, -3.0, -2.0, -1.2, -0.6, -0.3, 0.3,
                                0.6,   1.1,  1.7,  2.5,  3.3,  4.4,  5.6,  6.8,  8.1,  9.2,  10.0};

double SecondsOf(const std::function<void()>& fn) { return ElapsedMs(fn) / 1000.0; }

// ImageMagick's own convert (a look-alike earlier on PATH is not it).
std::string ImageMagickConvert() {
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert", "/usr/bin/magick"}) {
        const std::string probe = std::string(candidate) + " -version 2>/dev/null | grep -q ImageMagick";
        if (std::filesystem::exists(candidate) && std::system(probe.c_str()) == 0) return candidate;
    }
    return {};
}

// Page in 1-bit or 8-bit grey form for the skew measurement.
bool ToMeasurable(KitBitmap& page) {
    if ((page.bitsPerPixel == 1 || page.bitsPerPixel == 8) && KitIsGray(page)) return true;
    return KitConvertToGray8(page) == KIT_SUCCESS;
}

std::vector<double> MeasureDeskew() {
    const std::string convert = ImageMagickConvert();
    double sumErr = 0.0, maxErr = 0.0, sumImErr = 0.0, ourSeconds = 0.0, imSeconds = 0.0;
    int pages = 0, imPages = 0;
    for (bool bilevel : {true, false}) {
        for (double skew : kSkewsDeg) {
            KitBitmapPtr page = synthetic::TextPage(skew, bilevel, uint32_t(pages + 1));
            if (!page) return std::vector<double>{};
            const std::string in = BenchDir() + "/skewed.tif", out = BenchDir() + "/im.tif";
            if (!convert.empty() && KitSavePage(in, *page, KIT_FMT_TIFF, 0, 0, 0) < 0) return std::vector<double>{};

            int rc = 0;
            ourSeconds += SecondsOf([&] { rc = MfAutoDeskewPage(*page); });
            if (rc != 0) return std::vector<double>{};
            const double err = std::fabs(synthetic::MeasureSkewDeg(*page, kResidualRangeDeg));
            sumErr += err;
            maxErr = std::max(maxErr, err);
            ++pages;

            if (convert.empty()) continue;
            const std::string cmd = convert + " '" + in + "' -deskew 40% +repage -depth 8 '" + out + "'";
            imSeconds += SecondsOf([&] { rc = std::system(cmd.c_str()); });
            KitBitmap im;
            KitLoadOptions options;
            KitGetDefaultLoadOptions(options);
            if (rc != 0 || KitLoadPage(out, im, options) < 0 || !ToMeasurable(im)) continue;
            sumImErr += std::fabs(synthetic::MeasureSkewDeg(im, kResidualRangeDeg));
            ++imPages;
        }
    }

    int falseTurns = 0;
    using synthetic::LinelessKind;
    for (LinelessKind kind : {LinelessKind::Blank, LinelessKind::NearlyBlank, LinelessKind::Noise, LinelessKind::Photo})
        for (bool bilevel : {true, false}) {
            KitBitmapPtr page = synthetic::LinelessPage(kind, bilevel, 17);
            KitBitmap before;
            if (!page || KitCopyBitmap(before, *page) != KIT_SUCCESS) return std::vector<double>{};
            if (MfAutoDeskewPage(*page) != MF_DESKEW_RESULT_UNCHANGED || !realscans::SamePage(before, *page)) ++falseTurns;
        }

    std::vector<double> figures = {sumErr / pages, maxErr};
    if (imPages == pages) {
        figures.push_back(sumImErr / imPages);
        figures.push_back(ourSeconds / imSeconds);
        figures.push_back(falseTurns);
    }
    return figures;
}

// Skews of the real scans timed against ImageMagick: one page each side and
// one near straight is enough for the time, the accuracy takes every skew.
constexpr double kTimedSkewsDeg[] = {-12.0, 1.0, 8.0};

std::vector<double> MeasureRealDeskew() {
    using namespace realscans;
    const TextRun run = RunTextPages();
    if (!run.unreadable.empty()) return std::vector<double>{};
    const Tally tally = TallyOf(run);

    int lineless = 0, linelessUntouched = 0;
    for (const KitBitmapPtr& page : LinelessPages()) {
        KitBitmap before;
        if (!page || KitCopyBitmap(before, *page) != KIT_SUCCESS) return std::vector<double>{};
        ++lineless;
        linelessUntouched += MfAutoDeskewPage(*page) == MF_DESKEW_RESULT_UNCHANGED && SamePage(before, *page);
    }
    std::vector<double> figures = {double(tally.within) / tally.turned,
                                   double(tally.straightUntouched + linelessUntouched) / (tally.straight + lineless)};

    const std::string convert = ImageMagickConvert();
    if (convert.empty()) return figures;
    const std::string in = BenchDir() + "/scan.tif", out = BenchDir() + "/scan-im.tif";
    double ourSeconds = 0.0, imSeconds = 0.0;
    for (size_t p = 0; p < std::size(kTextPages); ++p) {
        const KitBitmapPtr scan = LoadScan(kTextPages[p]);
        if (!scan) return figures;
        for (const double skew : kTimedSkewsDeg) {
            KitBitmapPtr page = Turned(*scan, skew - run.ownSkews[p]);
            if (!page || KitSavePage(in, *page, KIT_FMT_TIFF, 0, 0, 0) < 0) return figures;
            ourSeconds += SecondsOf([&] { MfAutoDeskewPage(*page); });
            const std::string cmd = convert + " '" + in + "' -deskew 40% +repage -depth 8 '" + out + "'";
            int rc = 0;
            imSeconds += SecondsOf([&] { rc = std::system(cmd.c_str()); });
            if (rc != 0) return figures;
        }
    }
    figures.push_back(ourSeconds / imSeconds);
    return figures;
}

std::vector<double> MeasurePdf() {
    const std::string doc = BenchDir() + "/g4_20.tif";
    for (int i = 0; i < 20; ++i) {
        KitBitmapPtr page = synthetic::TextPage(0.0, true, uint32_t(100 + i));
        if (!page || KitSavePage(doc, *page, KIT_FMT_TIFF_CCITT_G4, 1, 0, i ? KIT_SAVE_APPEND : 0) < 0)
            return std::vector<double>{};
    }
    // The plug-in lies beside the program; this runner is one folder below it.
    const std::string pluginDir = std::filesystem::path(ProgramFolder()).parent_path().string();
    const std::string ours = BenchDir() + "/ours.pdf", theirs = BenchDir() + "/tiff2pdf.pdf";
    int result = 0, rc = 0;
    const std::string cmd = "tiff2pdf -o '" + theirs + "' '" + doc + "'";
    // The two taken in turn, so that the machine's changes fall on both alike.
    const double ratio = MedianRatio(11, [&] { rc = rc ? rc : std::system(cmd.c_str()); }, [&] {
        int one = -1;
        if (!MfRunPdfPlugin(pluginDir, doc, ours, one) || one != 0) result = -1;
    });
    if (result != 0 || rc != 0) return std::vector<double>{};
    return std::vector<double>{double(std::filesystem::file_size(ours)) / double(std::filesystem::file_size(theirs)),
                               ratio};
}

}  // namespace

ORVEL_FIGURES(std::vector<std::string>({"deskew_mean_err_deg", "deskew_max_err_deg", "deskew_im_mean_err_deg",
                                        "deskew_vs_imagemagick", "deskew_false_turns"}),
              MeasureDeskew);
ORVEL_FIGURES(std::vector<std::string>({"deskew_real_within_half_degree", "deskew_real_untouched",
                                        "deskew_real_ms_vs_imagemagick"}),
              MeasureRealDeskew);
ORVEL_FIGURES(std::vector<std::string>({"pdf_size_vs_tiff2pdf", "pdf_time_vs_tiff2pdf"}), MeasurePdf);
