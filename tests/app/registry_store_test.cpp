// Settings store: the .reg text it reads and writes, typed round trips,
// case-insensitive names, damaged and unreadable files, atomic replacement and
// writers in several processes at once.
#include "app_test_env.h"
#include "registry_store.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks RegistryStore against real files: what it writes, what it accepts from others, and what
// it does with damage. Tests put bytes at StorePath or write through one store object, then read
// back through the store or look at the file and its folder. The store follows the file as it
// stands at each call, so the tests can change it behind an existing object. Writes replace the
// file whole and keep damaged contents under a .bad name. The last tests fork writers to check
// this between processes.
const std::string kKey = "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings";

using StoreTest = ShellTest;

TEST_F(StoreTest, EveryTypeRoundTripsThroughTheFile) {
    std::string allBytes;
    // b is an int because a char could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b) allBytes += char(b);
    // The path that is not UTF-8 mixes stray bytes, a lone lead byte and an encoded surrogate with
    // a valid letter, and each byte must come back as it was. Type 7 has no form of its own here:
    // its ten bytes are compared raw, with the length given because of the zeros.
    const struct {
        const char* name;
        RegValue value;
    } cases[] = {
        {"plain", RegValue::String("/tmp/orvel work")},
        {"empty", RegValue::String("")},
        {"quotes and backslashes", RegValue::String("C:\\Temp\\\"quoted\"\\")},
        {"non-ASCII", RegValue::String("Überblick 東京 \xF0\x9F\x93\x84")},
        {"line breaks", RegValue::String("first\nsecond\r\nthird\t")},
        {"a path that is not UTF-8", RegValue::String("/tmp/Re\xE7u \xFF \xC3 \xED\xA0\x80 \xC3\xA4")},
        {"dword zero", RegValue::Dword(0)},
        {"dword max", RegValue::Dword(0xFFFFFFFFu)},
        {"dword ten", RegValue::Dword(10)},
        {"binary empty", RegValue::Binary("")},
        {"binary all bytes", RegValue::Binary(allBytes)},
        {"multi-string kept as raw bytes", RegValue{7, std::string("a\0\0\0b\0\0\0\0\0", 10)}},
        {"", RegValue::String("the key's default value")},
    };
    RegistryStore store("HKEY_CURRENT_USER");
    // Everything is written before anything is read, so a write that disturbs an earlier value is
    // noticed.
    for (const auto& c : cases) ASSERT_EQ(store.WriteValue(kKey, c.name, c.value), RegStoreResult::Ok) << c.name;
    // A fresh store object reads the file again.
    RegistryStore again("HKEY_CURRENT_USER");
    for (const auto& c : cases) {
        RegValue read;
        ASSERT_EQ(again.ReadValue(kKey, c.name, read), RegStoreResult::Ok) << c.name;
        EXPECT_EQ(read, c.value) << c.name;
    }
}

TEST_F(StoreTest, FileIsRegTextInUtf8) {
    RegistryStore store("HKEY_CURRENT_USER");
    ASSERT_EQ(store.WriteValue(kKey, "ORLIX Temp Path", RegValue::String("/tmp/a \"b\"\\c")), RegStoreResult::Ok);
    ASSERT_EQ(store.WriteValue(kKey, "Show Thumbnail", RegValue::Dword(10)), RegStoreResult::Ok);
    // The length is given because the middle byte is zero and would end a plain literal.
    ASSERT_EQ(store.WriteValue(kKey, "Summary", RegValue::Binary(std::string("\x2c\x00\xff", 3))), RegStoreResult::Ok);
    EXPECT_EQ(store.FilePath(), StorePath());
    // Compared as a whole to fix the format: values stand in the order they were written, quotes
    // and backslashes in texts are escaped, and a DWORD has eight lower-case hex digits, so 10
    // becomes 0000000a.
    EXPECT_EQ(ReadFileBytes(StorePath()),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings]\n"
              "\"ORLIX Temp Path\"=\"/tmp/a \\\"b\\\"\\\\c\"\n"
              "\"Show Thumbnail\"=dword:0000000a\n"
              "\"Summary\"=hex:2c,00,ff\n"
              "\n");
}

