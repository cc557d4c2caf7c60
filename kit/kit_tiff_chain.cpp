// TIFF structure below libtiff: header, directory chain, relinking and the
// byte-level compact copy of pages (classic <-> BigTIFF).
#include "kit_tiff_chain.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Upper bound on the directories one walk collects. A chain that reaches it with another link
// still set is treated as damaged at that link, which keeps a long file from growing the offset
// lists without limit.
constexpr size_t kMaxPages = 65535;
constexpr uint64_t kMaxEntries = 4096;      // per directory; real files have a few dozen
// Largest value a four-byte classic TIFF offset or count can hold. Paths that write classic files
// compare against it and fail rather than cut off the upper half.
constexpr uint64_t kClassicLimit = 0xFFFFFFFFull;

// Converts integers between memory and the file byte by byte, so neither the host's own byte order
// nor the alignment of the pointer matters.
struct ByteOrder {
    bool big = false;
    uint16_t U16(const uint8_t* p) const { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    uint32_t U32(const uint8_t* p) const {
        return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    uint64_t U64(const uint8_t* p) const {
        const uint64_t a = U32(p), b = U32(p + 4);
        return big ? (a << 32 | b) : (b << 32 | a);
    }
    void Put16(uint8_t* p, uint16_t v) const {
        if (big) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); } else { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
    }
    void Put32(uint8_t* p, uint32_t v) const {
        // The loop takes the low byte first and mirrors its index for big-endian files. With v =
        // 0x11223344 and big set, i = 0 puts 0x44 into p[3] and i = 3 puts 0x11 into p[0].
        for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = uint8_t(v >> (8 * i));
    }
    void Put64(uint8_t* p, uint64_t v) const {
        for (int i = 0; i < 8; ++i) p[big ? 7 - i : i] = uint8_t(v >> (8 * i));
    }
};

// A failed fstat gives 0, which WalkChain then rejects as shorter than the eight bytes of a
// header.
uint64_t FileSize(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Size in bytes of one value of a TIFF field type; 0 for an unknown type.
size_t TypeSize(uint16_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: case 16: case 17: case 18: return 8;
        default: return 0;
    }
}

// One directory entry as read, with its data (inline or not) in the file's byte order.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    std::vector<uint8_t> data;
    // KitTiffStripsOwnTheirBytes uses this to find value ranges that an overwrite of strips must
    // not touch.
    uint64_t at = 0;  // where an out-of-line value lies; 0 inline
};

// Reads a directory's table in one go, then fetches each value too large for its entry from where
// it lies. Returns false on a read error, a range past the end of the file, or an entry count
// outside 1 to 4096; entries may then be partly filled. On success entries can still be empty,
// when no entry had a known type. next may be null if the caller does not follow the chain.
bool ReadIfd(int fd, const ByteOrder& bo, bool bigTiff, uint64_t fileSize, uint64_t offset,
             std::vector<Entry>& entries, uint64_t* next) {
    entries.clear();
    uint8_t head[8];
    const size_t countSize = bigTiff ? 8 : 2;
    if (offset + countSize > fileSize || !KitPreadAll(fd, head, countSize, offset)) return false;
    const uint64_t n = bigTiff ? bo.U64(head) : bo.U16(head);
    if (n == 0 || n > kMaxEntries) return false;
    const size_t entrySize = bigTiff ? 20 : 12;
    const size_t inlineSize = bigTiff ? 8 : 4;
    // The table is the entries plus the next pointer after them: ten classic entries take 10 * 12
    // + 4 = 124 bytes, following the two-byte count.
    const uint64_t tableSize = n * entrySize + (bigTiff ? 8 : 4);
    if (offset + countSize + tableSize > fileSize) return false;
    std::vector<uint8_t> table(tableSize);
    if (!KitPreadAll(fd, table.data(), table.size(), offset + countSize)) return false;
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* e = table.data() + i * entrySize;
        Entry en;
        en.tag = bo.U16(e);
        en.type = bo.U16(e + 2);
        en.count = bigTiff ? bo.U64(e + 4) : bo.U32(e + 4);
        const uint8_t* value = e + (bigTiff ? 12 : 8);
        const size_t ts = TypeSize(en.type);
        if (ts == 0) continue;  // unknown type: the entry cannot be carried over safely
        // Bounds the count by what the file could hold before it is multiplied and used as an
        // allocation size; a wild 64-bit count would otherwise wrap the product or ask for
        // enormous memory.
        if (en.count > fileSize / ts + 1) return false;
        const uint64_t bytes = en.count * ts;
        en.data.resize(size_t(bytes));
        // Values up to four bytes (eight in BigTIFF) sit in the entry itself, left-justified; for
        // longer ones the same field holds their file offset. Two SHORTs are inline in a classic
        // file, while one RATIONAL of eight bytes is inline only in BigTIFF.
        if (bytes <= inlineSize) {
            if (bytes > 0) std::memcpy(en.data.data(), value, size_t(bytes));
        } else {
            const uint64_t at = bigTiff ? bo.U64(value) : bo.U32(value);
            if (at + bytes > fileSize || !KitPreadAll(fd, en.data.data(), size_t(bytes), at)) return false;
            en.at = at;
        }
        entries.push_back(std::move(en));
    }
    // The position uses n, the count stored in the file, and not entries.size(), because skipped
    // entries of unknown type still occupy their place in the table.
    if (next) *next = bigTiff ? bo.U64(table.data() + n * entrySize) : bo.U32(table.data() + n * entrySize);
    return true;
}

