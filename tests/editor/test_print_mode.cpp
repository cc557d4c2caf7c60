// Print mode of the real program: every page printed on the queue and with the
// copy count of the printer-settings file, copies whole unless the settings say
// otherwise, no window ever mapped, exit code 0; a print that cannot happen
// ends with 2 and says why on standard error.
#include "cups_test_server.h"
#include "editor_session.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "orvel_app.h"
#include "printer_settings.h"
#include "registry_store.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string PageCountOf(const std::string& pdf) {
    std::string info;
    RunCommand("pdfinfo '" + pdf + "' 2>/dev/null", &info);
    const size_t at = info.find("Pages:");
    if (at == std::string::npos) return "";
    const size_t start = info.find_first_not_of(' ', at + 6);
    return info.substr(start, info.find('\n', start) - start);
}

// The suite's installation: the temporary folder in the settings store of config.
void RecordTempFolder(const TestDir& config, const TestDir& temp) {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    RegistryStore store("HKEY_CURRENT_USER");
    store.WriteValue(USER_SETTINGS_KEY, TEMP_PATH_VALUE, RegValue::String(temp.path()));
}

// A printer-settings file at path naming queue, on A4; path returned.
std::string WritePrinterSettings(const std::string& path, const std::string& queue) {
    CDevModeFields fields;
    fields.deviceName = queue;
    fields.paperSize = DMPAPER_A4;
    const auto file = BuildPrinterSettingsFile(BuildDevModeBlock(fields), BuildDevNamesBlock("", queue, ""));
    WriteFileBytes(path, std::string(file.begin(), file.end()));
    return path;
}

}  // namespace

TEST(PrintMode, PrintsEveryPageWithTheSettingsFileAndEnds) {
    CupsTestServer cups({{"office", true}, {"other", false}});
    ASSERT_TRUE(cups.Running()) << cups.Error();
    TestDir config, temp, docs;
    RecordTempFolder(config, temp);
    const std::string doc = docs.File("three.tif");
    for (uint32_t i = 1; i <= 3; ++i)
        ASSERT_EQ(KitSavePage(doc, *MakePatternPage(400, 300, i == 2 ? 1 : 24, 200, i), KIT_FMT_TIFF, 0, 2,
                              KIT_SAVE_APPEND), KIT_SUCCESS);
    // Printer settings naming the second queue; the copy count comes from the command line.
    const std::string settings = WritePrinterSettings(docs.File("printer.bin"), "other");

    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config.path(), "CUPS_SERVER=" + cups.SocketPath()};
    EXPECT_EQ(RunProgram({doc, "0", "42", "0", "P", settings, "2"}, env, 120), EXIT_CODE_DONE);
    EXPECT_EQ(PageCountOf(cups.OutputPath("other")), "6");  // three pages, two copies
    EXPECT_EQ(PageCountOf(cups.OutputPath("office")), "");

    // Without usable settings the default queue prints one copy.
    EXPECT_EQ(RunProgram({doc, "0", "42", "0", "p", settings, ""}, env, 120), EXIT_CODE_DONE);
    EXPECT_EQ(PageCountOf(cups.OutputPath("office")), "3");

    // A queue that does not exist: nothing printed, and the exit code says so.
    WritePrinterSettings(settings, "nowhere");
    EXPECT_EQ(RunProgram({doc, "0", "42", "0", "p", settings, "1"}, env, 120), EXIT_CODE_PRINT_FAILED);
    // The working copy of each run was removed with its view.
    EXPECT_TRUE(temp.List().empty());
}

TEST(PrintMode, NeverMapsAWindowAndAFailedPrintSaysWhyAndEndsWithTwo) {
    CupsTestServer cups({{"office", true}});
    ASSERT_TRUE(cups.Running()) << cups.Error();
    // A screen of its own: every window mapped on it is the editor's.
    PrivateXServer x(false);
    ASSERT_TRUE(x.Running()) << x.Error();
    TestDir config, temp, docs;
    RecordTempFolder(config, temp);
    const std::string doc = docs.File("three.tif");
    for (uint32_t i = 1; i <= 3; ++i)
        ASSERT_EQ(KitSavePage(doc, *MakePatternPage(200 + 100 * int(i), 100, 24, 100, i), KIT_FMT_TIFF, 0, 2,
                              KIT_SAVE_APPEND), KIT_SUCCESS);
    const std::vector<std::string> env = {"DISPLAY=" + x.Display(), "GDK_BACKEND=x11",
                                          "XDG_CONFIG_HOME=" + config.path(), "CUPS_SERVER=" + cups.SocketPath()};
    struct Case { const char* queue; int exitCode; std::string says; };
    const Case cases[] = {
        {"office", EXIT_CODE_DONE, ""},
        {"nowhere", EXIT_CODE_PRINT_FAILED, "ORVELImageEditor: error: printing " + doc + " failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        XScreen screen(x.Display());
        screen.WatchMaps();
        ProgramRun run({ORVEL_PROGRAM, doc, "0", "42", "0", "p", WritePrinterSettings(docs.File("printer.bin"), c.queue), "2"}, env, docs.File("output"));
        EXPECT_EQ(run.Wait(120000), c.exitCode);
        EXPECT_EQ(screen.MappedWindows(), std::vector<unsigned long>{});
        const std::string output = ReadFileBytes(docs.File("output"));
        if (c.says.empty()) {
            EXPECT_EQ(output.find("error"), std::string::npos) << output;
            continue;
        }
        // One line, with the print system's reason after the colon.
        ASSERT_EQ(output.rfind(c.says, 0), 0u) << output;
        EXPECT_GT(output.find('\n'), c.says.size()) << output;
        EXPECT_EQ(output.find("error:", c.says.size()), std::string::npos) << output;
    }
}
