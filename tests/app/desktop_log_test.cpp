// The log's lines: one per record, the kind named, nothing for records that
// are not logged; and whether standard error is the journal's stream.
#include "desktop_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Checks how a log record becomes a line of text, and how the program tells that standard error is
// the journal. The first test compares FormatLine's whole output, where an empty line stands for a
// record that is not logged. The second sets JOURNAL_STREAM in this process's own environment and
// puts it back at the end.
TEST(DesktopLog, EachRecordIsOneLineNamingTheProgramAndItsKind) {
    struct Case { wxLogLevel level; const char* text; const char* line; };
    const Case cases[] = {
        {wxLOG_Error, "cannot open /d/a.tif: No such file", "prog: error: cannot open /d/a.tif: No such file\n"},
        {wxLOG_FatalError, "gone", "prog: error: gone\n"},
        {wxLOG_Warning, "no bundle", "prog: warning: no bundle\n"},
        {wxLOG_Message, "saved /d/a.tif", "prog: saved /d/a.tif\n"},
        {wxLOG_Info, "opened", "prog: opened\n"},
        {wxLOG_Error, "two\nlines\r", "prog: error: two lines \n"},
        {wxLOG_Status, "status text", ""},
        {wxLOG_Debug, "debug", ""},
        {wxLOG_Trace, "trace", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDesktopLog::FormatLine("prog", c.level, c.text), c.line);
    }
}

TEST(DesktopLog, StandardErrorIsTheJournalOnlyWhenJournalStreamNamesIt) {
    struct stat st;
    ASSERT_EQ(fstat(STDERR_FILENO, &st), 0);
    // JOURNAL_STREAM holds device:inode, so this pair, taken from the real standard error, is the
    // value that has to match.
    const std::string own = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    const char* saved = std::getenv("JOURNAL_STREAM");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    for (const auto& [value, journal] : {std::pair<std::string, bool>{own, true}, {"1:2", false}, {"garbage", false}}) {
        setenv("JOURNAL_STREAM", value.c_str(), 1);
        EXPECT_EQ(StderrIsJournal(), journal) << value;
    }
    unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(StderrIsJournal());
    if (saved) setenv("JOURNAL_STREAM", keep.c_str(), 1);
}
