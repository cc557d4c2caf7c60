// CRegistryKey: typed reads behave as the registry's own calls did (wrong
// types read as failures with cleared outputs, texts longer than the buffer
// are not read), the close flag, and key creation.
#include "app_test_env.h"
#include "registry_key.h"

namespace {

// Checks CRegistryKey on top of the settings store. Put writes values through RegistryStore
// directly, so a read by m_key is tested against data that m_key did not write, and one write is
// checked the other way round. Calls return 1 for success and 0 for failure. A key must be opened
// before it is read or written, and the last argument of the DWORD and binary calls asks for the
// key to be closed after success.
const std::string kUserSettings = "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings";
const std::string kPreferences = "SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\ORLIX\\Profile\\Preferences";

class RegistryKeyTest : public ShellTest {
protected:
    void Put(const std::string& key, const std::string& name, const RegValue& v) {
        ASSERT_EQ(RegistryStore("HKEY_CURRENT_USER").WriteValue(key, name, v), RegStoreResult::Ok);
    }
    CRegistryKey m_key;
};

TEST_F(RegistryKeyTest, DwordReadsOnlyDwords) {
    // The type decides, not the content: the four binary bytes would make the number 1, but they
    // are refused like the string "1".
    const struct {
        const char* what;
        RegValue stored;
        int result;
        uint32_t value;
    } cases[] = {
        {"a DWORD", RegValue::Dword(1), 1, 1},
        {"a string", RegValue::String("1"), 0, 0},
        {"binary of four bytes", RegValue::Binary(std::string("\x01\x00\x00\x00", 4)), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(kPreferences, "Show Thumbnail", c.stored);
        ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kPreferences), 1);
        // A value that no case expects, so an output that was not cleared on failure shows.
        uint32_t out = 99;
        EXPECT_EQ(m_key.ReadDword(out, "Show Thumbnail", false), c.result);
        EXPECT_EQ(out, c.value);
    }
    uint32_t out = 99;
    EXPECT_EQ(m_key.ReadDword(out, "absent", false), 0);
    EXPECT_EQ(out, 0u);
}

TEST_F(RegistryKeyTest, StringsLongerThanTheBufferAreNotRead) {
    // The length counts UTF-16 units, not bytes, and one place is kept for the terminator: 259
    // characters fit a buffer of 260, and 260 do not. That is why 255 two-byte letters, 510 bytes,
    // are read, while 128 characters of two units each, 256 in all, are not.
    const struct {
        std::string text;
        size_t bufferChars;
        int result;
    } cases[] = {
        {Repeat("a", 255), REG_STRING_BUFFER_CHARS, 1},
        {Repeat("a", 256), REG_STRING_BUFFER_CHARS, 0},
        {Repeat("a", 300), REG_STRING_BUFFER_CHARS, 0},
        {Repeat("\xC3\xA4", 255), REG_STRING_BUFFER_CHARS, 1},           // 2 UTF-8 bytes, 1 character
        {Repeat("\xF0\x9F\x93\x84", 128), REG_STRING_BUFFER_CHARS, 0},   // 2 characters each: 256
        {Repeat("\xF0\x9F\x93\x84", 127), REG_STRING_BUFFER_CHARS, 1},   // 254
        {Repeat("b", 259), 260, 1},                                       // a 520-byte buffer
        {Repeat("b", 260), 260, 0},
        {"", REG_STRING_BUFFER_CHARS, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " bytes, buffer " + std::to_string(c.bufferChars));
        Put(kUserSettings, "ORLIX Temp Path", RegValue::String(c.text));
        ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kUserSettings), 1);
        std::string out = "stale";
        EXPECT_EQ(m_key.ReadString(out, "ORLIX Temp Path", false, c.bufferChars), c.result);
        // A refused text leaves an empty string, neither the stale one nor a shortened copy.
        EXPECT_EQ(out, c.result ? c.text : std::string());
    }
}

