// JPEG (JFIF/EXIF) pages through libjpeg-turbo: information, load straight into
// the kit bitmap's rows (grey or blue-green-red; CMYK and YCCK converted) and
// save at a chosen chroma subsampling and quality. libjpeg errors jump back to
// the call and become KitResult codes; nothing is printed.
#include "kit_codec_support.h"
#include "kit_codecs.h"

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <vector>

namespace {

struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

int ResultOf(int messageCode) {
    switch (messageCode) {
        case JERR_FILE_WRITE: return KIT_ERR_WRITE;
        case JERR_OUT_OF_MEMORY: return KIT_ERR_NO_MEMORY;
        case JERR_NO_BACKING_STORE:
        case JERR_IMAGE_TOO_BIG:
        case JERR_WIDTH_OVERFLOW: return KIT_ERR_TOO_LARGE;
        default: return KIT_ERR_FILE_FORMAT;
    }
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    // The data ran out (end of file, or a marker where coded data should go)
    // before the image did: a half page must never pass for a whole one.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) ErrorExit(cinfo);
    cinfo->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

// A progressive file may hold any number of scans, each a pass over the
// whole page: more than this is a damaged or hostile file.
constexpr int kMaxScans = 1000;

void LimitScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_NOTIMPL;
        ErrorExit(cinfo);
    }
}

jpeg_error_mgr* SilentErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ErrorExit;
    errors.manager.emit_message = EmitMessage;
    errors.manager.output_message = OutputMessage;
    return &errors.manager;
}

