// JPEG 2000 pages through OpenJPEG: the JP2 box file and the raw code stream,
// told apart by their first bytes. Loads grey (one component) or blue-green-red
// (three) at 8 bits whatever the stored precision and sampling; saves 8-bit
// grey or 24-bit colour, lossless or at a compression ratio, and carries the
// page's dpi in the JP2 capture-resolution box. OpenJPEG's messages are muted.
#include "kit_codec_support.h"
#include "kit_codecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// These twelve bytes form a complete box: length 12, a four-character type and four content bytes.
// A walk over the boxes can therefore start at offset 0 and step over the signature like any other
// box.
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
// The start-of-codestream marker followed directly by the SIZ marker. CheckCodeStreamSize reads
// SIZ at fixed offsets, which holds only because both are matched together.
constexpr uint8_t kCodeStreamMagic[4] = {0xFF, 0x4F, 0xFF, 0x51};
// Counts the full-size image too, so 6 means five halvings and a smallest version at 1/32 of each
// side.
constexpr int kResolutionLevels = 6;

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

// An empty handler for all three message levels; failures still reach the callers through
// OpenJPEG's return values.
void Mute(const char*, void*) {}

// Code blocks are coded in parallel; a few threads give most of the gain.
int WorkerThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

void MuteCodec(opj_codec_t* codec) {
    opj_set_info_handler(codec, Mute, nullptr);
    opj_set_warning_handler(codec, Mute, nullptr);
    opj_set_error_handler(codec, Mute, nullptr);
}

// Box fields and SIZ fields are big-endian. Each byte is widened before its shift, so a top byte
// above 127 does not land in the sign bit of an int.
uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t ReadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
void PutBe16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }

// One box of a JP2 file: its type and where its content lies, in bytes.
struct Jp2Box {
    uint32_t type = 0;
    // File offset just past the box's own header, which is 8 bytes long, or 16 when the length is
    // stored in 64 bits.
    uint64_t contentStart = 0;
    uint64_t contentSize = 0;
};

// Packs four characters the way ReadBe32 reads them from a file, so types compare as plain
// integers: "jp2h" gives 0x6A703268. Shorter names need their padding space, as in "res ", because
// the array must hold exactly four characters and the terminator.
constexpr uint32_t BoxType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint8_t(name[3]);
}