// Reads the integer values of an entry (SHORT, LONG, LONG8 or IFD kinds).
bool EntryValues(const Entry& e, const ByteOrder& bo, std::vector<uint64_t>& out) {
    out.clear();
    const size_t ts = TypeSize(e.type);
    for (uint64_t i = 0; i < e.count; ++i) {
        const uint8_t* p = e.data.data() + i * ts;
        switch (e.type) {
            case 3: out.push_back(bo.U16(p)); break;
            case 4: case 13: out.push_back(bo.U32(p)); break;
            case 16: case 18: out.push_back(bo.U64(p)); break;
            default: return false;
        }
    }
    return true;
}

bool IsOffsetTag(uint16_t tag) { return tag == 273 || tag == 324 || tag == 513; }
// Pairs an offset tag with the tag holding the matching lengths. It expects a tag accepted by
// IsOffsetTag; anything that is not 273 or 324 falls through to 514.
uint16_t ByteCountTagFor(uint16_t tag) { return tag == 273 ? 279 : tag == 324 ? 325 : 514; }
bool IsSubIfdTag(uint16_t tag) { return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965; }
bool IsDroppedTag(uint16_t tag) { return tag == 288 || tag == 289; }  // free lists describe the old file

// Sequential writer of the output file with a staging buffer.
class OutFile {
public:
    OutFile(int fd) : m_fd(fd) { m_buf.reserve(kBuf); }
    // Position the next byte will get in the file, staged bytes included. Directory and strip
    // offsets are taken from here before the data reaches the disk, so m_pos alone would be too
    // low.
    uint64_t Pos() const { return m_pos + m_buf.size(); }
    bool Write(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        if (m_buf.size() + n > kBuf && !Flush()) return false;
        // The buffer is empty here: had it held anything, adding n would have exceeded kBuf and
        // flushed it above. The block can therefore go straight to m_pos without overtaking staged
        // bytes.
        if (n >= kBuf) {
            if (!KitPwriteAll(m_fd, b, n, m_pos)) return false;
            m_pos += n;
            return true;
        }
        m_buf.insert(m_buf.end(), b, b + n);
        return true;
    }
    // Pads with one zero byte when the position is odd, because TIFF wants directories and
    // out-of-line values to start on an even offset.
    bool Align2() {
        if (Pos() & 1) { const uint8_t z = 0; return Write(&z, 1); }
        return true;
    }
    // Copies length bytes of src at offset into the output: small runs through
    // the buffer, large ones inside the kernel (no trip through user space).
    bool CopyFrom(int srcFd, uint64_t offset, uint64_t length) {
        if (length <= kSmallRun) {
            if (m_buf.size() + length > kBuf && !Flush()) return false;
            const size_t at = m_buf.size();
            // The source is read directly into the tail of the buffer. On failure the tail is cut
            // off again, so that Pos does not count bytes that never arrived.
            m_buf.resize(at + size_t(length));
            if (KitPreadAll(srcFd, m_buf.data() + at, size_t(length), offset)) return true;
            m_buf.resize(at);
            return false;
        }
        // Staged bytes belong before this run and m_pos is where the kernel copy writes, so they
        // must be out first.
        if (!Flush()) return false;
        while (length > 0) {
            loff_t in = loff_t(offset), out = loff_t(m_pos);
            // Passing both offsets explicitly leaves the descriptors' own file positions alone.
            // One call may copy less than asked, hence the loop, and each request is capped at 1
            // GiB.
            const ssize_t n = copy_file_range(srcFd, &in, m_fd, &out, size_t(std::min<uint64_t>(length, 1u << 30)), 0);
            if (n < 0 && errno == EINTR) continue;
            // An error or no progress, as on file systems that do not support the call, is no
            // failure yet: the loop below carries on with the bytes still missing through m_chunk.
            if (n <= 0) break;
            offset += uint64_t(n);
            m_pos += uint64_t(n);
            length -= uint64_t(n);
        }
        if (m_chunk.empty() && length > 0) m_chunk.resize(4u << 20);
        while (length > 0) {
            const size_t n = size_t(std::min<uint64_t>(length, m_chunk.size()));
            if (!KitPreadAll(srcFd, m_chunk.data(), n, offset) || !KitPwriteAll(m_fd, m_chunk.data(), n, m_pos)) return false;
            offset += n;
            m_pos += n;
            length -= n;
        }
        StartWriteBack();
        return true;
    }
    bool Flush() {
        if (m_buf.empty()) return true;
        if (!KitPwriteAll(m_fd, m_buf.data(), m_buf.size(), m_pos)) return false;
        m_pos += m_buf.size();
        m_buf.clear();
        StartWriteBack();
        return true;
    }
    // Overwrites bytes at an earlier output position without moving m_pos. The flush comes first
    // because the target may still be staged; a later flush would then write the old bytes over
    // the patch.
    bool PatchAt(uint64_t pos, const void* p, size_t n) {
        return Flush() && KitPwriteAll(m_fd, p, n, pos);
    }

private:
    // The disk starts on what is written while the copy goes on, so that the
    // flush at the end of a save waits for the tail only.
    void StartWriteBack() {
        // Waits until at least 8 MiB have gathered, so that small flushes do not each cost a
        // system call. The call only starts the writing; it gives no guarantee that the data is on
        // disk.
        if (m_pos - m_started < kWriteBackRun) return;
        sync_file_range(m_fd, off64_t(m_started), off64_t(m_pos - m_started), SYNC_FILE_RANGE_WRITE);
        m_started = m_pos;
    }
    static constexpr size_t kBuf = 1 << 20;
    static constexpr uint64_t kSmallRun = 64 << 10;
    static constexpr uint64_t kWriteBackRun = 8 << 20;
    int m_fd;
    uint64_t m_pos = 0;
    uint64_t m_started = 0;  // where the next write-back starts
    std::vector<uint8_t> m_buf;
    std::vector<uint8_t> m_chunk;
};