TEST_F(StoreTest, ReadsFilesWrittenByOtherTools) {
    // Byte-order mark, CRLF line ends, comments, wrapped hex lists, hex(1) text
    // and a second section for the same key in another letter case.
    ::mkdir(m_dir.File("config").c_str(), 0700);
    ::mkdir(m_dir.File("config/registry").c_str(), 0700);
    // The backslash after 03 continues the list on the next line, giving five bytes. hex(1) is a
    // text in UTF-16, low byte first: 41,00 is A, e4,00 is ä and 00,00 ends it. A DWORD may have
    // fewer than eight digits.
    WriteFileBytes(StorePath(),
                   "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                   "; written by hand\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Talverin\\Harrowdene\\HRD\\User Settings]\r\n"
                   "\"Long\"=hex:01,02,03,\\\r\n"
                   "  04,05\r\n"
                   "\"Text\"=hex(1):41,00,e4,00,00,00\r\n"
                   "\"N\"=dword:1\r\n"
                   "[hkey_current_user\\software\\talverin\\harrowdene\\hrd\\user settings]\r\n"
                   "@=\"default\"\r\n");
    RegistryStore store("HKEY_CURRENT_USER");
    // The names differ in letter case from those in the file, and the unnamed value comes from the
    // second section, so both sections must act as one key.
    const struct {
        const char* name;
        RegValue expected;
    } cases[] = {
        {"long", RegValue::Binary("\x01\x02\x03\x04\x05")},
        {"TEXT", RegValue::String("A\xC3\xA4")},
        {"n", RegValue::Dword(1)},
        {"", RegValue::String("default")},
    };
    for (const auto& c : cases) {
        RegValue read;
        ASSERT_EQ(store.ReadValue(kKey, c.name, read), RegStoreResult::Ok) << c.name;
        EXPECT_EQ(read, c.expected) << c.name;
    }
}

TEST_F(StoreTest, KeyAndValueNamesIgnoreLetterCase) {
    RegistryStore store("HKEY_CURRENT_USER");
    ASSERT_EQ(store.WriteValue(kKey, "Thumbnail Width", RegValue::Dword(150)), RegStoreResult::Ok);
    ASSERT_EQ(store.WriteValue("software\\talverin\\HARROWDENE\\hrd\\user settings", "THUMBNAIL WIDTH",
                               RegValue::Dword(220)),
              RegStoreResult::Ok);
    RegValue read;
    ASSERT_EQ(store.ReadValue("Software\\Talverin\\Harrowdene\\HRD\\USER SETTINGS", "thumbnail width", read),
              RegStoreResult::Ok);
    // 220 is 0xdc, the digits looked for in the file below.
    EXPECT_EQ(read, RegValue::Dword(220));
    // One value, under the name as first written.
    const std::string text = ReadFileBytes(StorePath());
    // The second write changed the number but kept the spelling of the first.
    EXPECT_NE(text.find("\"Thumbnail Width\"=dword:000000dc"), std::string::npos);
    EXPECT_EQ(text.find("THUMBNAIL"), std::string::npos);
}

TEST_F(StoreTest, KeysExistWithTheirSubkeysAndDeleteTogether) {
    RegistryStore store("HKEY_CURRENT_USER");
    bool created = false;
    ASSERT_EQ(store.CreateKey("A\\B\\C", &created), RegStoreResult::Ok);
    EXPECT_TRUE(created);
    // The same key in lower case already exists, so created must be set back to false.
    ASSERT_EQ(store.CreateKey("a\\b\\c", &created), RegStoreResult::Ok);
    EXPECT_FALSE(created);
    EXPECT_EQ(store.KeyExists("A\\B"), RegStoreResult::Ok);  // a parent exists through its subkey
    // Shares its first letters with A\B but is no parent of anything: a parent has to match up to
    // a backslash.
    EXPECT_EQ(store.KeyExists("A\\Bx"), RegStoreResult::NotFound);
    ASSERT_EQ(store.WriteValue("A\\B\\C", "v", RegValue::Dword(1)), RegStoreResult::Ok);
    EXPECT_EQ(store.DeleteValue("A\\B\\C", "V"), RegStoreResult::Ok);
    EXPECT_EQ(store.DeleteValue("A\\B\\C", "V"), RegStoreResult::NotFound);
    // The key outlives its last value, so there is still something to delete. Deleting the parent
    // takes A\B\C along, and with it A\B itself, which existed just through that subkey.
    EXPECT_EQ(store.DeleteKey("a\\b"), RegStoreResult::Ok);
    EXPECT_EQ(store.KeyExists("A\\B\\C"), RegStoreResult::NotFound);
    EXPECT_EQ(store.DeleteKey("A\\B"), RegStoreResult::NotFound);
}

