// Toolbar buttons from the bundle's layouts and bitmap strips.
#include "toolbar_loader.h"

#include <wx/artprov.h>
#include <wx/image.h>

namespace {

// The images of one strip, cut at 24-pixel steps, with the mask colour.
class ImageStrip {
public:
    explicit ImageStrip(int bitmapId) {
        const wxBitmap strip = LoadResourceBitmap(bitmapId);
        if (strip.IsOk()) m_image = strip.ConvertToImage();
    }
    bool IsOk() const { return m_image.IsOk(); }
    int Count() const { return IsOk() ? m_image.GetWidth() / TOOLBAR_IMAGE_WIDTH : 0; }
    wxBitmap Image(int index) const {
        if (index >= Count()) return wxBitmap();
        wxImage part = m_image.GetSubImage(
            wxRect(index * TOOLBAR_IMAGE_WIDTH, 0, TOOLBAR_IMAGE_WIDTH, m_image.GetHeight()));
        part.SetMaskColour(221, 221, 221);
        return wxBitmap(part);
    }

private:
    wxImage m_image;
};

wxBitmap DefaultImage() {
    return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, wxSize(TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_WIDTH));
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
                const wxBitmap picture = normal.Image(image);
                const wxString tip = wxString::FromUTF8(item.tooltip);
                bar.AddTool(item.id, tip, picture.IsOk() ? picture : DefaultImage(), disabled.Image(image),
                            item.kind == ToolbarLayoutItem::CheckButton ? wxITEM_CHECK : wxITEM_NORMAL, tip, tip,
                            nullptr);
                const wxBitmap hover = hot.Image(image);
                if (hover.IsOk()) bar.FindTool(item.id)->SetHoverBitmap(hover);
                ++image;
                break;
            }
        }
    }
    bar.Realize();
    return normal.IsOk() ? ToolbarLoadResult::Loaded : ToolbarLoadResult::NoBitmaps;
}