// State shared by CopyIfd and its recursive calls for one copy. A single byte order serves both
// files: the output keeps that of the source, so values that need no relocation are carried over
// as raw bytes. out is a reference and must outlive the context.
struct CopyContext {
    int src;
    ByteOrder bo;
    bool srcBig;
    bool dstBig;
    uint64_t srcSize;
    OutFile& out;
    std::vector<uint64_t> copying;  // the directories being copied, outermost first
};

// Writes one directory (data first, then the table) and returns its offset
// and the position of its next pointer.
bool CopyIfd(CopyContext& c, uint64_t srcOffset, int depth, uint64_t& dstOffset, uint64_t& nextPos) {
    std::vector<Entry> entries;
    if (!ReadIfd(c.src, c.bo, c.srcBig, c.srcSize, srcOffset, entries, nullptr)) return false;

    // Relocate strips (and tiles, old-style JPEG streams) first.
    std::vector<std::pair<uint16_t, std::vector<uint64_t>>> newOffsets;
    for (const Entry& e : entries) {
        if (!IsOffsetTag(e.tag)) continue;
        std::vector<uint64_t> offs, counts;
        if (!EntryValues(e, c.bo, offs)) return false;
        const uint16_t bcTag = ByteCountTagFor(e.tag);
        // Offsets are useless without their lengths, so a missing length entry or a different
        // number of values fails the copy instead of losing image data.
        auto bc = std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.tag == bcTag; });
        if (bc == entries.end() || !EntryValues(*bc, c.bo, counts) || counts.size() != offs.size()) return false;
        // Strips that follow each other in the source go over as one run.
        std::vector<uint64_t> moved(offs.size());
        // A run is held back until a strip breaks it, and runDst is already its final place since
        // nothing else is written meanwhile. With output position 8, offsets 100, 200, 500 and
        // lengths 100, 100, 50, the first two strips go as one run of 200 bytes, and the new
        // offsets are 8, 108 and 208.
        uint64_t runSrc = 0, runLen = 0, runDst = 0;
        for (size_t i = 0; i < offs.size(); ++i) {
            // An empty strip has no bytes to move and gets offset 0. It neither ends nor extends
            // the current run.
            if (counts[i] == 0) { moved[i] = 0; continue; }
            if (offs[i] + counts[i] > c.srcSize) return false;
            if (runLen > 0 && offs[i] == runSrc + runLen) {
                moved[i] = runDst + runLen;
                runLen += counts[i];
                continue;
            }
            if (runLen > 0 && !c.out.CopyFrom(c.src, runSrc, runLen)) return false;
            runSrc = offs[i];
            runLen = counts[i];
            runDst = moved[i] = c.out.Pos();
        }
        if (runLen > 0 && !c.out.CopyFrom(c.src, runSrc, runLen)) return false;
        newOffsets.emplace_back(e.tag, std::move(moved));
    }

    // Sub-directories (reduced images, EXIF, GPS) are copied before their parent.
    std::vector<std::pair<uint16_t, std::vector<uint64_t>>> newSubIfds;
    for (const Entry& e : entries) {
        // The page itself is depth 0, so three levels below it are copied. At depth 3 the
        // references are not followed, and the entry loop further down omits them, since their old
        // offsets would mean nothing in the new file.
        if (!IsSubIfdTag(e.tag) || depth >= 3) continue;
        std::vector<uint64_t> offs;
        if (!EntryValues(e, c.bo, offs)) return false;
        std::vector<uint64_t> moved;
        for (uint64_t o : offs) {
            // A reference back to a directory being copied (a loop) or to one
            // that does not read is left out: the page itself stays whole.
            std::vector<Entry> probe;
            if (o == srcOffset || std::find(c.copying.begin(), c.copying.end(), o) != c.copying.end() ||
                !ReadIfd(c.src, c.bo, c.srcBig, c.srcSize, o, probe, nullptr) || probe.empty())
                continue;
            uint64_t d = 0, np = 0;
            c.copying.push_back(srcOffset);
            const bool copied = c.out.Align2() && CopyIfd(c, o, depth + 1, d, np);
            c.copying.pop_back();
            if (!copied) return false;
            moved.push_back(d);
        }
        // Stored even when every reference was left out; the empty list tells the entry loop to
        // drop the whole tag.
        newSubIfds.emplace_back(e.tag, std::move(moved));
    }

    // Build the entries in their output form.
    struct OutEntry { uint16_t tag, type; uint64_t count; std::vector<uint8_t> data; };
    std::vector<OutEntry> outEntries;
    const size_t inlineSize = c.dstBig ? 8 : 4;
    auto encodeInts = [&](const std::vector<uint64_t>& v, uint16_t type) {
        const size_t ts = TypeSize(type);
        std::vector<uint8_t> d(v.size() * ts);
        for (size_t i = 0; i < v.size(); ++i) {
            if (ts == 2) c.bo.Put16(d.data() + i * ts, uint16_t(v[i]));
            else if (ts == 4) c.bo.Put32(d.data() + i * ts, uint32_t(v[i]));
            else c.bo.Put64(d.data() + i * ts, v[i]);
        }
        return d;
    };
    // Entries keep their source order, as TIFF wants them sorted by tag. Most data passes through
    // unchanged; offsets, strip lengths and the eight-byte integer types are encoded anew to suit
    // the output format.
    for (const Entry& e : entries) {
        if (IsDroppedTag(e.tag)) continue;
        if (IsSubIfdTag(e.tag) && depth >= 3) continue;
        OutEntry o{e.tag, e.type, e.count, e.data};
        auto repl = std::find_if(newOffsets.begin(), newOffsets.end(), [&](auto& p) { return p.first == e.tag; });
        auto sub = std::find_if(newSubIfds.begin(), newSubIfds.end(), [&](auto& p) { return p.first == e.tag; });
        if (sub != newSubIfds.end() && sub->second.empty()) continue;
        std::vector<uint64_t> values;
        const bool isInts = EntryValues(e, c.bo, values);
        if (repl != newOffsets.end()) values = repl->second;
        if (sub != newSubIfds.end()) values = sub->second;
        const bool relocatable = repl != newOffsets.end() || sub != newSubIfds.end();
        const bool byteCounts = e.tag == 279 || e.tag == 325;
        if (relocatable || byteCounts || e.type == 16 || e.type == 18 || (e.type == 13 && c.dstBig)) {
            if (!isInts && !relocatable) return false;
            const uint64_t maxv = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
            uint16_t type = e.type;
            if (c.dstBig) {
                // Relocated offsets get the eight-byte types in BigTIFF: 18 for directories, 16
                // for image data. Strip lengths keep their own type unless one exceeds 32 bits.
                if (relocatable) type = IsSubIfdTag(e.tag) ? 18 : 16;
                else if (byteCounts && maxv > kClassicLimit) type = 16;
            } else {
                // A classic file has no eight-byte integers, so a value over the limit makes the
                // copy fail. Values that fit are narrowed: 16 becomes 4, and 18 becomes 13.
                if (maxv > kClassicLimit) return false;
                if (type == 16) type = 4;
                if (type == 18) type = 13;
                // Offsets that fitted 16 bits in a small source may land beyond 65535 in the
                // output, so SHORT offsets are always widened.
                if (relocatable && type == 3) type = 4;
            }
            if (type == 3 && maxv > 0xFFFF) type = 4;
            o.type = type;
            // Taken from the values and not from the source entry, because references to
            // sub-directories may have been left out.
            o.count = values.size();
            o.data = encodeInts(values, type);
        }
        outEntries.push_back(std::move(o));
    }

    // A directory without one entry that can be carried over would read as
    // the end of the chain and take the pages after it along.
    if (outEntries.empty()) return false;

    // Out-of-line data, then the table.
    std::vector<uint64_t> dataPos(outEntries.size(), 0);
    for (size_t i = 0; i < outEntries.size(); ++i) {
        // Whether a value goes inline is decided again for the output format. An eight-byte
        // RATIONAL read from outside the table of a classic page moves into its entry in BigTIFF,
        // and the other way round.
        if (outEntries[i].data.size() <= inlineSize) continue;
        if (!c.out.Align2()) return false;
        dataPos[i] = c.out.Pos();
        if (!c.out.Write(outEntries[i].data.data(), outEntries[i].data.size())) return false;
    }
    if (!c.out.Align2()) return false;
    dstOffset = c.out.Pos();
    const size_t entrySize = c.dstBig ? 20 : 12;
    std::vector<uint8_t> table((c.dstBig ? 8 : 2) + outEntries.size() * entrySize + (c.dstBig ? 8 : 4), 0);
    uint8_t* p = table.data();
    if (c.dstBig) { c.bo.Put64(p, outEntries.size()); p += 8; } else { c.bo.Put16(p, uint16_t(outEntries.size())); p += 2; }
    for (size_t i = 0; i < outEntries.size(); ++i, p += entrySize) {
        const OutEntry& o = outEntries[i];
        c.bo.Put16(p, o.tag);
        c.bo.Put16(p + 2, o.type);
        uint8_t* value;
        if (c.dstBig) { c.bo.Put64(p + 4, o.count); value = p + 12; }
        else {
            if (o.count > kClassicLimit) return false;
            c.bo.Put32(p + 4, uint32_t(o.count));
            value = p + 8;
        }
        if (o.data.size() <= inlineSize) {
            if (!o.data.empty()) std::memcpy(value, o.data.data(), o.data.size());
        }
        else if (c.dstBig) c.bo.Put64(value, dataPos[i]);
        else {
            if (dataPos[i] > kClassicLimit) return false;
            c.bo.Put32(value, uint32_t(dataPos[i]));
        }
    }
    // The table was zero-filled, so the next pointer reads as end of chain until the caller
    // patches it here. With ten classic entries the table has 2 + 120 + 4 = 126 bytes, and nextPos
    // is dstOffset + 122.
    nextPos = dstOffset + table.size() - (c.dstBig ? 8 : 4);
    return c.out.Write(table.data(), table.size());
}