TEST_F(StoreTest, MalformedNamesAreRefused) {
    RegistryStore store("HKEY_CURRENT_USER");
    // Empty parts between, before or after backslashes are refused, and so is a line break, which
    // would split the section line in the file.
    for (const std::string key : {"", "\\Leading", "Trailing\\", "Double\\\\Slash", "Line\nBreak"})
        EXPECT_EQ(store.WriteValue(key, "v", RegValue::Dword(1)), RegStoreResult::InvalidArgument) << key;
    EXPECT_EQ(store.WriteValue(kKey, "bad\nname", RegValue::Dword(1)), RegStoreResult::InvalidArgument);
}

TEST_F(StoreTest, DamagedLinesAreSkippedAndEveryReadableValueSurvivesTheNextWrite) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string section = "[HKEY_CURRENT_USER\\" + kKey + "]\n";
    const std::string good = "\"ORLIX Temp Path\"=\"/tmp/x\"\n";
    // Each damage comes after a good value; keptAfter: a good value after the damage survives too.
    const struct {
        const char* what;
        std::string damage;
        bool keptAfter;
    } cases[] = {
        {"appended garbage line", "garbage\n", true},
        {"invalid UTF-8 line", "\xFF\xFE\n", true},
        {"unterminated text", "\"v\"=\"open\n", true},
        {"unknown escape", "\"v\"=\"a\\nb\"\n", true},
        {"bad dword", "\"v\"=dword:xyz\n", true},
        {"long dword", "\"v\"=dword:123456789\n", true},
        {"bad hex", "\"v\"=hex:2c,0\n", true},
        {"hex list ends in comma", "\"v\"=hex:2c,\n", true},
        {"deletion line", "\"v\"=-\n", true},
        {"invalid UTF-8 value", "\"v\"=\"\xFF\"\n", true},
        {"odd UTF-16 text", "\"v\"=hex(1):41\n", true},
        // Would be written back as UTF-16 with a NUL, which reads as no text.
        {"NUL inside a text", std::string("\"v\"=\"/t\0mp\"\n", 12), true},
        {"unterminated key", "[HKEY_CURRENT_USER\\Software\n", false},  // its values go with it
    };
    ::mkdir(m_dir.File("config").c_str(), 0700);
    ::mkdir(m_dir.File("config/registry").c_str(), 0700);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = header + section + good + c.damage + "\"after\"=dword:00000002\n";
        WriteFileBytes(StorePath(), text);
        RegistryStore store("HKEY_CURRENT_USER");
        RegValue read;
        // At least 1, not exactly 1, because one damage may spoil more than one line: a broken
        // section line also takes the value after it.
        EXPECT_GE(store.DamagedLines(), 1);
        ASSERT_EQ(store.ReadValue(kKey, "ORLIX Temp Path", read), RegStoreResult::Ok);
        EXPECT_EQ(read, RegValue::String("/tmp/x"));
        EXPECT_EQ(store.ReadValue(kKey, "after", read), c.keptAfter ? RegStoreResult::Ok : RegStoreResult::NotFound);
        // Compared before the write, since it is the write that replaces the file.
        EXPECT_EQ(ReadFileBytes(StorePath()), text);  // reading leaves it alone

        // The first write after damage puts the old bytes aside unchanged, then stores the
        // readable values together with the new one, so no damaged line is left to count.
        ASSERT_EQ(store.WriteValue(kKey, "fresh", RegValue::Dword(7)), RegStoreResult::Ok);
        EXPECT_EQ(ReadFileBytes(StorePath() + ".bad"), text);
        EXPECT_EQ(store.DamagedLines(), 0);
        for (const char* name : {"ORLIX Temp Path", "fresh"}) EXPECT_EQ(store.ReadValue(kKey, name, read), RegStoreResult::Ok) << name;
        // Otherwise the next case would find the name taken, and its copy would go to another
        // name.
        std::filesystem::remove(StorePath() + ".bad");
    }
}

