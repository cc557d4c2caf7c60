// Suite window: the UTF-16 data blocks, the socket folder's checks, and whole
// exchanges with the stand-in suite program, whose log is compared byte for byte.
#include "app_test_env.h"
#include "suite_window.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The offset counts bytes, not UTF-16 characters, so callers pass twice the character count.
std::string Units(const std::vector<uint8_t>& block, size_t from) {
    return std::string(block.begin() + long(from), block.end());
}

TEST(SuiteBlock, TextFitsTheFixedBlockOrIsRefusedWhole) {
    const std::string emoji = "\xF0\x9F\x93\x84";  // two UTF-16 characters
    const struct {
        const char* what;
        std::string text;
        bool fits;
        // Length in UTF-16 characters, not in UTF-8 bytes. The block holds 260 of them (520 bytes)
        // with the terminator, so 259 is the longest text: 257 letters and a surrogate pair make
        // 259 and fit, 258 and a pair make 260 and are refused. A refused text has 0 here, which
        // is not read.
        size_t units;
    } cases[] = {
        {"empty", "", true, 0},
        {"path and name", "/tmp/1234ORVELIE0.tif?scan", true, 26},
        {"non-ASCII", "/tmp/Überblick 東京?scan", true, 22},
        {"259 characters", Repeat("a", 259), true, 259},
        {"260 characters", Repeat("a", 260), false, 0},
        {"257 and a pair", Repeat("a", 257) + emoji, true, 259},
        {"258 and a pair", Repeat("a", 258) + emoji, false, 0},
        {"not UTF-8: carried bytes", "/tmp/M\xE4rz \xC3", true, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale byte shows that a refusal empties the vector and that a success replaces its
        // content instead of appending to it.
        std::vector<uint8_t> block{1};
        ASSERT_EQ(MakeCopyDataBlock(c.text, block), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(block.empty());
            continue;
        }
        ASSERT_EQ(block.size(), SUITE_BLOCK_BYTES);
        // Everything behind the text must be zero, terminator included. For the 26 characters of
        // the path and name case, that is bytes 52 to 519, or 468 zeros.
        EXPECT_EQ(Units(block, 2 * c.units), std::string(SUITE_BLOCK_BYTES - 2 * c.units, '\0'));
        std::string back;
        EXPECT_TRUE(DecodeCopyDataText(block, back));
        EXPECT_EQ(back, c.text);
    }
}

TEST(SuiteBlock, FreeTextCarriesItsTerminator) {
    std::vector<uint8_t> data;
    ASSERT_TRUE(MakeCopyDataText("1234?C:\\Docs\\scan.tif?", data));
    // The text has 22 characters, so with its terminator it takes 46 bytes, without the padding of
    // the fixed block.
    EXPECT_EQ(data.size(), (22u + 1) * 2);
    // The low byte comes first: '1' is stored as 0x31, 0x00.
    EXPECT_EQ(data[0], '1');
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[data.size() - 2], 0);
    // A byte that is not UTF-8 travels as U+DCFF and comes back as it was.
    ASSERT_TRUE(MakeCopyDataText("\xFF", data));
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 0xDC, 0, 0}));
    // Bytes that are not clean UTF-16 decode with a mark and a false answer.
    std::string text;
    // D800 is the first half of a surrogate pair, but 'A' follows instead of the second half. Only
    // the broken half becomes U+FFFD, and the 'A' is kept.
    EXPECT_FALSE(DecodeCopyDataText({0x00, 0xD8, 0x41, 0x00}, text));
    EXPECT_EQ(text, "\xEF\xBF\xBD" "A");
    // An odd length leaves half a character at the end, which is dropped while the text before it
    // is kept.
    EXPECT_FALSE(DecodeCopyDataText({0x41, 0x00, 0x42}, text));
    EXPECT_EQ(text, "A");
}

class SuiteFolderTest : public ShellTest {
protected:
    // The folder expected when no runtime folder is usable. The user id in its name keeps users
    // who share a temporary folder apart.
    std::string Folder() const { return m_dir.File("tmp/NUVFrameClass-" + std::to_string(::getuid())); }
};

