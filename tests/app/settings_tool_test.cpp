// orvel-settings: values written by the tool read back through CRegistryKey
// with their types, and the tool's answers for missing values and bad use.
#include "app_test_env.h"
#include "registry_key.h"

namespace {

using SettingsToolTest = ShellTest;

// The arguments go into a shell command line, so callers quote keys and names themselves and can
// append redirections such as 2>/dev/null.
std::string Tool(const std::string& args) { return std::string(ORVEL_SETTINGS_PROGRAM) + " " + args; }

TEST_F(SettingsToolTest, WritesWhatTheEditorReads) {
    // The single quotes keep the space and the backslashes of the key inside one shell argument.
    const std::string key = "'SOFTWARE\\TALVERIN\\Harrowdene\\HRD\\User Settings'";
    ASSERT_EQ(RunCommand(Tool("set " + key + " 'ORLIX Temp Path' string /tmp/x")), 0);
    ASSERT_EQ(RunCommand(Tool("set " + key + " 'Show Thumbnail' dword 0x1")), 0);
    ASSERT_EQ(RunCommand(Tool("set " + key + " Placement binary 2c,00,ff")), 0);

    CRegistryKey reg;
    // The key was written in mixed case and is opened in lower case, so this also checks that key
    // lookup ignores case.
    ASSERT_EQ(reg.Open(REG_ROOT_CURRENT_USER, "software\\talverin\\harrowdene\\hrd\\user settings"), 1);
    std::string text;
    EXPECT_EQ(reg.ReadString(text, "ORLIX Temp Path", false), 1);
    EXPECT_EQ(text, "/tmp/x");
    uint32_t d = 0;
    EXPECT_EQ(reg.ReadDword(d, "Show Thumbnail", false), 1);
    EXPECT_EQ(d, 1u);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(reg.ReadBinary(bytes, "Placement", false), 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x2c, 0x00, 0xff}));

    const struct {
        // Names carry their own shell quotes when they contain a space. Two differ in case from
        // the names set above, and the dword set as 0x1 prints in decimal.
        const char* name;
        const char* printed;
    } gets[] = {{"'ORLIX Temp Path'", "/tmp/x\n"}, {"'show thumbnail'", "1\n"}, {"placement", "2c,00,ff\n"}};
    for (const auto& g : gets) {
        std::string out;
        EXPECT_EQ(RunCommand(Tool("get " + key + " " + g.name), &out), 0) << g.name;
        EXPECT_EQ(out, g.printed) << g.name;
    }
    EXPECT_EQ(RunCommand(Tool("delete " + key + " 'Show Thumbnail'")), 0);
    // The key opened before the deletion must see what another process removed since.
    EXPECT_EQ(reg.ReadDword(d, "Show Thumbnail", false), 0);
    // A missing value exits with 1, which keeps it apart from the 2 given for wrong use.
    EXPECT_EQ(RunCommand(Tool("delete " + key + " 'Show Thumbnail' 2>/dev/null")), 1);
    EXPECT_EQ(RunCommand(Tool("delete-key " + key)), 0);
    EXPECT_EQ(RunCommand(Tool("get " + key + " 'ORLIX Temp Path' 2>/dev/null")), 1);
}

TEST_F(SettingsToolTest, WrongUseChangesNothing) {
    // The two dwords lie just outside 0 to 4294967295, and the last byte of 2c,0 has one digit
    // instead of two.
    for (const std::string args : {"", "set K v dword -1", "set K v dword 4294967296", "set K v binary 2c,0",
                                   "set K v float 1", "get K", "frobnicate K v"})
        EXPECT_EQ(RunCommand(Tool(args + " 2>/dev/null")), 2) << args;
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(SettingsToolTest, DamagedStoreIsReportedAndKeptAside) {
    std::filesystem::create_directories(m_dir.File("config/registry"));
    WriteFileBytes(StorePath(), "not a store");
    std::string err;
    EXPECT_EQ(RunCommand(Tool("get K v 2>&1"), &err), 1);
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    // Writing still works after the failed read, and the damaged bytes must survive under the .bad
    // name.
    EXPECT_EQ(RunCommand(Tool("set K v string x")), 0);
    EXPECT_EQ(ReadFileBytes(StorePath() + ".bad"), "not a store");
}

}  // namespace