// Reads the box header at offset within [offset, end); false at the end or on a bad length.
bool ReadBoxAt(FILE* file, uint64_t offset, uint64_t end, Jp2Box& box) {
    uint8_t header[16];
    if (offset + 8 > end || fseeko(file, off_t(offset), SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8)
        return false;
    uint64_t length = ReadBe32(header);
    box.type = ReadBe32(header + 4);
    uint64_t headerSize = 8;
    // A length of 1 means the real length follows as 64 bits; a length of 0, handled below, means
    // the box runs up to end.
    if (length == 1) {
        if (std::fread(header + 8, 1, 8, file) != 8) return false;
        length = uint64_t(ReadBe32(header + 8)) << 32 | ReadBe32(header + 12);
        headerSize = 16;
    } else if (length == 0) {
        length = end - offset;
    }
    // The length counts the header itself. A smaller value would wrap contentSize and could keep
    // FindBox from moving forward. Comparing with end - offset instead of adding to offset keeps a
    // huge 64-bit length from overflowing.
    if (length < headerSize || length > end - offset) return false;
    box.contentStart = offset + headerSize;
    box.contentSize = length - headerSize;
    return true;
}

// Walks sibling boxes only and does not descend; to search inside a box, callers pass that box's
// content range. Each accepted box is at least 8 bytes long, so the walk ends. The first match
// wins, and found is left untouched when there is none.
bool FindBox(FILE* file, uint64_t start, uint64_t end, uint32_t type, Jp2Box& found) {
    Jp2Box box;
    for (uint64_t at = start; ReadBoxAt(file, at, end, box); at = box.contentStart + box.contentSize)
        if (box.type == type) {
            found = box;
            return true;
        }
    return false;
}

// Resolution box content: vertical and horizontal numerator, denominator and
// decimal exponent, giving pixels per metre.
bool ReadResolution(FILE* file, const Jp2Box& box, int32_t& xDpi, int32_t& yDpi) {
    uint8_t v[10];
    if (box.contentSize < 10 || fseeko(file, off_t(box.contentStart), SEEK_SET) != 0 ||
        std::fread(v, 1, 10, file) != 10)
        return false;
    // The division is done in double, and a zero denominator gives 0 instead of dividing. For
    // example, 300 / 254 with exponent 4 is about 11811 pixels per metre, which is 300 dpi.
    const auto perMetre = [](uint16_t num, uint16_t den, int8_t exponent) {
        return den ? double(num) / den * std::pow(10.0, exponent) : 0.0;
    };
    // The vertical values come first in the box: bytes 0-3 and exponent byte 8 are vertical, bytes
    // 4-7 and exponent byte 9 horizontal. The exponents are signed, hence the cast to int8_t.
    yDpi = KitDpiFromPerMetre(perMetre(ReadBe16(v), ReadBe16(v + 2), int8_t(v[8])));
    xDpi = KitDpiFromPerMetre(perMetre(ReadBe16(v + 4), ReadBe16(v + 6), int8_t(v[9])));
    return true;
}

// The capture resolution of a JP2 file, else its display resolution, else 0.
void ReadJp2Resolution(FILE* file, uint64_t fileSize, int32_t& xDpi, int32_t& yDpi) {
    xDpi = yDpi = 0;
    Jp2Box header, res, entry;
    if (!FindBox(file, 0, fileSize, BoxType("jp2h"), header)) return;
    if (!FindBox(file, header.contentStart, header.contentStart + header.contentSize, BoxType("res "), res)) return;
    const uint64_t end = res.contentStart + res.contentSize;
    // A capture entry that can be read ends the search whatever its values are; the display entry
    // is tried only when the capture entry is absent or too short.
    if (FindBox(file, res.contentStart, end, BoxType("resc"), entry) && ReadResolution(file, entry, xDpi, yDpi))
        return;
    if (FindBox(file, res.contentStart, end, BoxType("resd"), entry)) ReadResolution(file, entry, xDpi, yDpi);
}

// The image size the code stream's SIZ segment claims, checked before OpenJPEG
// sees it: OpenJPEG allocates per-tile records while it reads the header.
int CheckCodeStreamSize(FILE* file, uint64_t start) {
    // Two markers, the segment length and a capability field take 8 bytes, eight 32-bit sizes and
    // origins follow up to byte 39, and the component count sits at bytes 40-41.
    uint8_t siz[42];
    if (fseeko(file, off_t(start), SEEK_SET) != 0 || std::fread(siz, 1, sizeof siz, file) != sizeof siz ||
        std::memcmp(siz, kCodeStreamMagic, 4) != 0)
        return KIT_ERR_FILE_FORMAT;
    const uint32_t xSize = ReadBe32(siz + 8), ySize = ReadBe32(siz + 12);
    const uint32_t xOrigin = ReadBe32(siz + 16), yOrigin = ReadBe32(siz + 20);
    const uint32_t xTile = ReadBe32(siz + 24), yTile = ReadBe32(siz + 28);
    const uint32_t xTileOrigin = ReadBe32(siz + 32), yTileOrigin = ReadBe32(siz + 36);
    const uint16_t components = ReadBe16(siz + 40);
    // These checks also protect the unsigned subtractions and divisions below: the size exceeds
    // the image origin, which is not less than the tile origin, so nothing wraps, and no tile side
    // is zero.
    if (xSize <= xOrigin || ySize <= yOrigin || xTile == 0 || yTile == 0 || components == 0 ||
        xTileOrigin > xOrigin || yTileOrigin > yOrigin)
        return KIT_ERR_FILE_FORMAT;
    const uint64_t width = xSize - xOrigin, height = ySize - yOrigin;
    // Sizes are capped at INT32_MAX before the cast, since a larger unsigned value would turn
    // negative. Three or more components count as a 24-bit page, the same choice OpenSource makes.
    const int shape = KitCheckShape(int32_t(std::min<uint64_t>(width, INT32_MAX)),
                                    int32_t(std::min<uint64_t>(height, INT32_MAX)), components >= 3 ? 24 : 8);
    if (shape != KIT_SUCCESS) return shape;
    // Tile parts are numbered with 16 bits: more tiles cannot be addressed.
    const uint64_t tiles = ((uint64_t(xSize) - xTileOrigin + xTile - 1) / xTile) *
                           ((uint64_t(ySize) - yTileOrigin + yTile - 1) / yTile);
    // Both tile counts are rounded up, as a partly covered tile still counts: a width of 1000 with
    // tiles of 256 from origin 0 gives 1255 / 256 = 4 columns.
    return tiles > 65535 ? KIT_ERR_FILE_FORMAT : KIT_SUCCESS;
}

// A decoder with the file's header read.
struct J2kSource {
    // Codec and stream stay open after the header has been read, because KitJ2kLoad goes on
    // decoding from the same stream position.
    CodecPtr codec;
    StreamPtr stream;
    ImagePtr image;
    bool jp2 = false;
    // Stays 0 for a raw code stream; resolution is looked up only in JP2 boxes.
    int32_t xDpi = 0;
    int32_t yDpi = 0;
    uint64_t fileSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

// Works in two passes. The first reads the file directly to tell the container, find the
// resolution and check the claimed size, then closes it. Only then does OpenJPEG open the same
// path and read the header, so an oversized claim is turned away before the library allocates for
// it.
int OpenSource(const std::string& path, J2kSource& source) {
    {
        KitFilePtr file;
        const int opened = KitOpenForRead(path, file, source.fileSize);
        if (opened != KIT_SUCCESS) return opened;
        uint8_t head[12] = {};
        const size_t got = std::fread(head, 1, sizeof head, file.get());
        // A JP2 signature needs all twelve bytes, while a raw code stream is recognised from four,
        // so got is tested separately for each.
        if (got == 12 && std::memcmp(head, kJp2Signature, 12) == 0)
            source.jp2 = true;
        else if (got < 4 || std::memcmp(head, kCodeStreamMagic, 4) != 0)
            return KIT_ERR_FILE_FORMAT;
        // A raw code stream starts at the beginning of the file; in a JP2 file it is the content
        // of the first "jp2c" box.
        uint64_t codeStream = 0;
        if (source.jp2) {
            Jp2Box box;
            if (!FindBox(file.get(), 0, source.fileSize, BoxType("jp2c"), box)) return KIT_ERR_FILE_FORMAT;
            codeStream = box.contentStart;
            ReadJp2Resolution(file.get(), source.fileSize, source.xDpi, source.yDpi);
        }
        const int size = CheckCodeStreamSize(file.get(), codeStream);
        if (size != KIT_SUCCESS) return size;
    }
    source.stream.reset(opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE));
    source.codec.reset(opj_create_decompress(source.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!source.stream || !source.codec) return KIT_ERR_NO_MEMORY;
    MuteCodec(source.codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(source.codec.get(), &parameters)) return KIT_ERR_FAILURE;
    // OpenJPEG wants the thread count set after the decoder is set up and before the header is
    // read. The result is ignored, since decoding also works on the calling thread.
    opj_codec_set_threads(source.codec.get(), WorkerThreads());
    // A cut stream is an error, not a page with its lower part missing.
    opj_decoder_set_strict_mode(source.codec.get(), OPJ_TRUE);
    opj_image_t* image = nullptr;
    const bool read = opj_read_header(source.stream.get(), source.codec.get(), &image);
    // Ownership is taken before the result is tested, so an image handed back by a failed header
    // read is still freed.
    source.image.reset(image);
    if (!read || !image || image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
        return KIT_ERR_FILE_FORMAT;
    const uint64_t width = image->x1 - image->x0;
    const uint64_t height = image->y1 - image->y0;
    source.width = int32_t(std::min<uint64_t>(width, INT32_MAX));
    source.height = int32_t(std::min<uint64_t>(height, INT32_MAX));
    // Two components load as grey from the first, and a fourth or later component is ignored,
    // because FillPage takes only the first one or three.
    source.bitsPerPixel = image->numcomps >= 3 ? 24 : 8;
    return KitCheckShape(source.width, source.height, source.bitsPerPixel);
}

// OpenJPEG keeps every decoded sample as a 32-bit integer and holds a tile copy
// beside the image: refuse files whose decoding would need more than the kit's
// pixel limit.
int CheckDecodeMemory(const opj_image_t& image) {
    uint64_t bytes = 0;
    for (uint32_t c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) return KIT_ERR_FILE_FORMAT;
        const uint64_t w = (uint64_t(image.x1) - image.x0 + comp.dx - 1) / comp.dx;
        const uint64_t h = (uint64_t(image.y1) - image.y0 + comp.dy - 1) / comp.dy;
        // Four bytes per sample, twice for the tile copy: three full-size components of 1000 x
        // 1000 count as 24,000,000 bytes. The sides above are rounded up for subsampled
        // components.
        bytes += w * h * sizeof(OPJ_INT32) * 2;
    }
    return bytes > KIT_MAX_DECODED_BYTES ? KIT_ERR_TOO_LARGE : KIT_SUCCESS;
}

// Rows of one component at the page's pixels, brought to 8 bits: the
// component's grid is the image grid divided by its sampling, clamped to the
// component's extent (so subsampled components are repeated).
class ComponentRows {
public:
    // The column mapping is worked out once and reused for every row. With origin 0, dx 2 and four
    // component columns, page columns 0 to 7 map to 0,0,1,1,2,2,3,3. The object keeps references
    // to the image and component, so it must not outlive them.
    ComponentRows(const opj_image_t& image, const opj_image_comp_t& comp, int32_t width)
        : m_image(image), m_comp(comp), m_columns(size_t(width)), m_row(size_t(width)) {
        for (int32_t x = 0; x < width; ++x)
            m_columns[size_t(x)] = uint32_t(std::clamp<int64_t>(
                (int64_t(image.x0) + x) / comp.dx - int64_t(comp.x0), 0, int64_t(comp.w) - 1));
        // Signed samples are shifted up by half their range so that both kinds start at 0: at 8
        // bits, -128 to 127 becomes 0 to 255.
        m_offset = comp.sgnd ? int64_t(1) << (comp.prec - 1) : 0;
        m_max = (int64_t(1) << comp.prec) - 1;
        // A lookup table replaces a division per pixel. It has at most 65536 entries; higher
        // precisions leave it empty and Row computes each value. To8 uses m_max, so that must be
        // set first.
        if (comp.prec <= 16) {
            m_scale.resize(size_t(m_max) + 1);
            for (int64_t v = 0; v <= m_max; ++v) m_scale[size_t(v)] = To8(v);
        }
    }
    // Returns the object's own buffer, which the next call overwrites. FillPage can hold three
    // rows at once because each component has its own object.
    const uint8_t* Row(int32_t y) {
        const int64_t cy = std::clamp<int64_t>((int64_t(m_image.y0) + y) / m_comp.dy - int64_t(m_comp.y0), 0,
                                               int64_t(m_comp.h) - 1);
        const OPJ_INT32* samples = m_comp.data + size_t(cy) * m_comp.w;
        for (size_t x = 0; x < m_row.size(); ++x) {
            // Decoded samples can overshoot their nominal range, especially after lossy coding;
            // the clamp also keeps the index inside m_scale.
            const int64_t v = std::clamp<int64_t>(int64_t(samples[m_columns[x]]) + m_offset, 0, m_max);
            m_row[x] = m_scale.empty() ? To8(v) : m_scale[size_t(v)];
        }
        return m_row.data();
    }

private:
    // Scales the full range onto 0-255 with rounding: a 12-bit 2048 gives (522240 + 2047) / 4095 =
    // 128, and a 1-bit 1 gives 255.
    uint8_t To8(int64_t v) const { return uint8_t((v * 255 + m_max / 2) / m_max); }
    const opj_image_t& m_image;
    const opj_image_comp_t& m_comp;
    std::vector<uint32_t> m_columns;  // component column of each page column
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_scale;     // sample to 8 bits, for precisions up to 16
    int64_t m_offset = 0;
    int64_t m_max = 0;
};

// The colour conversion can leave the byte range: luma 250 with cb 20 gives a blue of 285.44,
// which becomes 255 instead of wrapping.
uint8_t Clamp8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

int FillPage(const J2kSource& source, KitBitmap& page) {
    const opj_image_t& image = *source.image;
    const uint32_t channels = source.bitsPerPixel == 24 ? 3 : 1;
    // Checked before the rows are built: a missing buffer would be dereferenced, and a zero extent
    // would make the upper clamp bound in ComponentRows negative.
    for (uint32_t c = 0; c < channels; ++c)
        if (!image.comps[c].data || image.comps[c].w == 0 || image.comps[c].h == 0) return KIT_ERR_FILE_FORMAT;
    const int alloc = KitAllocBitmap(page, source.width, source.height, source.bitsPerPixel, true);
    if (alloc != KIT_SUCCESS) return alloc;
    page.xResolution = source.xDpi;
    page.yResolution = source.yDpi;
    std::vector<ComponentRows> components;
    for (uint32_t c = 0; c < channels; ++c) components.emplace_back(image, image.comps[c], page.width);
    // Subsampled chroma with no colour space stated is taken as luma and
    // chroma: what code streams subsample in practice.
    const bool ycc = channels == 3 && (image.color_space == OPJ_CLRSPC_SYCC ||
                                       (image.color_space <= OPJ_CLRSPC_UNSPECIFIED &&
                                        (image.comps[1].dx > 1 || image.comps[1].dy > 1)));
    for (int32_t y = 0; y < page.height; ++y) {
        uint8_t* row = page.Row(y);
        if (channels == 1) {
            std::memcpy(row, components[0].Row(y), size_t(page.width));
            continue;
        }
        // For a luma-chroma page these names hold luma, blue chroma and red chroma instead of red,
        // green and blue.
        const uint8_t* r = components[0].Row(y);
        const uint8_t* g = components[1].Row(y);
        const uint8_t* b = components[2].Row(y);
        for (int32_t x = 0; x < page.width; ++x, row += 3) {
            if (!ycc) {
                // Components arrive red first, while the page stores blue first.
                row[0] = b[x];
                row[1] = g[x];
                row[2] = r[x];
                continue;
            }
            // sYCC: luma and centred chroma.
            const double luma = r[x], cb = g[x] - 128.0, cr = b[x] - 128.0;
            // Chroma of 128 means no colour: cb and cr are then 0 and all three channels equal the
            // luma.
            row[0] = Clamp8(luma + 1.772 * cb);
            row[1] = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
            row[2] = Clamp8(luma + 1.402 * cr);
        }
    }
    return KIT_SUCCESS;
}

// Encoder output gathered in memory: OpenJPEG seeks back to fill in box lengths.
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    // Where the next write goes. It can lie before the end of bytes after a seek back, so it is
    // not the same as the size.
    size_t position = 0;
};

OPJ_SIZE_T WriteMemory(void* buffer, OPJ_SIZE_T size, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    // Grows the buffer only when the write passes its end; after a seek back, bytes are
    // overwritten in place. If the position was moved beyond the end, the gap is filled with
    // zeros.
    if (out->position + size > out->bytes.size()) out->bytes.resize(out->position + size);
    std::memcpy(out->bytes.data() + out->position, buffer, size);
    out->position += size;
    return size;
}

OPJ_OFF_T SkipMemory(OPJ_OFF_T size, void* user) {
    auto* out = static_cast<MemoryOutput*>(user);
    // Moving to before the start is refused with -1, leaving the position as it was; moving past
    // the end is allowed and takes effect at the next write.
    if (size < 0 && size_t(-size) > out->position) return -1;
    out->position = size_t(OPJ_OFF_T(out->position) + size);
    return size;
}

OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* user) {
    if (position < 0) return OPJ_FALSE;
    static_cast<MemoryOutput*>(user)->position = size_t(position);
    return OPJ_TRUE;
}

