// Container recognition by a file's first bytes (magic numbers), so a file is
// read by what it holds whatever its name says; the kit's one TIFF test.
#include "kit_codecs.h"

#include "unique_fd.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Tells containers apart by comparing a file's leading bytes with fixed signatures.
// KitSniffContainer works on bytes already in memory, while the KitIsTiffFile overloads fetch the
// first four bytes themselves and share its TIFF test. Lengths are passed explicitly because
// several signatures contain zero bytes, and a head too short for a signature simply does not
// match it.
bool StartsWith(const uint8_t* head, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(head, magic, length) == 0;
}

bool IsPnm(const uint8_t* head, size_t size) {
    if (size < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '6') return false;
    // Requiring a separator or comment after the digit keeps text such as "P1x" from passing as a
    // bitmap.
    const uint8_t c = head[2];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#';
}

bool IsBmp(const uint8_t* head, size_t size) {
    if (!StartsWith(head, size, "BM", 2)) return false;
    // The size field occupies bytes 14 to 17; with fewer than 18 bytes, the two letters alone
    // decide.
    if (size < 18) return true;
    // The info header's size tells the known header versions apart from text that starts "BM".
    const uint32_t headerSize = uint32_t(head[14]) | uint32_t(head[15]) << 8 | uint32_t(head[16]) << 16 |
                                uint32_t(head[17]) << 24;
    switch (headerSize) {
        case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
        default: return false;
    }
}

}  // namespace

bool KitIsTiffHeader(const uint8_t* head, size_t size) {
    // Both byte orders are accepted, each in the classic form (42, '*') and the BigTIFF form (43,
    // '+').
    return head && (StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4) ||
                    StartsWith(head, size, "II+\0", 4) || StartsWith(head, size, "MM\0+", 4));
}

bool KitIsTiffFile(int fd) {
    uint8_t head[4];
    // pread leaves the descriptor's file position alone, so the caller can go on reading from
    // where it was. A file under four bytes yields false.
    return pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && KitIsTiffHeader(head, sizeof head);
}

bool KitIsTiffFile(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // A path that cannot be opened gives the same false as a file of another kind.
    return fd.get() >= 0 && KitIsTiffFile(fd.get());
}

// The signatures differ within their first two bytes, so the order of the tests does not affect
// the result. Pass at least 18 bytes to have the BMP header size checked too.
KitContainer KitSniffContainer(const uint8_t* head, size_t size) {
    if (!head) return KitContainer::None;
    if (KitIsTiffHeader(head, size)) return KitContainer::Tiff;
    if (StartsWith(head, size, "\xFF\xD8\xFF", 3)) return KitContainer::Jpeg;
    if (StartsWith(head, size, "\0\0\0\x0CjP  \r\n\x87\n", 12) || StartsWith(head, size, "\xFF\x4F\xFF\x51", 4))
        return KitContainer::Jpeg2000;
    if (StartsWith(head, size, "\x89PNG\r\n\x1A\n", 8)) return KitContainer::Png;
    if (StartsWith(head, size, "GIF87a", 6) || StartsWith(head, size, "GIF89a", 6)) return KitContainer::Gif;
    if (IsBmp(head, size)) return KitContainer::Bmp;
    if (IsPnm(head, size)) return KitContainer::Pnm;
    return KitContainer::None;
}