// Walking a 200-page chain costs about half a millisecond; a page change asks
// for it several times, so the last few walks are remembered.
struct ChainKey {
    // Device and inode identify the file, size and mtime its content. The generation is needed as
    // well, because rewriting a pointer in place keeps the size and may fall within the same
    // timestamp step.
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;
    uint64_t generation;
    bool operator==(const ChainKey& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && generation == o.generation;
    }
};

std::atomic<uint64_t> s_generation{0};
std::mutex s_cacheMutex;
constexpr size_t kCachedChains = 4;
// Guarded by s_cacheMutex and ordered by insertion. A hit does not move an entry, so the one
// dropped is the oldest stored, not the least recently used.
std::vector<std::pair<ChainKey, KitTiffChain>> s_cache;

bool WalkChain(int fd, KitTiffChain& chain);

}  // namespace

// Reads exactly size bytes at offset, repeating after short reads and interrupts. Reaching the end
// of the file early counts as failure, and the buffer may then be partly filled. The descriptor's
// own position is neither used nor moved.
bool KitPreadAll(int fd, void* buf, size_t size, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Counterpart of KitPreadAll. On false, some leading bytes may already have been written.
bool KitPwriteAll(int fd, const void* buf, size_t size, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Makes every remembered walk unusable, for all files, since the generation is part of each key.
// The old entries stay until newer ones push them out.
void KitTiffChainsChanged() { ++s_generation; }

bool KitTiffReadChain(int fd, KitTiffChain& chain) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    // The key is taken before the walk. If the generation rises while walking, the result is
    // stored under the old number and is not served to later calls.
    const ChainKey key{st.st_dev, st.st_ino, st.st_size, st.st_mtim, s_generation.load()};
    {
        std::lock_guard<std::mutex> lock(s_cacheMutex);
        for (const auto& [k, c] : s_cache)
            if (k == key) {
                chain = c;
                return true;
            }
    }
    // The walk runs without the lock, so one slow file does not hold up lookups for others. Two
    // threads may then store the same chain twice, which costs only a slot. Failed walks are not
    // remembered.
    if (!WalkChain(fd, chain)) return false;
    std::lock_guard<std::mutex> lock(s_cacheMutex);
    if (s_cache.size() >= kCachedChains) s_cache.erase(s_cache.begin());
    s_cache.emplace_back(key, chain);
    return true;
}

namespace {

// Follows the next pointers from the header and records for each page its directory offset, the
// position of the pointer leading to it and the position of its own next pointer. The link of page
// i is therefore the next position of page i - 1, or the header field for the first page. Returns
// false if not one directory is usable.
bool WalkChain(int fd, KitTiffChain& chain) {
    chain = KitTiffChain{};
    uint8_t h[16];
    chain.fileSize = FileSize(fd);
    if (chain.fileSize < 8 || !KitPreadAll(fd, h, 8, 0)) return false;
    if (h[0] == 'I' && h[1] == 'I') chain.bigEndian = false;
    else if (h[0] == 'M' && h[1] == 'M') chain.bigEndian = true;
    else return false;
    const ByteOrder bo{chain.bigEndian};
    const uint16_t magic = bo.U16(h + 2);
    uint64_t first;
    uint64_t link;
    if (magic == 42) {
        first = bo.U32(h + 4);
        link = 4;
    } else if (magic == 43) {
        if (chain.fileSize < 16 || !KitPreadAll(fd, h + 8, 8, 8)) return false;
        // A BigTIFF header states its offset size, which must be 8, followed by a reserved zero;
        // other values are refused.
        if (bo.U16(h + 4) != 8 || bo.U16(h + 6) != 0) return false;
        chain.bigTiff = true;
        first = bo.U64(h + 8);
        link = 8;
    } else {
        return false;
    }
    // Bytes taken by the header and each directory so far (start -> end): a
    // directory that would share a byte with them is no sound directory.
    std::map<uint64_t, uint64_t> taken{{0, link + (chain.bigTiff ? 8 : 4)}};
    // The recorded ranges are disjoint, so testing the nearest one on either side is enough. This
    // also catches loops: a classic directory at 8 with ten entries takes bytes 8 to 134, and a
    // later pointer back to 8 hits that range.
    auto overlaps = [&taken](uint64_t start, uint64_t end) {
        auto after = taken.lower_bound(start);
        if (after != taken.end() && after->first < end) return true;
        return after != taken.begin() && std::prev(after)->second > start;
    };
    // A broken tail ends the chain; the pages before it stay usable.
    auto damaged = [&chain, &link] {
        if (!chain.ifdOffsets.empty()) chain.damagedLink = link;
        return !chain.ifdOffsets.empty();
    };
    uint64_t off = first;
    while (off != 0) {
        if (off >= chain.fileSize || chain.ifdOffsets.size() >= kMaxPages) return damaged();
        uint8_t c[8];
        const size_t cs = chain.bigTiff ? 8 : 2;
        if (off + cs > chain.fileSize || !KitPreadAll(fd, c, cs, off)) return damaged();
        const uint64_t n = chain.bigTiff ? bo.U64(c) : bo.U16(c);
        // The product can wrap for an absurd count, but the condition below tests n against
        // kMaxEntries before it looks at nextPos.
        const uint64_t nextPos = off + cs + n * (chain.bigTiff ? 20 : 12);
        const size_t ps = chain.bigTiff ? 8 : 4;
        if (n == 0 || n > kMaxEntries || nextPos + ps > chain.fileSize || overlaps(off, nextPos + ps))
            return damaged();
        uint8_t nb[8];
        if (!KitPreadAll(fd, nb, ps, nextPos)) return damaged();
        taken.emplace(off, nextPos + ps);
        chain.ifdOffsets.push_back(off);
        chain.linkPositions.push_back(link);
        chain.nextPositions.push_back(nextPos);
        link = nextPos;
        off = chain.bigTiff ? bo.U64(nb) : bo.U32(nb);
    }
    return !chain.ifdOffsets.empty();
}

}  // namespace

// Writes one offset field in the width and byte order of the file. The position must be that of a
// link or next pointer from the chain. A value too large for a classic file gives false with
// nothing written.
bool KitTiffWriteOffset(int fd, const KitTiffChain& chain, uint64_t position, uint64_t value) {
    KitTiffChainsChanged();
    const ByteOrder bo{chain.bigEndian};
    uint8_t b[8];
    if (chain.bigTiff) {
        bo.Put64(b, value);
        return KitPwriteAll(fd, b, 8, position);
    }
    if (value > kClassicLimit) return false;
    bo.Put32(b, uint32_t(value));
    return KitPwriteAll(fd, b, 4, position);
}

// Takes a page (from 0) out of the chain by pointing its predecessor, or the header, at its
// successor, or at 0 for the last page. The directory and its strips stay in the file as unused
// bytes.
bool KitTiffUnlinkPage(int fd, int index) {
    KitTiffChain chain;
    if (!KitTiffReadChain(fd, chain) || index < 0 || size_t(index) >= chain.ifdOffsets.size()) return false;
    const size_t i = size_t(index);
    const uint64_t next = i + 1 < chain.ifdOffsets.size() ? chain.ifdOffsets[i + 1] : 0;
    return KitTiffWriteOffset(fd, chain, chain.linkPositions[i], next);
}

bool KitTiffMoveLastInto(int fd, int index) {
    KitTiffChain chain;
    if (!KitTiffReadChain(fd, chain) || index < 0) return false;
    const size_t n = chain.ifdOffsets.size();
    const size_t i = size_t(index);
    // There must be a page to replace as well as the fresh one at the end, and the last page
    // cannot replace itself.
    if (n < 2 || i >= n - 1) return false;
    const uint64_t fresh = chain.ifdOffsets[n - 1];
    if (i == n - 2) {
        // The replaced page was the last one: its successor is already the fresh page.
        return KitTiffWriteOffset(fd, chain, chain.linkPositions[i], fresh);
    }
    const uint64_t successor = chain.ifdOffsets[i + 1];
    // Detach the fresh directory first so that the chain never loops, even if
    // we are interrupted between the writes.
    return KitTiffWriteOffset(fd, chain, chain.linkPositions[n - 1], 0) &&
           KitTiffWriteOffset(fd, chain, chain.nextPositions[n - 1], successor) &&
           KitTiffWriteOffset(fd, chain, chain.linkPositions[i], fresh);
}

bool KitTiffRelinkChain(int fd, const std::vector<uint64_t>& offsets) {
    KitTiffChain chain;
    // The chain is read for the byte order, the offset width, the file size and the current first
    // directory. The offsets given need not belong to it, so each is checked on its own below,
    // before anything is written.
    if (offsets.empty() || !KitTiffReadChain(fd, chain)) return false;
    const ByteOrder bo{chain.bigEndian};
    const size_t countSize = chain.bigTiff ? 8 : 2, pointerSize = chain.bigTiff ? 8 : 4;
    const uint64_t entrySize = chain.bigTiff ? 20 : 12;
    // Where each directory keeps its next pointer, and what it holds now.
    std::vector<uint64_t> nextPositions(offsets.size()), nextValues(offsets.size());
    std::set<uint64_t> seen;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint64_t off = offsets[i];
        uint8_t b[8];
        // A directory listed twice could have only one successor and would close a loop, so
        // duplicates are refused.
        if (!seen.insert(off).second || off + countSize > chain.fileSize || !KitPreadAll(fd, b, countSize, off))
            return false;
        const uint64_t n = chain.bigTiff ? bo.U64(b) : bo.U16(b);
        nextPositions[i] = off + countSize + n * entrySize;
        if (n == 0 || n > kMaxEntries || nextPositions[i] + pointerSize > chain.fileSize ||
            !KitPreadAll(fd, b, pointerSize, nextPositions[i]))
            return false;
        nextValues[i] = chain.bigTiff ? bo.U64(b) : bo.U32(b);
    }
    // From the tail to the header: until the header moves, the chain it
    // starts stays free of loops.
    for (size_t i = offsets.size(); i-- > 0;) {
        const uint64_t want = i + 1 < offsets.size() ? offsets[i + 1] : 0;
        // Pointers that already hold the wanted value are skipped, so an unchanged tail costs no
        // writes.
        if (nextValues[i] != want && !KitTiffWriteOffset(fd, chain, nextPositions[i], want)) return false;
    }
    const uint64_t first = chain.ifdOffsets.front();
    if (first != offsets.front() && !KitTiffWriteOffset(fd, chain, chain.bigTiff ? 8 : 4, offsets.front()))
        return false;
    // Raised once more after the last write, so that a walk remembered between the writes above is
    // not served from here on.
    KitTiffChainsChanged();
    return true;
}