// The 'res ' box with one capture-resolution entry: N / 254 * 10^4 pixels per
// metre is exactly N dots per inch.
std::vector<uint8_t> ResolutionBox(int32_t xDpi, int32_t yDpi) {
    // The outer box has an 8-byte header and holds one 18-byte entry, itself an 8-byte header plus
    // 10 bytes of content: 26 in all.
    std::vector<uint8_t> box(26);
    PutBe32(box.data(), 26);
    std::memcpy(box.data() + 4, "res ", 4);
    PutBe32(box.data() + 8, 18);
    std::memcpy(box.data() + 12, "resc", 4);
    // Vertical comes before horizontal, in the order ReadResolution expects. The clamp fits the
    // value into its 16-bit field and keeps it from being zero.
    PutBe16(box.data() + 16, uint32_t(std::clamp(yDpi, 1, 65535)));
    PutBe16(box.data() + 18, 254);
    PutBe16(box.data() + 20, uint32_t(std::clamp(xDpi, 1, 65535)));
    PutBe16(box.data() + 22, 254);
    box[24] = 4;
    box[25] = 4;
    return box;
}

// Writes the encoded file, with the resolution box added at the end of the
// JP2 header box when the page has a resolution.
bool WriteEncoded(KitOutputFile& out, const std::vector<uint8_t>& bytes, bool jp2, const KitBitmap& page) {
    if (!jp2 || (page.xResolution <= 0 && page.yResolution <= 0)) return out.Write(bytes.data(), bytes.size());
    // When only one direction has a resolution, it is used for both, so the box does not carry a
    // missing value.
    const int32_t xDpi = page.xResolution > 0 ? page.xResolution : page.yResolution;
    const int32_t yDpi = page.yResolution > 0 ? page.yResolution : page.xResolution;
    const std::vector<uint8_t> res = ResolutionBox(xDpi, yDpi);
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t length = ReadBe32(bytes.data() + at);
        // Lengths 0 and 1, the to-the-end and 64-bit forms, stop the walk here, so the header box
        // has to come before any box stored that way.
        if (length < 8 || length > bytes.size() - at) break;
        if (ReadBe32(bytes.data() + at + 4) == BoxType("jp2h")) {
            uint8_t header[8];
            // The enclosing box must count the added bytes, or readers would take the resolution
            // box for a sibling: a header box of 45 bytes is written with length 71.
            PutBe32(header, length + uint32_t(res.size()));
            std::memcpy(header + 4, "jp2h", 4);
            const size_t end = at + length;
            // The new header replaces the old 8 bytes, the old content follows unchanged, then the
            // resolution box, then the rest of the file.
            return out.Write(bytes.data(), at) && out.Write(header, 8) &&
                   out.Write(bytes.data() + at + 8, length - 8) && out.Write(res.data(), res.size()) &&
                   out.Write(bytes.data() + end, bytes.size() - end);
        }
        at += length;
    }
    // No header box was found. Nothing has been written at this point, and KitJ2kSave reports a
    // write error.
    return false;
}