// Owns a decompressor; created inside the guarded call so that a failing
// creation also lands on the jump.
struct JpegDecoder {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors;
    jpeg_progress_mgr progress{};
    bool created = false;
    std::vector<uint8_t> cmykRow;  // here, not in the guarded call, so a jump never skips its release
    JpegDecoder() { cinfo.err = SilentErrors(errors); }
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

struct JpegEncoder {
    jpeg_compress_struct cinfo{};
    JpegErrors errors;
    bool created = false;
    JpegEncoder() { cinfo.err = SilentErrors(errors); }
    ~JpegEncoder() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// Must run inside a function that has set the decoder's jump.
void ReadHeader(JpegDecoder& decoder, FILE* file) {
    decoder.created = true;
    jpeg_create_decompress(&decoder.cinfo);
    // Whole-image buffers (progressive files) stay within the kit's pixel limit.
    decoder.cinfo.mem->max_memory_to_use = long(KIT_MAX_DECODED_BYTES);
    decoder.progress.progress_monitor = LimitScans;
    decoder.cinfo.progress = &decoder.progress;
    jpeg_stdio_src(&decoder.cinfo, file);
    jpeg_read_header(&decoder.cinfo, TRUE);
}

int FormatOf(const jpeg_decompress_struct& cinfo) {
    if (cinfo.num_components < 3) return KIT_FMT_JPEG;
    const jpeg_component_info* c = cinfo.comp_info;
    if (c[1].h_samp_factor <= 0 || c[1].v_samp_factor <= 0 || c[1].h_samp_factor != c[2].h_samp_factor ||
        c[1].v_samp_factor != c[2].v_samp_factor)
        return KIT_FMT_JPEG;
    const bool halfWidth = c[0].h_samp_factor == 2 * c[1].h_samp_factor;
    const bool halfHeight = c[0].v_samp_factor == 2 * c[1].v_samp_factor;
    const bool fullHeight = c[0].v_samp_factor == c[1].v_samp_factor;
    if (halfWidth && halfHeight) return KIT_FMT_JPEG_420;
    if (halfWidth && fullHeight) return KIT_FMT_JPEG_422;
    return KIT_FMT_JPEG;
}

int BitsPerPixelOf(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
}

// JFIF density in dots per inch; 0 when the file gives only an aspect ratio.
void DensityOf(const jpeg_decompress_struct& cinfo, int32_t& xDpi, int32_t& yDpi) {
    xDpi = yDpi = 0;
    if (!cinfo.saw_JFIF_marker) return;
    if (cinfo.density_unit == 1) {
        xDpi = cinfo.X_density;
        yDpi = cinfo.Y_density;
    } else if (cinfo.density_unit == 2) {
        xDpi = int32_t(std::lround(cinfo.X_density * 2.54));
        yDpi = int32_t(std::lround(cinfo.Y_density * 2.54));
    }
}

int CheckHeaderShape(const jpeg_decompress_struct& cinfo) {
    return KitCheckShape(int32_t(std::min<JDIMENSION>(cinfo.image_width, INT32_MAX)),
                         int32_t(std::min<JDIMENSION>(cinfo.image_height, INT32_MAX)), BitsPerPixelOf(cinfo));
}

int ReadInfo(JpegDecoder& decoder, FILE* file, uint64_t fileSize, KitFileInfo& info) {
    if (setjmp(decoder.errors.jump)) return ResultOf(decoder.errors.manager.msg_code);
    ReadHeader(decoder, file);
    const int shape = CheckHeaderShape(decoder.cinfo);
    if (shape != KIT_SUCCESS) return shape;
    int32_t xDpi = 0, yDpi = 0;
    DensityOf(decoder.cinfo, xDpi, yDpi);
    KitSetSinglePageInfo(info, FormatOf(decoder.cinfo), int32_t(decoder.cinfo.image_width),
                         int32_t(decoder.cinfo.image_height), BitsPerPixelOf(decoder.cinfo), xDpi, yDpi, fileSize);
    return KIT_SUCCESS;
}

// CMYK to blue-green-red; Adobe files store the inks inverted (255 = no ink).
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int32_t width, bool inverted) {
    for (int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const auto clear = [&](int i) { return unsigned(inverted ? cmyk[i] : 255 - cmyk[i]); };
        const unsigned k = clear(3);
        bgr[0] = uint8_t((clear(2) * k + 127) / 255);
        bgr[1] = uint8_t((clear(1) * k + 127) / 255);
        bgr[2] = uint8_t((clear(0) * k + 127) / 255);
    }
}

// Huffman-coded data spends at least one bit on every 8 x 8 block of the
// first component (its DC difference), 64 pixels a bit at most.
constexpr uint64_t kMaxHuffmanPixelsPerByte = 512;

int Decode(JpegDecoder& decoder, FILE* file, uint64_t fileSize, KitBitmap& page) {
    if (setjmp(decoder.errors.jump)) return ResultOf(decoder.errors.manager.msg_code);
    ReadHeader(decoder, file);
    jpeg_decompress_struct& cinfo = decoder.cinfo;
    const int bits = BitsPerPixelOf(cinfo);
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE: cinfo.out_color_space = JCS_GRAYSCALE; break;
        case JCS_YCbCr: case JCS_RGB: cinfo.out_color_space = JCS_EXT_BGR; break;
        case JCS_CMYK: case JCS_YCCK: cinfo.out_color_space = JCS_CMYK; break;
        default: return KIT_ERR_COMPRESSION;
    }
    const int shape = CheckHeaderShape(cinfo);
    if (shape != KIT_SUCCESS) return shape;
    // A header promising more pixels than the file can code: refused before the page is allocated.
    if (!cinfo.arith_code &&
        uint64_t(cinfo.image_width) * cinfo.image_height > fileSize * kMaxHuffmanPixelsPerByte)
        return KIT_ERR_FILE_FORMAT;
    const int alloc = KitAllocBitmap(page, int32_t(cinfo.image_width), int32_t(cinfo.image_height), bits, true);
    if (alloc != KIT_SUCCESS) return alloc;
    DensityOf(cinfo, page.xResolution, page.yResolution);

    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t>& cmyk = decoder.cmykRow;
    cmyk.resize(cinfo.out_color_space == JCS_CMYK ? size_t(page.width) * 4 : 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* target = page.Row(int32_t(cinfo.output_scanline));
        JSAMPROW row = cmyk.empty() ? target : cmyk.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (!cmyk.empty()) CmykToBgr(cmyk.data(), target, page.width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    return KIT_SUCCESS;
}

JDIMENSION DensityValue(int32_t dpi) { return JDIMENSION(std::clamp(dpi, 1, 65535)); }

// 1 and 4-bit grey pages go out as 8-bit grey; palette colour, 16 and 32 bits as 24.
int Encode(JpegEncoder& encoder, FILE* file, const KitBitmap& bitmap, KitEncoderRows& rows, int subsampling,
           int quality) {
    if (setjmp(encoder.errors.jump)) return ResultOf(encoder.errors.manager.msg_code) == KIT_ERR_WRITE
                                                 ? KIT_ERR_WRITE
                                                 : KIT_ERR_COMPRESSION;
    encoder.created = true;
    jpeg_create_compress(&encoder.cinfo);
    jpeg_compress_struct& cinfo = encoder.cinfo;
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(bitmap.width);
    cinfo.image_height = JDIMENSION(bitmap.height);
    cinfo.input_components = rows.Channels();
    cinfo.in_color_space = rows.IsGrey() ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    if (!rows.IsGrey()) {
        cinfo.comp_info[0].h_samp_factor = subsampling == 444 ? 1 : 2;
        cinfo.comp_info[0].v_samp_factor = subsampling == 420 ? 2 : 1;
        for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (bitmap.xResolution > 0 || bitmap.yResolution > 0) {
        cinfo.density_unit = 1;  // dots per inch
        cinfo.X_density = UINT16(DensityValue(bitmap.xResolution > 0 ? bitmap.xResolution : bitmap.yResolution));
        cinfo.Y_density = UINT16(DensityValue(bitmap.yResolution > 0 ? bitmap.yResolution : bitmap.xResolution));
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rows.Row(int32_t(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return KIT_SUCCESS;
}

}  // namespace

int KitJpegInfo(const std::string& path, KitFileInfo& info) {
    KitFilePtr file;
    uint64_t size = 0;
    const int opened = KitOpenForRead(path, file, size);
    if (opened != KIT_SUCCESS) return opened;
    JpegDecoder decoder;
    return ReadInfo(decoder, file.get(), size, info);
}

int KitJpegLoad(const std::string& path, KitBitmap& bitmap) {
    KitFreeBitmap(bitmap);
    KitFilePtr file;
    uint64_t size = 0;
    const int opened = KitOpenForRead(path, file, size);
    if (opened != KIT_SUCCESS) return opened;
    JpegDecoder decoder;
    KitBitmap page;
    const int decoded = Decode(decoder, file.get(), size, page);
    if (decoded != KIT_SUCCESS) return decoded;
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitJpegSave(const std::string& path, const KitBitmap& bitmap, int subsampling, int qualityFactor) {
    if (!bitmap.IsAllocated() || KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    if (subsampling != 444 && subsampling != 420 && subsampling != 422) return KIT_ERR_INVALID_PARAMETER;
    if (bitmap.width > JPEG_MAX_DIMENSION || bitmap.height > JPEG_MAX_DIMENSION) return KIT_ERR_TOO_LARGE;
    KitOutputFile out;
    const int opened = out.Open(path);
    if (opened != KIT_SUCCESS) return opened;
    const int encoded = [&] {
        JpegEncoder encoder;
        KitEncoderRows rows(bitmap, KitRowLayout::GreyOrBgr);
        return Encode(encoder, out.get(), bitmap, rows, subsampling, KitJpegQualityFromFactor(qualityFactor));
    }();
    if (encoded != KIT_SUCCESS) return encoded;
    return out.Commit();
}
