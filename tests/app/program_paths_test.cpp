// The program's folders: each part beside the program (the build tree) or in
// its installed folder relative to the program (any prefix).
#include "program_paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramPaths, EachPartLiesBesideTheProgramOrInItsInstalledFolder) {
    TestDir root;
    std::filesystem::create_directories(root.File("tree/" + std::string(RESOURCE_BUNDLE_FOLDER)));
    WriteFileBytes(root.File("tree/") + MF_PDF_PLUGIN_FILE, "");
    std::filesystem::create_directories(root.File("prefix/bin"));
    struct Case { std::string program, relative, marker, folder; };
    const Case cases[] = {
        {root.File("tree"), "../share/pkg", RESOURCE_BUNDLE_FOLDER, root.File("tree")},
        {root.File("tree"), "../lib/pkg", MF_PDF_PLUGIN_FILE, root.File("tree")},
        {root.File("prefix/bin"), "../share/pkg", RESOURCE_BUNDLE_FOLDER, root.File("prefix/share/pkg")},
        {root.File("prefix/bin"), "../lib/x86_64-linux-gnu/pkg/", MF_PDF_PLUGIN_FILE,
         root.File("prefix/lib/x86_64-linux-gnu/pkg")},
        {"", "../share/pkg", RESOURCE_BUNDLE_FOLDER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.relative);
        EXPECT_EQ(PartFolder(c.program, c.relative, c.marker), c.folder);
    }
    // The installed folders the build chose: relative to bin/, named after the package.
    EXPECT_EQ(std::filesystem::path(InstalledDataRelative()).filename(), "orvel-image-editor");
    EXPECT_EQ(std::string(InstalledLibraryRelative()).rfind("../", 0), 0u);
}