TEST_F(SuiteFolderTest, TemporaryFolderMustBeThisUsersPrivateFolder) {
    // With the runtime folder unset, the path has to come from the temporary folder.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const struct {
        const char* what;
        // Gets the folder's path after the previous case was removed, and sets up what
        // SuiteSocketPath will find there. Modes are set with chmod where they must be exact,
        // because mkdir's mode is cut by the umask.
        std::function<void(const std::string&)> prepare;
        bool create;
        SuiteResult result;
    } cases[] = {
        {"missing, not created", [](const std::string&) {}, false, SuiteResult::NotFound},
        {"missing, created", [](const std::string&) {}, true, SuiteResult::Ok},
        {"private", [](const std::string& f) { ::mkdir(f.c_str(), 0700); }, false, SuiteResult::Ok},
        {"open to others", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0755); }, true,
         SuiteResult::UnsafeFolder},
        {"open to the group", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0710); },
         true, SuiteResult::UnsafeFolder},
        {"a link to a private folder",
         [this](const std::string& f) {
             ::mkdir(m_dir.File("tmp/elsewhere").c_str(), 0700);
             ::symlink(m_dir.File("tmp/elsewhere").c_str(), f.c_str());
         },
         true, SuiteResult::UnsafeFolder},
        {"a file", [](const std::string& f) { WriteFileBytes(f, "x"); }, true, SuiteResult::UnsafeFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This removes a link itself and not the folder it points to, so each case starts with
        // nothing at this path.
        std::filesystem::remove_all(Folder());
        c.prepare(Folder());
        std::string path;
        EXPECT_EQ(SuiteSocketPath(path, c.create), c.result);
        // A refusal must leave the path empty, so that a caller cannot go on with a folder that
        // failed the check.
        EXPECT_EQ(path, c.result == SuiteResult::Ok ? Folder() + "/NUVFrameClass" : std::string());
        if (c.result == SuiteResult::Ok) {
            struct stat st;
            // The permission bits are checked both for a folder that was already there and for one
            // SuiteSocketPath made.
            ASSERT_EQ(::lstat(Folder().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }
}

TEST_F(SuiteFolderTest, FolderOfAnotherUserIsRefused) {
    // Only root may change a folder's owner to another user.
    if (::getuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    ::mkdir(Folder().c_str(), 0700);
    // The mode stays 0700, so the owner alone is the reason for the refusal.
    ASSERT_EQ(::chown(Folder().c_str(), 65534, 65534), 0);
    std::string path;
    EXPECT_EQ(SuiteSocketPath(path, true), SuiteResult::UnsafeFolder);
}

TEST_F(SuiteFolderTest, RuntimeFolderIsUsedWhenSetAndChecked) {
    std::string path;
    // The runtime folder already exists, so nothing needs creating, and the socket lies directly
    // in it without a folder named after the user.
    EXPECT_EQ(SuiteSocketPath(path, false), SuiteResult::Ok);
    EXPECT_EQ(path, m_dir.File("run/NUVFrameClass"));
    ::chmod(m_dir.File("run").c_str(), 0755);
    // A runtime folder that fails the check is an error. There is no quiet change to the temporary
    // folder, unlike with the relative path below.
    EXPECT_EQ(SuiteSocketPath(path, true), SuiteResult::UnsafeFolder);
    ScopedEnv relative("XDG_RUNTIME_DIR", std::string("run"));  // not absolute: ignored
    EXPECT_EQ(SuiteSocketPath(path, true), SuiteResult::Ok);
    EXPECT_EQ(path, Folder() + "/NUVFrameClass");
}

// The stand-in suite as a child process, stopped (SIGTERM) and reaped at the end of scope.
class SuiteProcess {
public:
    // Starts the program at once. A failed fork leaves m_pid at -1, which Stop treats as nothing
    // to stop. In the child, _exit ends a failed exec without running the test program's own exit
    // handlers.
    explicit SuiteProcess(const std::vector<std::string>& args) {
        m_pid = ::fork();
        if (m_pid == 0) {
            std::vector<char*> argv{const_cast<char*>(ORVEL_SUITE_PROGRAM)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ORVEL_SUITE_PROGRAM, argv.data());
            ::_exit(127);
        }
    }
    ~SuiteProcess() { Stop(); }
    // Waits (at most 10 s) until the suite accepts connections.
    bool WaitUntilListening() const {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (FindSuiteWindow()) return true;
            int status;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Exit status after SIGTERM, -1 when it did not end normally.
    int Stop() {
        // After a first Stop or a failed fork there is no child to signal. The test matters
        // because kill with -1 would signal every process the user may signal. It also lets a test
        // call Stop and the destructor call it again.
        if (m_pid <= 0) return m_status;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // A suite killed by the signal itself gives -1, so a status of 0 means it handled SIGTERM
        // and ended on its own.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }
    pid_t Pid() const { return m_pid; }

private:
    // Process id of the child, or -1 once it has been stopped or when fork failed.
    pid_t m_pid = -1;
    // The result of the first Stop, returned again by later calls.
    int m_status = -1;
};

using SuiteExchangeTest = ShellTest;

TEST_F(SuiteExchangeTest, NoSuiteMeansNotFound) {
    EXPECT_FALSE(FindSuiteWindow());
    // A value other than 0 shows that the reply is reset even when nothing was sent.
    uint32_t reply = 9;
    EXPECT_EQ(SendCopyData(2, std::vector<uint8_t>(520), &reply), SuiteResult::NotFound);
    EXPECT_EQ(reply, 0u);
}

TEST_F(SuiteExchangeTest, StandInSuiteLogsEachMessageAndAnswersIt) {
    const std::string log = m_dir.File("suite.log");
    SuiteProcess suite({"--log", log, "--reply", "1"});
    ASSERT_TRUE(suite.WaitUntilListening());

    const std::string saveAs = "/tmp/Überblick 東京/1234ORVELIE0.tif?scan \xF0\x9F\x93\x84";
    // Plain ASCII, so its 40 bytes are also 40 UTF-16 characters, and the expected cbData can be
    // computed from size(): (40 + 1) * 2 = 82.
    const std::string closing = "-1?/home/ana/In?/home/ana/Docs/scan.tif?";
    std::vector<uint8_t> block, text;
    ASSERT_TRUE(MakeCopyDataBlock(saveAs, block));
    ASSERT_TRUE(MakeCopyDataText(closing, text));
    const struct {
        // Sent as they are, which lets the later entries carry data that the two Make functions
        // would not build.
        uint32_t dwData;
        std::vector<uint8_t> data;
    } messages[] = {
        {2, block},
        {1, text},
        {0, {}},
        {7, {'A', 0, '\t', 0, 'B', 0}},   // no terminator; a control character
        {8, {'x', 0, 0, 0, 'y', 0}},      // something after the terminator
    };
    for (const auto& m : messages) {
        uint32_t reply = 0;
        ASSERT_EQ(SendCopyData(m.dwData, m.data, &reply), SuiteResult::Ok) << m.dwData;
        // The suite answers with the number given to --reply.
        EXPECT_EQ(reply, 1u);
    }
    // Stopping comes before reading: once the process has been reaped, the log is complete and the
    // socket check below is meaningful.
    EXPECT_EQ(suite.Stop(), 0);
    // Padding describes what follows the text: only zeros, no terminator at all, or other data
    // after it. The tab inside a text is written as \x09, since a plain tab separates the fields.
    // In the last message the text ends at the terminator after x, and the y behind it makes the
    // padding nonzero.
    EXPECT_EQ(ReadFileBytes(log),
              "dwData=2\tcbData=520\ttext=" + saveAs + "\tpadding=zero\n" +
              "dwData=1\tcbData=" + std::to_string((closing.size() + 1) * 2) + "\ttext=" + closing +
              "\tpadding=zero\n"
              "dwData=0\tcbData=0\ttext=\tpadding=unterminated\n"
              "dwData=7\tcbData=6\ttext=A\\x09B\tpadding=unterminated\n"
              "dwData=8\tcbData=6\ttext=x\tpadding=nonzero\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("run/NUVFrameClass")));  // the suite removed its socket
}

TEST_F(SuiteExchangeTest, SecondSuiteRefusesToStartBesideTheFirst) {
    SuiteProcess first({"--log", m_dir.File("first.log")});
    ASSERT_TRUE(first.WaitUntilListening());
    std::string output;
    // The 5 seconds limit the run should the second suite start after all, and 2>&1 brings its
    // error message into the output.
    EXPECT_EQ(RunCommand(std::string(ORVEL_SUITE_PROGRAM) + " --seconds 5 2>&1", &output), 1);
    EXPECT_NE(output.find("already listening"), std::string::npos) << output;
    // The refused start must not have taken away the first suite's socket.
    EXPECT_TRUE(FindSuiteWindow());
}

TEST_F(SuiteExchangeTest, SuiteThatNeverAnswersTimesOut) {
    // A listener that accepts connections in the kernel but never reads them.
    std::string path;
    ASSERT_EQ(SuiteSocketPath(path, true), SuiteResult::Ok);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The added 1 copies the terminating zero. The path has to fit into sun_path, which holds 108
    // bytes on Linux.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The backlog lets connections complete without accept being called, so the sender gets
    // through and then waits for an answer.
    ASSERT_EQ(::listen(fd, 4), 0);
    uint32_t reply = 5;
    // The short limit of 100 keeps the test quick, and the reply must go from 5 to 0.
    EXPECT_EQ(SendCopyData(2, std::vector<uint8_t>(520), &reply, 100), SuiteResult::NoReply);
    EXPECT_EQ(reply, 0u);
    // One byte over the limit gives its own result, not NoReply, though the same silent listener
    // is still there.
    EXPECT_EQ(SendCopyData(2, std::vector<uint8_t>(SUITE_MAX_DATA_BYTES + 1), &reply), SuiteResult::TooLarge);
    ::close(fd);
}

TEST_F(SuiteExchangeTest, SuiteEndsAfterItsSeconds) {
    std::string output;
    // With 0 seconds the suite ends by itself with status 0, no signal needed, and can no longer
    // be found afterwards.
    EXPECT_EQ(RunCommand(std::string(ORVEL_SUITE_PROGRAM) + " --seconds 0 --log " + m_dir.File("s.log"), &output), 0);
    EXPECT_FALSE(FindSuiteWindow());
}

}  // namespace
