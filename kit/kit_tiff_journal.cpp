// Undo record of an in-place TIFF change: old length and old bytes, put back
// and cut on failure.
#include "kit_tiff_journal.h"

#include "kit_tiff_chain.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

KitTiffJournal::KitTiffJournal(int fd) : m_fd(fd) {
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        m_nLength = uint64_t(st.st_size);
        m_bOpen = true;
    }
}

KitTiffJournal::~KitTiffJournal() {
    if (!m_bDone) Restore();
}

bool KitTiffJournal::Remember(uint64_t position, size_t size) {
    if (!m_bOpen || m_bDone) return false;
    if (position >= m_nLength || size == 0) return true;
    size = size_t(std::min<uint64_t>(size, m_nLength - position));
    Saved saved{position, std::vector<uint8_t>(size)};
    if (!KitPreadAll(m_fd, saved.bytes.data(), size, position)) return false;
    m_saved.push_back(std::move(saved));
    return true;
}

bool KitTiffJournal::Write(uint64_t position, const void* data, size_t size) {
    KitTiffChainsChanged();
    return Remember(position, size) && KitPwriteAll(m_fd, data, size, position);
}

bool KitTiffJournal::WriteOffset(const KitTiffChain& chain, uint64_t position, uint64_t value) {
    return Remember(position, chain.bigTiff ? 8 : 4) && KitTiffWriteOffset(m_fd, chain, position, value);
}

void KitTiffJournal::Commit() {
    m_bDone = true;
    m_saved.clear();
}

bool KitTiffJournal::Restore() {
    if (m_bDone || !m_bOpen) return !m_bOpen;
    m_bDone = true;
    struct stat st;
    // Nothing was written: the file stays untouched (its times too).
    if (m_saved.empty() && fstat(m_fd, &st) == 0 && uint64_t(st.st_size) == m_nLength) return true;
    KitTiffChainsChanged();
    const int saved = errno;
    // The cut first: it gives back the space the old bytes may need.
    bool ok = ftruncate(m_fd, off_t(m_nLength)) == 0;
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        ok = KitPwriteAll(m_fd, it->bytes.data(), it->bytes.size(), it->position) && ok;
    m_saved.clear();
    KitTiffChainsChanged();
    errno = saved;
    return ok;
}
