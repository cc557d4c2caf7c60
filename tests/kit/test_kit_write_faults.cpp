// The kit's TIFF write paths when the disk fails them: each path failed at
// every one of its writes in turn (the write-failure shim), and on a file
// system that is really full (a small tmpfs, where the test runs as root).
// A failed write leaves the file's bytes exactly as they were; once the fault
// is gone the same write succeeds and every page reads back. And hostile
// chains: a loop, a pointer past the end, overlapping directories, strips
// over a directory and looping sub-directories, on which no write may hang,
// damage a page or lose one.
#include "kit_file.h"
#include "kit_formats.h"
#include "kit_tiff.h"
#include "kit_tiff_chain.h"
#include "small_tmpfs.h"
#include "test_support.h"
#include "write_fault.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Three uncompressed pages of distinct shapes and depths, and the bitmaps written.
std::vector<KitBitmapPtr> WriteThreePages(const std::string& path, int format = KIT_FMT_TIFF) {
    std::vector<KitBitmapPtr> pages;
    const int depths[] = {8, 24, 8};
    for (int i = 0; i < 3; ++i) {
        pages.push_back(MakePatternPage(120 + 10 * i, 80, depths[i], 200, uint32_t(i + 1)));
        EXPECT_EQ(KitSavePage(path, *pages.back(), format, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
    }
    return pages;
}

KitTiffChain ChainOf(const std::string& path) {
    KitTiffChain chain;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(fd >= 0 && KitTiffReadChain(fd, chain)) << path;
    if (fd >= 0) close(fd);
    return chain;
}

KitBitmapPtr Load(const std::string& path, int page) {
    auto bmp = std::make_unique<KitBitmap>();
    KitLoadOptions o;
    o.pageNumber = page;
    return KitLoadPage(path, *bmp, o) == KIT_SUCCESS ? std::move(bmp) : nullptr;
}

// Every page of path against the bitmaps expected, in order.
void ExpectPages(const std::string& path, const std::vector<const KitBitmap*>& expected) {
    ASSERT_EQ(ChainOf(path).ifdOffsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        auto page = Load(path, int(i + 1));
        ASSERT_TRUE(page) << "page " << i + 1;
        EXPECT_TRUE(SamePixels(*page, *expected[i])) << "page " << i + 1;
    }
}

// One write path: what it does to the file and the pages it must leave.
struct WritePath {
    const char* name;
    std::function<int(const std::string&)> run;
    std::function<std::vector<const KitBitmap*>()> after;
};

class WriteFaults : public ::testing::Test {
protected:
    void SetUp() override {
        m_original = m_dir.File("three.tif");
        m_pages = WriteThreePages(m_original);
        m_changed = MakePatternPage(120, 80, 8, 200, 99);       // page 1's shape: replaced in place
        m_turned = MakePatternPage(80, 120, 8, 200, 98);        // another shape: appended and relinked
        m_added = MakePatternPage(64, 48, 24, 200, 97);
    }

    std::vector<WritePath> Paths() {
        const KitBitmap* p1 = m_pages[0].get();
        const KitBitmap* p2 = m_pages[1].get();
        const KitBitmap* p3 = m_pages[2].get();
        return {
            {"replace in place", [this](const std::string& f) { return KitTiffReplace(f, *m_changed, KIT_FMT_TIFF, 2, 1); },
             [=, this] { return std::vector<const KitBitmap*>{m_changed.get(), p2, p3}; }},
            {"replace by append and relink",
             [this](const std::string& f) { return KitTiffReplace(f, *m_turned, KIT_FMT_TIFF, 2, 1); },
             [=, this] { return std::vector<const KitBitmap*>{m_turned.get(), p2, p3}; }},
            {"replace the middle page compressed",
             [this](const std::string& f) { return KitTiffReplace(f, *m_turned, KIT_FMT_TIFF_LZW, 0, 2); },
             [=, this] { return std::vector<const KitBitmap*>{p1, m_turned.get(), p3}; }},
            {"replace the last page",
             [this](const std::string& f) { return KitTiffReplace(f, *m_turned, KIT_FMT_TIFF, 2, 3); },
             [=, this] { return std::vector<const KitBitmap*>{p1, p2, m_turned.get()}; }},
            {"append", [this](const std::string& f) { return KitTiffAppend(f, *m_added, KIT_FMT_TIFF, 2, false); },
             [=, this] { return std::vector<const KitBitmap*>{p1, p2, p3, m_added.get()}; }},
            {"delete", [](const std::string& f) { return KitTiffDelete(f, 2); },
             [=] { return std::vector<const KitBitmap*>{p1, p3}; }},
        };
    }

    // A fresh copy of the three pages in folder.
    std::string FreshCopy(const std::string& folder) {
        const std::string path = folder + "/work.tif";
        unlink(path.c_str());
        WriteFileBytes(path, ReadFileBytes(m_original));
        return path;
    }

    TestDir m_dir;
    std::string m_original;
    std::vector<KitBitmapPtr> m_pages;
    KitBitmapPtr m_changed, m_turned, m_added;
};

TEST_F(WriteFaults, EachWriteOfEachPathFailedLeavesTheFileAsItWasAndTheRetrySucceeds) {
    for (const WritePath& p : Paths()) {
        SCOPED_TRACE(p.name);
        // How many writes the path makes.
        std::string work = FreshCopy(m_dir.path());
        WriteFaultArm(m_dir.path().c_str(), 0, ENOSPC);
        ASSERT_EQ(p.run(work), KIT_SUCCESS);
        const long writes = WriteFaultCalls();
        WriteFaultDisarm();
        ASSERT_GT(writes, 0);
        for (long n = 1; n <= writes; ++n) {
            SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " failed");
            work = FreshCopy(m_dir.path());
            const std::string before = ReadFileBytes(work);
            for (const int error : {ENOSPC, EIO}) {
                WriteFaultArm(m_dir.path().c_str(), n, error);
                const int rc = p.run(work);
                const bool fired = WriteFaultFired() != 0;
                WriteFaultDisarm();
                ASSERT_TRUE(fired);
                EXPECT_NE(rc, KIT_SUCCESS);
                ASSERT_EQ(ReadFileBytes(work), before) << "error " << error;
            }
            ASSERT_EQ(p.run(work), KIT_SUCCESS);
            ExpectPages(work, p.after());
        }
    }
}

TEST_F(WriteFaults, AFullFileSystemFailsTheWritesThatNeedSpaceAndLeavesTheFileAsItWas) {
    SmallTmpfs fs(m_dir.path(), 1 << 20);
    if (!fs.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root; the shim case above covers the faults";
    for (const WritePath& p : Paths()) {
        SCOPED_TRACE(p.name);
        const std::string work = FreshCopy(fs.path());
        const std::string before = ReadFileBytes(work);
        ASSERT_TRUE(fs.FillLeaving(0));
        const int rc = p.run(work);
        // Overwriting strips in place and unlinking a page need no space.
        if (rc != KIT_SUCCESS) EXPECT_EQ(ReadFileBytes(work), before);
        else ExpectPages(work, p.after());
        fs.Free();
        if (rc != KIT_SUCCESS) {
            ASSERT_EQ(p.run(work), KIT_SUCCESS);
            ExpectPages(work, p.after());
        }
    }
}

// Runs f in a child that is killed after a few seconds: a hang is a failure, not a stuck run.
bool FinishesInTime(const std::function<void()>& f) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        f();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PutLe32(std::string& bytes, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[size_t(at) + size_t(i)] = char(v >> (8 * i));
}

uint32_t ReadLe32(const std::string& bytes, uint64_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[size_t(at) + size_t(i)]);
    return v;
}

// Where the value of tag lies in the (classic, little-endian) directory at
// offset: the entry's last four bytes; 0 without such an entry.
size_t EntryValueAt(const std::string& bytes, uint64_t offset, uint16_t tag) {
    const size_t count = size_t(uint8_t(bytes[size_t(offset)]) | uint8_t(bytes[size_t(offset) + 1]) << 8);
    for (size_t e = 0; e < count; ++e) {
        const size_t p = size_t(offset) + 2 + 12 * e;
        if ((uint8_t(bytes[p]) | uint8_t(bytes[p + 1]) << 8) == tag) return p + 8;
    }
    return 0;
}

// Hostile chains: three sound pages whose chain is then damaged.
struct Damage {
    const char* name;
    std::function<void(std::string&, const KitTiffChain&)> apply;
    size_t pagesKept;
};

TEST_F(WriteFaults, DamagedChainsAreReadUpToTheDamageAndEveryWriteCompletes) {
    const Damage damages[] = {
        {"last page points at the first", [](std::string& b, const KitTiffChain& c) {
             PutLe32(b, c.nextPositions[2], uint32_t(c.ifdOffsets[0])); }, 3},
        {"last page points at itself", [](std::string& b, const KitTiffChain& c) {
             PutLe32(b, c.nextPositions[2], uint32_t(c.ifdOffsets[2])); }, 3},
        {"second page points past the end", [](std::string& b, const KitTiffChain& c) {
             PutLe32(b, c.nextPositions[1], uint32_t(b.size() + 4096)); }, 2},
        {"second page points into the first page's directory", [](std::string& b, const KitTiffChain& c) {
             PutLe32(b, c.nextPositions[1], uint32_t(c.ifdOffsets[0] + 12)); }, 2},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string work = FreshCopy(m_dir.path());
        std::string bytes = ReadFileBytes(work);
        d.apply(bytes, ChainOf(work));
        WriteFileBytes(work, bytes);
        const KitTiffChain damaged = ChainOf(work);
        EXPECT_EQ(damaged.ifdOffsets.size(), d.pagesKept);
        EXPECT_NE(damaged.damagedLink, 0u);
        // libtiff's own walk to the last directory would never end on a loop.
        ASSERT_TRUE(FinishesInTime([&] {
            ASSERT_EQ(KitTiffReplace(work, *m_turned, KIT_FMT_TIFF, 2, 1), KIT_SUCCESS);
            ASSERT_EQ(KitTiffAppend(work, *m_added, KIT_FMT_TIFF, 2, false), KIT_SUCCESS);
            ASSERT_EQ(KitTiffDelete(work, 2), KIT_SUCCESS);
        }));
        const KitTiffChain mended = ChainOf(work);
        EXPECT_EQ(mended.damagedLink, 0u);
        std::vector<const KitBitmap*> expected{m_turned.get()};
        if (d.pagesKept == 3) expected.push_back(m_pages[2].get());
        expected.push_back(m_added.get());
        ExpectPages(work, expected);
    }
}

TEST_F(WriteFaults, StripsLyingOverADirectoryAreNotOverwrittenInPlace) {
    const std::string work = FreshCopy(m_dir.path());
    std::string bytes = ReadFileBytes(work);
    const KitTiffChain chain = ChainOf(work);
    // Page 1's one strip is made to start at page 2's directory.
    const size_t strip = EntryValueAt(bytes, chain.ifdOffsets[0], TIFFTAG_STRIPOFFSETS);
    ASSERT_NE(strip, 0u);
    PutLe32(bytes, strip, uint32_t(chain.ifdOffsets[1]));
    WriteFileBytes(work, bytes);
    const std::string secondDirectory = bytes.substr(size_t(chain.ifdOffsets[1]), 100);
    ASSERT_EQ(KitTiffReplace(work, *m_changed, KIT_FMT_TIFF, 2, 1), KIT_SUCCESS);
    // The replacement went to the end: page 2's directory is untouched.
    EXPECT_EQ(ReadFileBytes(work).substr(size_t(chain.ifdOffsets[1]), 100), secondDirectory);
    auto second = Load(work, 2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(SamePixels(*second, *m_pages[1]));
}

// A chain that ends at a link into page 1's own strip: new pixels written
// there in place could read as a directory and lengthen the chain (the
// rewrite fuzzer found such a file). The page goes to the end instead and
// the link is cut.
TEST_F(WriteFaults, AChainEndingInAPagesStripIsNotOverwrittenInPlace) {
    const std::string work = FreshCopy(m_dir.path());
    std::string bytes = ReadFileBytes(work);
    const KitTiffChain chain = ChainOf(work);
    const size_t strip = EntryValueAt(bytes, chain.ifdOffsets[0], TIFFTAG_STRIPOFFSETS);
    ASSERT_NE(strip, 0u);
    const uint32_t stripAt = ReadLe32(bytes, strip);
    PutLe32(bytes, chain.nextPositions[2], stripAt + 1);  // odd: never a sound directory
    WriteFileBytes(work, bytes);
    ASSERT_NE(ChainOf(work).damagedLink, 0u);
    const std::string stripBytes = bytes.substr(stripAt, 64);
    ASSERT_EQ(KitTiffReplace(work, *m_changed, KIT_FMT_TIFF, 2, 1), KIT_SUCCESS);
    EXPECT_EQ(ReadFileBytes(work).substr(stripAt, 64), stripBytes);
    const KitTiffChain mended = ChainOf(work);
    EXPECT_EQ(mended.damagedLink, 0u);
    ExpectPages(work, {m_changed.get(), m_pages[1].get(), m_pages[2].get()});
}

TEST_F(WriteFaults, LoopingOrDanglingSubDirectoriesAreLeftOutOfACompactCopy) {
    // A page with a SubIFD entry (tag 330), pointing at its own directory,
    // then at an offset past the end of the file.
    for (const bool pastTheEnd : {false, true}) {
        SCOPED_TRACE(pastTheEnd ? "past the end" : "at itself");
        const std::string work = m_dir.File(pastTheEnd ? "sub-end.tif" : "sub-self.tif");
        TIFF* tif = TIFFOpen(work.c_str(), "w");
        ASSERT_TRUE(tif);
        const KitBitmap& page = *m_pages[0];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
        const uint64_t sub[1] = {0};
        TIFFSetField(tif, TIFFTAG_SUBIFD, uint16_t(1), sub);
        for (int32_t y = 0; y < page.height; ++y) TIFFWriteScanline(tif, const_cast<uint8_t*>(page.Row(y)), uint32_t(y));
        ASSERT_TRUE(TIFFWriteDirectory(tif));
        TIFFClose(tif);
        std::string bytes = ReadFileBytes(work);
        const KitTiffChain chain = ChainOf(work);
        const size_t value = EntryValueAt(bytes, chain.ifdOffsets[0], TIFFTAG_SUBIFD);
        ASSERT_NE(value, 0u);
        PutLe32(bytes, value, pastTheEnd ? uint32_t(bytes.size() + 100) : uint32_t(chain.ifdOffsets[0]));
        WriteFileBytes(work, bytes);

        const std::string copy = m_dir.File(pastTheEnd ? "sub-end-copy.tif" : "sub-self-copy.tif");
        const int fd = open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(KitCopyTiffPages(work, {0}, fd), KIT_SUCCESS);
        close(fd);
        auto back = Load(copy, 1);
        ASSERT_TRUE(back);
        EXPECT_TRUE(SamePixels(*back, *m_pages[0]));
        EXPECT_EQ(EntryValueAt(ReadFileBytes(copy), ChainOf(copy).ifdOffsets[0], TIFFTAG_SUBIFD), 0u);
    }
}

// A page none of whose entries can be carried over (all of an unknown type)
// would be written as an empty directory, which reads as the end of the
// chain: the copy fails rather than quietly dropping the pages after it.
TEST_F(WriteFaults, ACopyThatCannotCarryAPageFailsInsteadOfCuttingTheChain) {
    const std::string work = FreshCopy(m_dir.path());
    std::string bytes = ReadFileBytes(work);
    const KitTiffChain chain = ChainOf(work);
    const size_t at = size_t(chain.ifdOffsets[1]);
    const size_t count = size_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    for (size_t e = 0; e < count; ++e) bytes[at + 2 + 12 * e + 2] = char(99);  // the type field
    WriteFileBytes(work, bytes);
    const std::string copy = m_dir.File("copy.tif");
    const int fd = open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_NE(KitCopyTiffPages(work, {0, 1, 2}, fd), KIT_SUCCESS);
    close(fd);
}

}  // namespace
