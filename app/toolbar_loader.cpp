// Toolbar buttons from the bundle's layouts and bitmap strips.
#include "toolbar_loader.h"

#include <wx/artprov.h>
#include <wx/image.h>

namespace {

// The images of one strip, cut at 24-pixel steps, with the mask colour; with
// the strip drawn at twice the size, each image is a bundle of both, so that
// a screen of scale 2 shows art drawn for it rather than doubled pixels.
class ImageStrip {
public:
    explicit ImageStrip(int bitmapId)
        : m_image(ImageOf(LoadResourceBitmap(bitmapId))), m_image2x(ImageOf(LoadResourceBitmap2x(bitmapId))) {
        // A 2x strip that does not match the plain one is not used.
        if (m_image2x.IsOk() && (!IsOk() || m_image2x.GetWidth() != 2 * m_image.GetWidth())) m_image2x = wxImage();
    }
    bool IsOk() const { return m_image.IsOk(); }
    int Count() const { return IsOk() ? m_image.GetWidth() / TOOLBAR_IMAGE_WIDTH : 0; }
    wxBitmapBundle Image(int index) const {
        if (index >= Count()) return wxBitmapBundle();
        const wxBitmap plain = Part(m_image, index, TOOLBAR_IMAGE_WIDTH);
        if (!m_image2x.IsOk()) return wxBitmapBundle(plain);
        return wxBitmapBundle::FromBitmaps(plain, Part(m_image2x, index, 2 * TOOLBAR_IMAGE_WIDTH));
    }

private:
    static wxImage ImageOf(const wxBitmap& strip) { return strip.IsOk() ? strip.ConvertToImage() : wxImage(); }
    static wxBitmap Part(const wxImage& strip, int index, int width) {
        wxImage part = strip.GetSubImage(wxRect(index * width, 0, width, strip.GetHeight()));
        part.SetMaskColour(221, 221, 221);
        return wxBitmap(part);
    }

    wxImage m_image;
    wxImage m_image2x;
};

wxBitmapBundle DefaultImage() {
    return wxArtProvider::GetBitmapBundle(wxART_MISSING_IMAGE, wxART_TOOLBAR, wxSize(TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_WIDTH));
}

}  // namespace

ToolbarLoadResult LoadToolbarButtons(wxAuiToolBar& bar, const ToolbarResource& resource,
                                     const std::function<void(const ToolbarLayoutItem&)>& placeControl) {
    const std::vector<ToolbarLayoutItem> layout = LoadToolbarLayout(resource.layoutId);
    if (layout.empty()) return ToolbarLoadResult::NoLayout;
    const ImageStrip normal(resource.normalBitmapId);
    const ImageStrip hot(resource.hotBitmapId);
    const ImageStrip disabled(resource.disabledBitmapId);
    int image = 0;  // buttons take the strip's images in order
    for (const ToolbarLayoutItem& item : layout) {
        switch (item.kind) {
            case ToolbarLayoutItem::Separator:
                bar.AddSeparator();
                break;
            case ToolbarLayoutItem::Control:
                placeControl(item);
                break;
            case ToolbarLayoutItem::Button:
            case ToolbarLayoutItem::CheckButton: {
                const wxBitmapBundle picture = normal.Image(image);
                const wxString tip = wxString::FromUTF8(item.tooltip);
                bar.AddTool(item.id, tip, picture.IsOk() ? picture : DefaultImage(), disabled.Image(image),
                            item.kind == ToolbarLayoutItem::CheckButton ? wxITEM_CHECK : wxITEM_NORMAL, tip, tip,
                            nullptr);
                const wxBitmapBundle hover = hot.Image(image);
                if (hover.IsOk()) bar.FindTool(item.id)->SetHoverBitmap(hover);
                ++image;
                break;
            }
        }
    }
    bar.Realize();
    return normal.IsOk() ? ToolbarLoadResult::Loaded : ToolbarLoadResult::NoBitmaps;
}
