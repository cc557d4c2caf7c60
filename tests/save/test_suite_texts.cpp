// The texts handed to the suite: the document's base name with and without
// the '$' cut, the hand-over text, and the closing notification's layout.
#include "suite_texts.h"

#include <gtest/gtest.h>

TEST(SuiteTexts, BaseNameIsTheFileNameCutAtTheFirstDotAndForSaveAsAtTheFirstDollar) {
    const struct {
        const char* path;
        bool dollarCut;
        const char* base;
    } cases[] = {
        {"/Docs/scan$001.tif", true, "scan"},
        {"/Docs/scan$001.tif", false, "scan$001"},
        {"/Docs/scan.tif", true, "scan"},
        {"/Docs/archive.2024.tif", true, "archive"},
        {"/Docs/a.b$c.tif", true, "a"},          // the dot comes first
        {"/Docs/report$7", true, "report"},      // no dot at all
        {"/Docs/noext", false, "noext"},
        {"/Do.cs/sc$an/page.tif", true, "page"},  // marks in folders do not count
        {"scan$2.tif", true, "scan"},              // no folder
        {"/Docs/.hidden.tif", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DocumentBaseName(c.path, c.dollarCut), c.base) << c.path;
}

TEST(SuiteTexts, HandOverTextJoinsPathAndNameWithAQuestionMark) {
    EXPECT_EQ(HandOverText("/tmp/1ORVELIE0", "scan"), "/tmp/1ORVELIE0?scan");
}

TEST(SuiteTexts, ClosingNotificationListsNumberFolderAndPaths) {
    const struct {
        int docNumber;
        const char* commandLinePath;
        std::vector<std::string> paths;
        const char* text;
    } cases[] = {
        {1234, "/In/a.tif", {"/Docs/scan.tif"}, "1234?/Docs/scan.tif?"},
        {-1, "/In/a.tif", {"/Docs/scan.tif"}, "-1?/In?/Docs/scan.tif?"},
        {-1, "a.tif", {"/Docs/scan.tif"}, "-1?" "?/Docs/scan.tif?"},   // no folder: an empty part
        {-1, "/a.tif", {"/b.tif"}, "-1?" "?/b.tif?"},                  // the root's folder is empty too
        {7, "/In/a.tif", {"/x.tif", "/y.pdf"}, "7?/x.tif?/y.pdf?"},
        {0, "/In/a.tif", {}, "0?"},
        {-2, "/In/a.tif", {"/x.tif"}, "-2?/x.tif?"},                 // only -1 adds the folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClosingNotificationText(c.docNumber, c.commandLinePath, c.paths), c.text) << c.text;
}