// Writes the header with a zero first offset, then copies each page and patches the previous
// pointer to it, so the links always lead to directories already written. The order of pages
// becomes the order of the new chain; a page listed twice is copied twice. On false the output is
// incomplete.
bool KitTiffCopyPages(int srcFd, const std::vector<int>& pages, int dstFd, bool bigTiff) {
    KitTiffChain chain;
    if (!KitTiffReadChain(srcFd, chain) || pages.empty()) return false;
    const ByteOrder bo{chain.bigEndian};
    OutFile out(dstFd);
    uint8_t header[16] = {};
    header[0] = header[1] = chain.bigEndian ? 'M' : 'I';
    bo.Put16(header + 2, bigTiff ? 43 : 42);
    if (bigTiff) { bo.Put16(header + 4, 8); bo.Put16(header + 6, 0); }
    if (!out.Write(header, bigTiff ? 16 : 8)) return false;
    CopyContext c{srcFd, bo, chain.bigTiff, bigTiff, chain.fileSize, out, {}};
    uint64_t link = bigTiff ? 8 : 4;
    for (int page : pages) {
        if (page < 0 || size_t(page) >= chain.ifdOffsets.size()) return false;
        uint64_t dst = 0, nextPos = 0;
        if (!out.Align2() || !CopyIfd(c, chain.ifdOffsets[size_t(page)], 0, dst, nextPos)) return false;
        uint8_t b[8];
        if (bigTiff) bo.Put64(b, dst); else bo.Put32(b, uint32_t(dst));
        if (!out.PatchAt(link, b, bigTiff ? 8 : 4)) return false;
        link = nextPos;
    }
    return out.Flush();
}

