// PNG, BMP, GIF and PNM through one entry point each for information, load and
// save, handing the work to the container's own codec.
#include "kit_codec_support.h"
#include "kit_codecs.h"

// Routes each request to one codec by the container it is given and returns that codec's result
// unchanged. The caller must have determined the container already, since nothing here looks at
// the file's content. A container without a case ends in a format error for information and
// loading, and in an invalid parameter for saving.
int KitRasterInfo(const std::string& path, KitContainer container, KitFileInfo& info) {
    switch (container) {
        case KitContainer::Png: return KitPngInfo(path, info);
        case KitContainer::Bmp: return KitBmpInfo(path, info);
        case KitContainer::Gif: return KitGifInfo(path, info);
        case KitContainer::Pnm: return KitPnmInfo(path, info);
        default: return KIT_ERR_FILE_FORMAT;
    }
}

int KitRasterLoad(const std::string& path, KitContainer container, KitBitmap& bitmap) {
    // Runs before the container is examined, so a failed load, even for an unlisted container,
    // costs the caller the previous page.
    KitFreeBitmap(bitmap);
    switch (container) {
        case KitContainer::Png: return KitPngLoad(path, bitmap);
        case KitContainer::Bmp: return KitBmpLoad(path, bitmap);
        case KitContainer::Gif: return KitGifLoad(path, bitmap);
        case KitContainer::Pnm: return KitPnmLoad(path, bitmap);
        default: return KIT_ERR_FILE_FORMAT;
    }
}

int KitRasterSave(const std::string& path, const KitBitmap& bitmap, KitContainer container) {
    // Turns an empty bitmap away before a codec can open the output file.
    if (!bitmap.IsAllocated()) return KIT_ERR_INVALID_PARAMETER;
    switch (container) {
        case KitContainer::Png: return KitPngSave(path, bitmap);
        case KitContainer::Bmp: return KitBmpSave(path, bitmap);
        case KitContainer::Gif: return KitGifSave(path, bitmap);
        case KitContainer::Pnm: return KitPnmSave(path, bitmap);
        default: return KIT_ERR_INVALID_PARAMETER;
    }
}
