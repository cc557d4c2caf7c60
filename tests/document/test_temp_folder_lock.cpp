// Lock files of the editors' temporary files: held while the editor lives,
// gone with it; the sweep takes only what a gone editor left.
#include "temp_folder_lock.h"
#include "temp_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TEST(TempFolderLock, IsHeldWhileItLivesAndRemovedAfter) {
    TestDir dir;
    {
        CTempFolderLock lock;
        ASSERT_TRUE(lock.Acquire(dir.path(), 77));
        EXPECT_EQ(lock.GetPath(), dir.File("77ORVELIE.lock"));
        EXPECT_FALSE(lock.Acquire(dir.path(), 77));  // held once only
        const int other = open(lock.GetPath().c_str(), O_RDWR);
        ASSERT_GE(other, 0);
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
        close(other);
        // Another editor's sweep leaves a live editor's files alone.
        WriteFileBytes(dir.File("77ORVELIE0"), "work");
        EXPECT_EQ(RemoveStaleTempFiles(dir.path(), 78), std::vector<std::string>{});
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"77ORVELIE0"});
    CTempFolderLock none;
    EXPECT_FALSE(none.Acquire(dir.File("no-such-folder"), 1));
}

TEST(TempFolderLock, TheSweepTakesAGoneEditorsFilesAndItsLockOnly) {
    TestDir dir;
    for (const char* name : {"5ORVELIE0", "5ORVELIE12", "5ORVELIE.lock", "6ORVELIE0", "5ORVELIE0x", "x5ORVELIE0",
                             "5ORVELIE", "9ORVELIE1"})
        WriteFileBytes(dir.File(name), "x");
    // Editor 9 starts under the id of a gone editor 9 whose lock file it takes
    // over: what lies under that id cannot be its own yet.
    CTempFolderLock own;
    ASSERT_TRUE(own.Acquire(dir.path(), 9));
    std::vector<std::string> removed = RemoveStaleTempFiles(dir.path(), 9);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{dir.File("5ORVELIE.lock"), dir.File("5ORVELIE0"),
                                                 dir.File("5ORVELIE12"), dir.File("9ORVELIE1")}));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"5ORVELIE", "5ORVELIE0x", "6ORVELIE0", "9ORVELIE.lock", "x5ORVELIE0"}));
    // The first temporary name of editor 9 is free again.
    EXPECT_EQ(MakeTempName(dir.path(), 9), dir.File("9ORVELIE0"));
}