// Tells whether strips, given as (offset, length) pairs, can be overwritten without touching one
// another, the header, a directory in the chain or a value of page index. Strips of other pages
// are not compared.
bool KitTiffStripsOwnTheirBytes(int fd, const KitTiffChain& chain, size_t index,
                                const std::vector<std::pair<uint64_t, uint64_t>>& strips) {
    if (index >= chain.ifdOffsets.size()) return false;
    std::vector<Entry> entries;
    if (!ReadIfd(fd, ByteOrder{chain.bigEndian}, chain.bigTiff, chain.fileSize, chain.ifdOffsets[index], entries,
                 nullptr))
        return false;
    // Every other byte range the strips must leave alone: the header, each
    // directory's table, the page's own out-of-line values.
    const uint64_t pointer = chain.bigTiff ? 8 : 4;
    std::vector<std::pair<uint64_t, uint64_t>> ranges{{0, chain.bigTiff ? 16 : 8}};
    for (size_t i = 0; i < chain.ifdOffsets.size(); ++i)
        ranges.emplace_back(chain.ifdOffsets[i], chain.nextPositions[i] + pointer);
    for (const Entry& e : entries)
        if (e.at != 0) ranges.emplace_back(e.at, e.at + e.data.size());
    std::vector<std::pair<uint64_t, uint64_t>> own;
    for (const auto& [start, length] : strips)
        if (length > 0) own.emplace_back(start, start + length);
    std::sort(own.begin(), own.end());
    // After sorting by start, checking neighbours finds any overlap. Ends are exclusive: 100 to
    // 200 followed by 200 to 300 passes, while a second strip starting at 199 fails.
    for (size_t i = 1; i < own.size(); ++i)
        if (own[i].first < own[i - 1].second) return false;
    for (const auto& [start, end] : own)
        for (const auto& [otherStart, otherEnd] : ranges)
            if (start < otherEnd && otherStart < end) return false;
    return true;
}