// Splits the interleaved rows of KitEncoderRows into one plane per component, widening each byte
// to OpenJPEG's 32-bit samples. In a colour row, pixel 2 of component 1 comes from byte 2 * 3 + 1
// = 7.
int BuildImage(const KitBitmap& bitmap, ImagePtr& image) {
    KitEncoderRows rows(bitmap, KitRowLayout::GreyOrRgb);
    const int channels = rows.Channels();
    opj_image_cmptparm_t parameters[3] = {};
    for (int c = 0; c < channels; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = uint32_t(bitmap.width);
        parameters[c].h = uint32_t(bitmap.height);
        parameters[c].prec = 8;
    }
    image.reset(opj_image_create(uint32_t(channels), parameters, channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) return KIT_ERR_NO_MEMORY;
    // opj_image_create sizes the component buffers but does not set the image area, which the
    // encoder takes from these fields.
    image->x1 = uint32_t(bitmap.width);
    image->y1 = uint32_t(bitmap.height);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* row = rows.Row(y);
        for (int c = 0; c < channels; ++c) {
            OPJ_INT32* out = image->comps[c].data + size_t(y) * size_t(bitmap.width);
            for (int32_t x = 0; x < bitmap.width; ++x) out[x] = row[size_t(x) * size_t(channels) + size_t(c)];
        }
    }
    return KIT_SUCCESS;
}

}  // namespace