TEST_F(RegistryKeyTest, StringAndBinaryReadsRefuseOtherTypesAndClearTheirOutput) {
    Put(kPreferences, "Number", RegValue::Dword(5));
    Put(kPreferences, "Text", RegValue::String("x"));
    ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kPreferences), 1);
    std::string text = "stale";
    EXPECT_EQ(m_key.ReadString(text, "Number", false), 0);
    EXPECT_EQ(text, "");
    // Filled beforehand, because the refused read must empty it.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(m_key.ReadBinary(bytes, "Text", false), 0);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(RegistryKeyTest, WritesKeepTheirTypesAndSizes) {
    ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kPreferences), 1);
    const std::vector<uint8_t> placement(44, 0x5A);
    EXPECT_EQ(m_key.WriteBinary(placement.data(), placement.size(), "Window Placement", false), 1);
    EXPECT_EQ(m_key.WriteDword(150, "Thumbnail Width", false), 1);
    // A null pointer is accepted with a size of 0 and stores an empty value, which reads back as a
    // success.
    EXPECT_EQ(m_key.WriteBinary(nullptr, 0, "Empty", false), 1);
    std::vector<uint8_t> back;
    EXPECT_EQ(m_key.ReadBinary(back, "Window Placement", false), 1);
    EXPECT_EQ(back, placement);
    // back still holds the 44 placement bytes here, so this read has to clear them.
    EXPECT_EQ(m_key.ReadBinary(back, "Empty", false), 1);
    EXPECT_TRUE(back.empty());
    RegValue stored;
    // Read through the store itself, so the check covers the stored type as well as the number.
    ASSERT_EQ(RegistryStore("HKEY_CURRENT_USER").ReadValue(kPreferences, "Thumbnail Width", stored), RegStoreResult::Ok);
    EXPECT_EQ(stored, RegValue::Dword(150));
}

TEST_F(RegistryKeyTest, CloseFlagClosesOnlyAfterSuccess) {
    Put(kPreferences, "Show Thumbnail", RegValue::Dword(1));
    ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kPreferences), 1);
    uint32_t out;
    // The close flag is set, but the read fails, so the key stays open and the next read can use
    // it.
    EXPECT_EQ(m_key.ReadDword(out, "absent", true), 0);
    EXPECT_TRUE(m_key.IsOpen());
    EXPECT_EQ(m_key.ReadDword(out, "Show Thumbnail", true), 1);
    EXPECT_FALSE(m_key.IsOpen());
    // With no key open every call fails.
    EXPECT_EQ(m_key.ReadDword(out, "Show Thumbnail", false), 0);
    EXPECT_EQ(m_key.WriteDword(1, "Show Thumbnail", false), 0);
    std::string text;
    EXPECT_EQ(m_key.ReadString(text, "x", false), 0);
}

TEST_F(RegistryKeyTest, OpenCreatesTheKeyAndSaysWhetherItExisted) {
    const std::string generalTab = "Software\\Talverin\\Harrowdene\\HRD\\General Tab";
    bool created = false;
    ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, generalTab, &created), 1);
    EXPECT_TRUE(created);
    EXPECT_EQ(RegistryStore("HKEY_CURRENT_USER").KeyExists(generalTab), RegStoreResult::Ok);
    // The same key in other letter case: it is found, so created must go from true to false. m_key
    // is still open from the call before and is simply opened again.
    ASSERT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, "SOFTWARE\\TALVERIN\\HARROWDENE\\HRD\\GENERAL TAB", &created), 1);
    EXPECT_FALSE(created);
}

TEST_F(RegistryKeyTest, RootIndicesOutsideTheSevenRootsFail) {
    // Valid indices run from 0 to 6, so -1 and 7 are the nearest ones outside.
    for (int index : {-1, 7, 100}) EXPECT_EQ(m_key.Open(index, kPreferences), 0) << index;
    EXPECT_FALSE(m_key.IsOpen());
    // Another root keeps its own file beside the current user's.
    ASSERT_EQ(m_key.Open(REG_ROOT_LOCAL_MACHINE, kPreferences), 1);
    EXPECT_EQ(m_key.WriteDword(3, "x", true), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("config/registry/HKEY_LOCAL_MACHINE.reg")));
    // StorePath is the current user's file. It must not exist, since the refused opens and the
    // write under another root leave it alone.
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(RegistryKeyTest, OpenFailsWhenTheStoreCannotBeRead) {
    // A folder in the place of the store file makes it unreadable, even for root.
    std::filesystem::create_directories(StorePath());
    EXPECT_EQ(m_key.Open(REG_ROOT_CURRENT_USER, kPreferences), 0);
    EXPECT_FALSE(m_key.IsOpen());
}

TEST_F(RegistryKeyTest, DefaultsToTheConfigFolderInHome) {
    // With XDG_CONFIG_HOME absent, the store falls back to .config under HOME.
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", m_dir.File("home"));
    EXPECT_EQ(RegistryStore("HKEY_CURRENT_USER").FilePath(), m_dir.File("home/.config/registry/HKEY_CURRENT_USER.reg"));
    // A relative path is ignored as if the variable were absent, so the expected file stays the
    // same.
    ScopedEnv relative("XDG_CONFIG_HOME", std::string("relative/config"));
    EXPECT_EQ(RegistryStore("HKEY_CURRENT_USER").FilePath(), m_dir.File("home/.config/registry/HKEY_CURRENT_USER.reg"));
}

}  // namespace