// Adds up what the chain's pages occupy: header, tables, out-of-line values and the strip or tile
// lengths.
bool KitTiffLiveBytes(int fd, const KitTiffChain& chain, uint64_t& bytes) {
    const ByteOrder bo{chain.bigEndian};
    const uint64_t entrySize = chain.bigTiff ? 20 : 12, inlineBytes = chain.bigTiff ? 8 : 4;
    bytes = chain.bigTiff ? 16 : 8;
    for (const uint64_t offset : chain.ifdOffsets) {
        std::vector<Entry> entries;
        if (!ReadIfd(fd, bo, chain.bigTiff, chain.fileSize, offset, entries, nullptr)) return false;
        // The two pointer widths stand for the entry count and the next pointer. That is exact for
        // BigTIFF, 8 + 8; a classic table needs 2 + 4 = 6 bytes and is counted as 8.
        bytes += 2 * inlineBytes + entrySize * entries.size();
        for (const Entry& e : entries) {
            // Rounded up to an even size, since the next item starts on an even offset: 13 bytes
            // count as 14.
            if (e.data.size() > inlineBytes) bytes += (e.data.size() + 1) / 2 * 2;
            if (e.tag == 279 || e.tag == 325) {
                std::vector<uint64_t> counts;
                if (!EntryValues(e, bo, counts)) return false;
                for (const uint64_t v : counts) bytes += v;
            }
        }
    }
    return true;
}