// Reads the header only. The decode-memory limit is not applied here, so a file can report its
// information and still be refused by KitJ2kLoad.
int KitJ2kInfo(const std::string& path, KitFileInfo& info) {
    J2kSource source;
    const int opened = OpenSource(path, source);
    if (opened != KIT_SUCCESS) return opened;
    KitSetSinglePageInfo(info, source.jp2 ? KIT_FMT_JP2 : KIT_FMT_J2K, source.width, source.height,
                         source.bitsPerPixel, source.xDpi, source.yDpi, source.fileSize);
    return KIT_SUCCESS;
}

int KitJ2kLoad(const std::string& path, KitBitmap& bitmap) {
    // The old page is released before anything is read, so a failed load does not leave it behind.
    // The new one is built separately and moved in only after decoding and conversion have both
    // succeeded.
    KitFreeBitmap(bitmap);
    J2kSource source;
    int rc = OpenSource(path, source);
    if (rc == KIT_SUCCESS) rc = CheckDecodeMemory(*source.image);
    if (rc != KIT_SUCCESS) return rc;
    if (!opj_decode(source.codec.get(), source.stream.get(), source.image.get()) ||
        !opj_end_decompress(source.codec.get(), source.stream.get()))
        return KIT_ERR_FILE_FORMAT;
    KitBitmap page;
    rc = FillPage(source, page);
    if (rc != KIT_SUCCESS) return rc;
    bitmap = std::move(page);
    return KIT_SUCCESS;
}

