// Print document through cairo's PDF surface, as GTK's own printing makes
// them: each page an image placed by the frame, streamed to the sink as cairo
// writes. cairo chooses the image's form (1-bit, grey or colour, Flate
// compressed) from its pixels, so a bilevel page stays small.
#include "print_document.h"

#include "kit_pixel_access.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct SurfaceCloser {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextCloser {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceCloser>;
using ContextPtr = std::unique_ptr<cairo_t, ContextCloser>;

// What cairo's stream writes to: the sink, until it refuses.
struct SinkState {
    const CPrintSink& sink;
    bool refused = false;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto* state = static_cast<SinkState*>(closure);
    if (!state->refused && !state->sink(data, length)) state->refused = true;
    return state->refused ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The page's pixels as an opaque cairo image (native-endian 0x00RRGGBB words).
SurfacePtr ImageOf(const KitBitmap& page) {
    SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    std::vector<uint8_t> bgr(size_t(page.width) * 3);
    for (int32_t y = 0; y < page.height; ++y) {
        KitRowToBgr(page, y, bgr.data());
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < page.width; ++x) {
            const uint8_t* p = &bgr[size_t(x) * 3];
            out[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

// Draws page at the printable area's top-left corner, size printer pixels
// across at the frame's resolution: its physical size on the paper.
bool DrawPage(cairo_t* cr, const KitBitmap& page, const CPrintSize& size, const CPrintPageFrame& frame) {
    const SurfacePtr image = ImageOf(page);
    if (!image) return false;
    const double widthPt = size.width * 72.0 / frame.resolutionDpi;
    const double heightPt = size.height * 72.0 / frame.resolutionDpi;
    cairo_save(cr);
    cairo_translate(cr, frame.printableLeftPt, frame.printableTopPt);
    cairo_scale(cr, widthPt / page.width, heightPt / page.height);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // The printer scales; pixels are never blended with their neighbours here.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

int WritePrintDocument(const CPrintBitmapSource& pages, const CPrintPageFrame& frame, const CPrintSink& sink) {
    if (pages.count <= 0 || !pages.getPage) return PRINT_NO_PAGES;
    if (frame.paperWidthPt <= 0 || frame.paperHeightPt <= 0 || frame.resolutionDpi <= 0 ||
        frame.printableWidth <= 0 || frame.printableHeight <= 0)
        return PRINT_BAD_SETTINGS;
    SinkState state{sink};
    SurfacePtr pdf(cairo_pdf_surface_create_for_stream(WriteToSink, &state, frame.paperWidthPt, frame.paperHeightPt));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return PRINT_WRITE_FAILED;
    cairo_pdf_surface_restrict_to_version(pdf.get(), CAIRO_PDF_VERSION_1_4);
    ContextPtr cr(cairo_create(pdf.get()));
    for (int i = 0; i < pages.count; ++i) {
        // One page in memory at a time: the copy goes as soon as it is drawn.
        const CPrintPage page = pages.getPage(i, frame);
        if (!page.bitmap) return PRINT_PAGE_UNREADABLE;
        if (!page.size.IsEmpty() && !DrawPage(cr.get(), *page.bitmap, page.size, frame)) return PRINT_WRITE_FAILED;
        cairo_show_page(cr.get());
        if (state.refused) return PRINT_WRITE_FAILED;
    }
    cr.reset();
    cairo_surface_finish(pdf.get());
    return !state.refused && cairo_surface_status(pdf.get()) == CAIRO_STATUS_SUCCESS ? PRINT_OK : PRINT_WRITE_FAILED;
}