// Estimates the size from directories alone, without reading strips. It starts with the 16-byte
// BigTIFF header and counts a page listed twice two times, as KitTiffCopyPages writes it.
bool KitTiffEstimateCopySize(int srcFd, const std::vector<int>& pages, uint64_t& bytes) {
    KitTiffChain chain;
    if (!KitTiffReadChain(srcFd, chain)) return false;
    const ByteOrder bo{chain.bigEndian};
    bytes = 16;
    for (int page : pages) {
        if (page < 0 || size_t(page) >= chain.ifdOffsets.size()) return false;
        std::vector<Entry> entries;
        if (!ReadIfd(srcFd, bo, chain.bigTiff, chain.fileSize, chain.ifdOffsets[size_t(page)], entries, nullptr))
            return false;
        for (const Entry& e : entries) {
            // Entries at BigTIFF size, data at most doubled by wider offsets.
            bytes += 20 + 2 * e.data.size();
            if (e.tag == 279 || e.tag == 325 || e.tag == 514) {
                std::vector<uint64_t> counts;
                // Lengths that are not stored as integers add nothing here instead of failing the
                // estimate; the extra byte per strip leaves room for padding.
                if (EntryValues(e, bo, counts))
                    for (uint64_t v : counts) bytes += v + 1;
            }
        }
        bytes += 4096;  // sub-directories and alignment
    }
    return true;
}
