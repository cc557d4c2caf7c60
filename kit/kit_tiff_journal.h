// Undo record of one change to a TIFF file in place: the file's length before
// the change and the old bytes of every place the change overwrites. A write
// path remembers each place before it writes there and commits once the file
// is whole; on any failure (or without a commit) the old bytes go back and the
// file is cut to its old length, so that it is exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KitTiffChain;

class KitTiffJournal {
public:
    // fd stays the caller's and must stay open while the journal lives.
    explicit KitTiffJournal(int fd);
    ~KitTiffJournal();  // Restore unless committed
    KitTiffJournal(const KitTiffJournal&) = delete;
    KitTiffJournal& operator=(const KitTiffJournal&) = delete;

    // The file's length could be learnt: false means nothing may be written.
    bool IsOpen() const { return m_bOpen; }
    uint64_t OldLength() const { return m_nLength; }
    int Fd() const { return m_fd; }

    // Keeps the size bytes at position (within the old length) before anything
    // writes there; bytes past the old length go with the cut.
    bool Remember(uint64_t position, size_t size);
    // Remember, then write.
    bool Write(uint64_t position, const void* data, size_t size);
    // Remember, then write an offset as KitTiffWriteOffset does.
    bool WriteOffset(const KitTiffChain& chain, uint64_t position, uint64_t value);

    // The change is complete: the old bytes are forgotten.
    void Commit();
    // Puts the old bytes back (newest first) and cuts the file to its old
    // length; false when the file could not be put back.
    bool Restore();

private:
    struct Saved {
        uint64_t position;
        std::vector<uint8_t> bytes;
    };
    int m_fd;
    bool m_bOpen = false;
    bool m_bDone = false;
    uint64_t m_nLength = 0;
    std::vector<Saved> m_saved;
};
