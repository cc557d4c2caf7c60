// Document file replacement on real files: the replaced file keeps its
// permissions and nothing else is left beside it; a failed replacement leaves
// the target as it was and no temporary file; a save sibling left by a killed
// save is removed by the next one, and nothing else is.
#include "file_replace.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

mode_t PermissionsOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

TEST(FileReplace, TheReplacedFileKeepsItsPermissionsAndIsAloneInItsFolder) {
    TestDir dir;
    const std::string source = dir.File("source.bin"), target = dir.File("target.bin");
    WriteFileBytes(source, "new content");
    WriteFileBytes(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileAtomically(source, target, ReplaceMode::CopyBytes, 55));
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(PermissionsOf(target), 0640u);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"source.bin", "target.bin"}));
}

TEST(FileReplace, ThroughASymbolicLinkTheRealFileIsReplacedAndKeepsModeAndGroup) {
    TestDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0700), 0);
    const std::string source = dir.File("source.bin"), real = dir.File("real/document.tif");
    const std::string link = dir.File("document.tif");
    WriteFileBytes(source, "new content");
    WriteFileBytes(real, "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // As root the test can give the file a group of its own; otherwise it keeps the user's.
    const gid_t group = getuid() == 0 ? gid_t(4321) : getgid();
    ASSERT_EQ(chown(real.c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(symlink("real/document.tif", link.c_str()), 0);

    ASSERT_TRUE(ReplaceFileAtomically(source, link, ReplaceMode::CopyBytes, 55));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(real), "new content");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_gid, group);
    // The temporary was made beside the real file and is gone.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"document.tif", "real", "source.bin"}));
}

TEST(FileReplace, AFailedReplacementLeavesTheTargetAndNoTemporaryFile) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string source;   // name in the folder; written when content is not empty
        std::string content;
        std::string target;   // name in the folder, possibly in a folder that does not exist
        ReplaceMode mode;
    };
    // The damaged TIFF's first directory lies far past its end.
    const Case cases[] = {
        {"missing source", "gone.tif", "", "target.tif", ReplaceMode::CopyBytes},
        {"damaged TIFF to compact", "damaged.tif", "II*\0\xff\xff\xff\x7f garbage"s, "target.tif",
         ReplaceMode::CompactTiffPages},
        {"folder of the target missing", "source.bin", "new content", "no/such/folder/target.bin",
         ReplaceMode::CopyBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const std::string source = dir.File(c.source), target = dir.File(c.target);
        if (!c.content.empty()) WriteFileBytes(source, c.content);
        const bool targetFolderExists = c.target.find('/') == std::string::npos;
        if (targetFolderExists) WriteFileBytes(target, "old");
        const std::vector<std::string> before = dir.List();
        EXPECT_FALSE(ReplaceFileAtomically(source, target, c.mode, 55));
        EXPECT_EQ(dir.List(), before);
        if (targetFolderExists) {
            EXPECT_EQ(ReadFileBytes(target), "old");
        }
    }
}

TEST(FileReplace, AStaleSaveSiblingIsRemovedByTheNextReplacementAndOnlyThat) {
    TestDir dir;
    const std::string source = dir.File("source.tif"), target = dir.File("scan.tif");
    WriteFileBytes(source, "new content");
    WriteFileBytes(target, "old");
    // A sibling of a killed save (its lock free), one of a save under way in
    // another process (locked there: a child holds it), and names that only look alike.
    WriteFileBytes(dir.File(".4000001ORVELIE0.save"), "the whole new document of a killed save");
    const std::string live = dir.File(".4000002ORVELIE0.save");
    WriteFileBytes(live, "being written");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(live.c_str(), O_RDONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const std::vector<std::string> lookalikes = {".4000001ORVELIE0.save.txt", ".ORVELIE0.save", "4000001ORVELIE0",
                                                 ".4000001ORVELIE.save", ".x4000001ORVELIE0.save"};
    for (const std::string& name : lookalikes) WriteFileBytes(dir.File(name), "someone else's");

    ASSERT_TRUE(ReplaceFileAtomically(source, target, ReplaceMode::CopyBytes, 55));
    EXPECT_EQ(ReadFileBytes(target), "new content");
    std::vector<std::string> expected = lookalikes;
    expected.insert(expected.end(), {".4000002ORVELIE0.save", "scan.tif", "source.tif"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // Its process gone, the second sibling is stale too.
    EXPECT_EQ(RemoveStaleSaveSiblings(dir.path()), std::vector<std::string>{live});
}

TEST(FileReplace, ASaveSiblingIsHiddenLockedAndNamedAfterTheProcess) {
    TestDir dir;
    std::string path;
    const int fd = CreateSaveSibling(dir.path(), 77, path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(path, dir.File(".77ORVELIE0.save"));
    // While it is held, nobody takes it for stale.
    EXPECT_EQ(RemoveStaleSaveSiblings(dir.path()), std::vector<std::string>{});
    const int other = open(path.c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
    std::string second;
    const int fd2 = CreateSaveSibling(dir.path(), 77, second);
    EXPECT_EQ(second, dir.File(".77ORVELIE1.save"));
    close(fd2);
    close(fd);
    EXPECT_EQ(RemoveStaleSaveSiblings(dir.path()).size(), 2u);
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
}