TEST_F(StoreTest, AFileThatIsNoStoreIsKeptAsideAndAFifoIsRefusedAtOnce) {
    ::mkdir(m_dir.File("config").c_str(), 0700);
    ::mkdir(m_dir.File("config/registry").c_str(), 0700);
    // An empty file, binary bytes and another header all count as damage. They hold no values, so
    // a read says NotFound, not Unreadable, and a write may go ahead once the old bytes are kept.
    for (const std::string& text : {std::string(), std::string("\x00\x01\x02\x03", 4), std::string("REGEDIT4\n")}) {
        WriteFileBytes(StorePath(), text);
        RegistryStore store("HKEY_CURRENT_USER");
        RegValue read;
        EXPECT_GE(store.DamagedLines(), 1);
        EXPECT_EQ(store.ReadValue(kKey, "v", read), RegStoreResult::NotFound);
        ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::Ok);
        EXPECT_EQ(ReadFileBytes(StorePath() + ".bad"), text);
        std::filesystem::remove(StorePath() + ".bad");
    }
    // mkfifo fails on a name that exists.
    std::filesystem::remove(StorePath());
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a store that
    // opened it in the plain way would hang the test.
    ASSERT_EQ(::mkfifo(StorePath().c_str(), 0600), 0);
    RegistryStore store("HKEY_CURRENT_USER");
    RegValue read;
    EXPECT_EQ(store.ReadValue(kKey, "v", read), RegStoreResult::Unreadable);
    // The write fails as well, since it would replace something whose contents it could not read.
    EXPECT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::WriteFailed);
}

TEST_F(StoreTest, SecondDamagedFileDoesNotReplaceTheFirstOneKeptAside) {
    ::mkdir(m_dir.File("config").c_str(), 0700);
    ::mkdir(m_dir.File("config/registry").c_str(), 0700);
    // One object for both rounds, made before the file exists: it has to notice each time that the
    // file has changed under it.
    RegistryStore store("HKEY_CURRENT_USER");
    WriteFileBytes(StorePath(), "first damage");
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::Ok);
    WriteFileBytes(StorePath(), "second damage");
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(2)), RegStoreResult::Ok);
    EXPECT_EQ(ReadFileBytes(StorePath() + ".bad"), "first damage");
    // The name .bad is taken by the first copy, so the second gets a number and both remain.
    EXPECT_EQ(ReadFileBytes(StorePath() + ".bad.1"), "second damage");
}

TEST_F(StoreTest, UnreadableStoreFailsReadsAndWritesAndIsLeftAlone) {
    // A folder in the store's place cannot be read by anyone, root included.
    std::filesystem::create_directories(StorePath() + "/inside");
    RegistryStore store("HKEY_CURRENT_USER");
    RegValue read;
    EXPECT_EQ(store.ReadValue(kKey, "v", read), RegStoreResult::Unreadable);
    // Unlike a damaged file, an unreadable one cannot be copied aside, so the write gives up
    // instead of replacing it.
    EXPECT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::WriteFailed);
    // The folder is not empty, so this also shows that nothing inside it was removed.
    EXPECT_TRUE(std::filesystem::is_directory(StorePath() + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(StorePath() + ".bad"));
}

