// Save replaces the document file atomically: the editor, a real process in
// a loop of edit and Save, is killed with SIGKILL at random moments, again and
// again; after every kill the document file is a valid TIFF holding either the
// old or the new content, never a mixture or a torn file; the sibling a killed
// save leaves beside it is removed by the next save.
#include "crash_pages.h"
#include "save_test_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

namespace {

constexpr int kKills = 50;
constexpr int kStartTimeoutMs = 60000;  // editor start-up and the first saves

// The save loop as a process whose standard output comes to us: one byte per save.
class SaveLoop {
public:
    SaveLoop(const std::string& document, const std::string& tmpdir) {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            setenv("TMPDIR", tmpdir.c_str(), 1);
            execl(ORVEL_SAVE_LOOP_PROGRAM, ORVEL_SAVE_LOOP_PROGRAM, document.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
    }
    ~SaveLoop() {
        Kill();
        if (m_out >= 0) close(m_out);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // Waits until count more saves were completed; false when the loop ended or stalled.
    bool WaitForSaves(int count) {
        while (count > 0) {
            pollfd p{m_out, POLLIN, 0};
            char bytes[64];
            if (poll(&p, 1, kStartTimeoutMs) != 1) return false;
            const ssize_t n = read(m_out, bytes, std::min<size_t>(sizeof bytes, size_t(count)));
            if (n <= 0) return false;
            count -= int(n);
        }
        return true;
    }
    // SIGKILL, and reaped.
    void Kill() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

}  // namespace

// Uncompressed pages are overwritten in place; LZW pages are appended and the
// file compacted by Save.
class SaveCrash : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Schemes, SaveCrash, ::testing::Values(KIT_FMT_TIFF, KIT_FMT_TIFF_LZW));

TEST_P(SaveCrash, KilledDuringSavesTheDocumentIsAlwaysTheOldOrTheNewFile) {
    TestDir dir;
    const std::string docs = dir.File("docs"), scratch = dir.File("tmp");
    std::filesystem::create_directory(docs);
    const std::string doc = docs + "/crash.tif";

    std::vector<KitBitmapPtr> pages;
    pages.push_back(CrashFirstPage(0));
    for (int i = 1; i < CRASH_PAGE_COUNT; ++i) pages.push_back(CrashOtherPage(i));
    ASSERT_TRUE(WriteDocument(doc, pages, GetParam()));
    const KitBitmapPtr second = CrashFirstPage(1);

    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> savesBefore(1, 3), delayUs(0, 60000);
    int seen[2] = {0, 0};
    int interruptedWrites = 0;  // kills that left a half-written replacement beside the file
    std::vector<std::filesystem::path> leftBehind;  // by the previous kill
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::filesystem::create_directory(scratch);
        {
            SaveLoop loop(doc, scratch);
            ASSERT_TRUE(loop.WaitForSaves(savesBefore(random)));
            // A save after the kill found the killed one's sibling stale and removed it.
            for (const auto& path : leftBehind) EXPECT_FALSE(std::filesystem::exists(path)) << path;
            usleep(useconds_t(delayUs(random)));
            loop.Kill();
        }
        const std::vector<KitBitmap> now = ReadAllPages(doc);
        ASSERT_EQ(now.size(), size_t(CRASH_PAGE_COUNT));
        const int which = SamePixels(now[0], *pages[0]) ? 0 : SamePixels(now[0], *second) ? 1 : -1;
        ASSERT_GE(which, 0) << "page 1 is neither content";
        ++seen[which];
        for (int i = 1; i < CRASH_PAGE_COUNT; ++i) ASSERT_TRUE(SamePixels(now[size_t(i)], *pages[size_t(i)])) << i;
        // Leftovers of the killed editor beside the document: only its save
        // sibling, the replacement under way, which the next save removes.
        leftBehind.clear();
        for (const auto& entry : std::filesystem::directory_iterator(docs)) {
            const std::string name = entry.path().filename().string();
            if (name == "crash.tif") continue;
            EXPECT_EQ(name.rfind(".", 0) == 0 && name.find("ORVELIE") != std::string::npos &&
                          name.size() > 5 && name.compare(name.size() - 5, 5, ".save") == 0, true) << name;
            ++interruptedWrites;
            leftBehind.push_back(entry.path());
        }
        std::filesystem::remove_all(scratch);
    }
    // Both contents came through: the kills fell between and during real saves.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    RecordProperty("interrupted_writes", interruptedWrites);
    std::printf("kills %d: old/new content %d/%d, replacements cut short %d\n", kKills, seen[0], seen[1],
                interruptedWrites);
}