int KitJ2kSave(const std::string& path, const KitBitmap& bitmap, bool jp2Container, int qualityFactor) {
    if (!bitmap.IsAllocated() || KitCheckShape(bitmap.width, bitmap.height, bitmap.bitsPerPixel) != KIT_SUCCESS)
        return KIT_ERR_INVALID_PARAMETER;
    ImagePtr image;
    int rc = BuildImage(bitmap, image);
    if (rc != KIT_SUCCESS) return rc;

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    const float ratio = KitJ2kRatioFromFactor(qualityFactor);
    const bool lossless = ratio <= 1.0f;
    parameters.tcp_numlayers = 1;
    // Makes OpenJPEG allocate by the compression ratio in tcp_rates; the single layer uses entry
    // 0.
    parameters.cp_disto_alloc = 1;
    parameters.tcp_rates[0] = lossless ? 0.0f : ratio;  // 0: every bit kept
    // 0 selects the reversible wavelet, which lossless coding requires; 1 selects the irreversible
    // one, which suits lossy ratios.
    parameters.irreversible = lossless ? 0 : 1;
    // The colour transform works on three components together, so a grey page must not ask for it.
    parameters.tcp_mct = image->numcomps == 3 ? 1 : 0;
    // Each level halves the page; the smallest must keep at least one pixel.
    int levels = kResolutionLevels;
    while (levels > 1 && std::min(bitmap.width, bitmap.height) < (1 << (levels - 1))) --levels;
    // For a shorter side of 20 pixels, 6 fails because 20 < 32, and 5 holds because 20 >= 16.
    parameters.numresolution = levels;

    CodecPtr codec(opj_create_compress(jp2Container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!codec || !stream) return KIT_ERR_NO_MEMORY;
    MuteCodec(codec.get());
    MemoryOutput encoded;
    // No free function is given, because encoded is a local of this function and not owned by the
    // stream.
    opj_stream_set_user_data(stream.get(), &encoded, nullptr);
    opj_stream_set_write_function(stream.get(), WriteMemory);
    opj_stream_set_skip_function(stream.get(), SkipMemory);
    opj_stream_set_seek_function(stream.get(), SeekMemory);
    if (!opj_setup_encoder(codec.get(), &parameters, image.get())) return KIT_ERR_COMPRESSION;
    opj_codec_set_threads(codec.get(), WorkerThreads());  // a library without threads codes on this one
    // The three steps must run in this order, and the first failure stops the chain. Ending the
    // compression completes the output, so encoded.bytes is not a whole file before that.
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return KIT_ERR_COMPRESSION;
    stream.reset();

    // The output is opened only after encoding has succeeded, so an encoder failure returns
    // without touching the path. Commit comes last, once every byte has been written.
    KitOutputFile out;
    rc = out.Open(path);
    if (rc != KIT_SUCCESS) return rc;
    if (!WriteEncoded(out, encoded.bytes, jp2Container, bitmap)) return KIT_ERR_WRITE;
    return out.Commit();
}