TEST_F(StoreTest, MissingStoreReadsAsMissing) {
    RegistryStore store("HKEY_CURRENT_USER");
    RegValue read;
    EXPECT_EQ(store.ReadValue(kKey, "ORLIX Temp Path", read), RegStoreResult::NotFound);
    EXPECT_EQ(store.KeyExists(kKey), RegStoreResult::NotFound);
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(StoreTest, EachWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    RegistryStore store("HKEY_CURRENT_USER");
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::Ok);
    struct stat before, after;
    ASSERT_EQ(::stat(StorePath().c_str(), &before), 0);
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(2)), RegStoreResult::Ok);
    ASSERT_EQ(::stat(StorePath().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not rewritten in it
    // A new store is for its owner alone; the next test covers one whose mode was changed.
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // The lock file stays between writes. A leftover temporary file would be a third entry.
    EXPECT_EQ(StoreFolderEntries(), (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(StoreTest, AStoreMadeReadableForOthersKeepsItsPermissionsAcrossWrites) {
    RegistryStore store("HKEY_CURRENT_USER");
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(1)), RegStoreResult::Ok);
    // Each write makes a new file, so the mode has to be carried over from the old one; otherwise
    // it would fall back to 0600.
    ASSERT_EQ(::chmod(StorePath().c_str(), 0644), 0);
    ASSERT_EQ(store.WriteValue(kKey, "v", RegValue::Dword(2)), RegStoreResult::Ok);
    struct stat after;
    ASSERT_EQ(::stat(StorePath().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0644u);
    RegValue read;
    ASSERT_EQ(store.ReadValue(kKey, "v", read), RegStoreResult::Ok);
    EXPECT_EQ(read, RegValue::Dword(2));
}

// Name of value i of writer w; built step by step (GCC 12 warns falsely on "w" + string&&).
std::string WriterValue(int w, int i) {
    std::string name = "w";
    name += std::to_string(w);
    name += '-';
    name += std::to_string(i);
    return name;
}

// Waits for a forked child and tells whether it ended with status 0.
bool ChildSucceeded(pid_t pid) {
    int status = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a child
    // killed by a signal counts as failed.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoreTest, WritersInSeveralProcessesLoseNothing) {
    // Four writers with 40 values each leave 160 values, all under one key and in one file.
    constexpr int kWriters = 4;
    constexpr int kValuesEach = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child makes its own store object after the fork and leaves through _exit, so it
        // neither returns into GoogleTest nor runs the parent's cleanup.
        if (pid == 0) {
            RegistryStore store("HKEY_CURRENT_USER");
            // Once a write has failed, the && skips the remaining ones and the child exits with 1.
            bool ok = true;
            for (int i = 0; i < kValuesEach; ++i)
                ok = ok && store.WriteValue(kKey, WriterValue(w, i), RegValue::Dword(uint32_t(w * 1000 + i))) == RegStoreResult::Ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children are waited for before reading, so the checks see the final file.
    for (pid_t pid : children) EXPECT_TRUE(ChildSucceeded(pid));
    RegistryStore store("HKEY_CURRENT_USER");
    // A write has to read the file, add its value and replace the whole. Two of these overlapping
    // without a lock would drop one value, and it would be missing here. Writer 2's value 7 is
    // w2-7 and holds 2007, so a mixed-up value shows too.
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValuesEach; ++i) {
            RegValue read;
            ASSERT_EQ(store.ReadValue(kKey, WriterValue(w, i), read),
                      RegStoreResult::Ok);
            EXPECT_EQ(read, RegValue::Dword(uint32_t(w * 1000 + i)));
        }
    }
}

TEST_F(StoreTest, ReaderNeverSeesAHalfWrittenStore) {
    RegistryStore store("HKEY_CURRENT_USER");
    const std::string big(4000, 'x');  // values large enough that a write takes several blocks
    // Written before the fork, so the sentinel is there from the first read on.
    ASSERT_EQ(store.WriteValue(kKey, "sentinel", RegValue::String(big)), RegStoreResult::Ok);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        RegistryStore w("HKEY_CURRENT_USER");
        bool ok = true;
        // Every value adds 4000 bytes, so the file grows to roughly 240,000 and is replaced 60
        // times while the parent reads.
        for (int i = 0; i < 60; ++i)
            ok = ok && w.WriteValue(kKey, WriterValue(9, i), RegValue::String(big)) == RegStoreResult::Ok;
        ::_exit(ok ? 0 : 1);
    }
    int reads = 0;
    // Filled by the waitpid that ends the loop. With WNOHANG that call returns 0 while the writer
    // is still running.
    int status = 0;
    // Read for as long as the writer runs; every read must find the sentinel whole.
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        RegValue read;
        ASSERT_EQ(store.ReadValue(kKey, "sentinel", read), RegStoreResult::Ok) << "after " << reads << " reads";
        // Compared in full, since a shortened text could still read as Ok.
        ASSERT_EQ(read.bytes, big);
        ++reads;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without a single read during the writer's life the loop would have shown nothing.
    EXPECT_GT(reads, 0);
}

}  // namespace
