// Help book: the project, contents and context map give every topic a page
// that exists, and the viewer opens each topic from the built book.
#include "frame_test_env.h"

#include "help.h"
#include "orvel_app.h"
#include "string_table.h"

#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

// Checks the help sources against each other and against the viewer. Small line and regex parsers
// turn the project file and the contents file into topic-to-page maps, which the first test
// compares with one another and with the list of files. The viewer test then takes the project's
// map as the expected answer and pumps events until the opened page matches it. The last test
// covers requests that must be refused.
const std::string kHelpSource = std::string(ORVEL_SOURCE_DIR) + "/resources/help";

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The project file's sections, line by line.
std::map<std::string, std::vector<std::string>> ProjectSections() {
    std::map<std::string, std::vector<std::string>> sections;
    std::ifstream in(kHelpSource + "/orvel_help.hhp");
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Takes the text between the brackets: for "[MAP]" the closing bracket is at 4, so
            // substr(1, 3) gives "MAP".
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        sections[current].push_back(line);
    }
    return sections;
}

// Topic -> page through [MAP] (#define NAME id) and [ALIAS] (NAME=page).
std::map<int, std::string> ContextMap() {
    auto sections = ProjectSections();
    std::map<std::string, int> ids;
    for (const std::string& line : sections["MAP"]) {
        std::smatch m;
        // The whole line must match, with single spaces: "#define TONE 12" stores 12 under TONE,
        // and a line with anything after the number is skipped.
        if (std::regex_match(line, m, std::regex(R"(#define (\w+) (\d+))"))) ids[m[1]] = std::stoi(m[2]);
    }
    std::map<int, std::string> pages;
    for (const std::string& line : sections["ALIAS"]) {
        const size_t eq = line.find('=');
        // The count check comes before ids[...], which would otherwise insert an unknown name with
        // id 0 and map its page to topic 0.
        if (eq != std::string::npos && ids.count(line.substr(0, eq))) pages[ids[line.substr(0, eq)]] = line.substr(eq + 1);
    }
    return pages;
}

// Topic -> page as the contents file gives them (the ids the viewer uses).
std::map<int, std::string> ContentsIds() {
    const std::string text = ReadText(kHelpSource + "/contents.hhc");
    std::map<int, std::string> pages;
    // Local must be followed directly by ID, with nothing but whitespace between them, so contents
    // entries without an ID are left out.
    const std::regex entry(R"re(<param name="Local" value="([^"]+)">\s*<param name="ID" value="(\d+)">)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        pages[std::stoi((*it)[2].str())] = (*it)[1].str();
    return pages;
}

const std::vector<int> kTopics = {HELP_TOPIC_DESKEW_ANGLE, HELP_TOPIC_TONE, HELP_TOPIC_ERASER_SETTINGS,
                                  HELP_TOPIC_TRIM, HELP_TOPIC_SCENE, HELP_TOPIC_RESOLUTION, HELP_TOPIC_SHARPNESS};

// Returns an empty string while there is no controller or help window, so a wait can poll it
// before the viewer is up.
std::string OpenedPage() {
    wxHtmlHelpController* controller = CurrentHelpController();
    if (!controller || !controller->GetHelpWindow()) return {};
    return controller->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().utf8_string();
}

// Compares just the tail, because the viewer's location can carry the book's path in front of the
// page name. The size test comes first, since the subtraction would wrap for a shorter text.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(HelpBook, EveryTopicHasAPageInTheProject) {
    auto sections = ProjectSections();
    const std::set<std::string> files(sections["FILES"].begin(), sections["FILES"].end());
    const auto map = ContextMap();
    const auto contents = ContentsIds();
    for (int topic : kTopics) {
        // Stops the test here, as map.at() below would throw for a topic that is not mapped.
        ASSERT_TRUE(map.count(topic)) << topic;
        EXPECT_TRUE(files.count(map.at(topic))) << topic;
        EXPECT_EQ(contents.count(topic) ? contents.at(topic) : "", map.at(topic)) << topic;
    }
    // Each topic was found above, so equal sizes mean the project maps no topic that kTopics
    // lacks.
    EXPECT_EQ(map.size(), kTopics.size());
    std::string defaultTopic;
    // rfind at position 0 tests the start of the line. The prefix is 14 characters long, so
    // "Default topic=index.html" gives "index.html".
    for (const std::string& line : sections["OPTIONS"])
        if (line.rfind("Default topic=", 0) == 0) defaultTopic = line.substr(14);
    EXPECT_TRUE(files.count(defaultTopic));
    // Every listed page exists and has a title.
    for (const std::string& file : files) {
        // ReadText gives an empty string for a file it cannot open, so the title check also fails
        // for a missing page.
        const std::string page = ReadText(kHelpSource + "/" + file);
        EXPECT_NE(page.find("<title>"), std::string::npos) << file;
    }
}

TEST(HelpBook, IsBuiltBesideTheProgramUnderString190) {
    EXPECT_EQ(LoadStringText(190), "ORVELImageEditor.htb");
    EXPECT_TRUE(std::filesystem::is_regular_file(HelpBookPath(wxGetApp().GetDataFolder())));
}

TEST(HelpBook, OpensEveryTopicAndTheDefaultPage) {
    const auto map = ContextMap();
    for (int topic : kTopics) {
        ASSERT_EQ(ShowHelpTopic(topic), 1) << topic;
        EXPECT_TRUE(PumpUntil([&] { return EndsWith(OpenedPage(), map.at(topic)); })) << topic << " " << OpenedPage();
    }
    ASSERT_EQ(ShowHelpTopic(HELP_TOPIC_CONTENTS), 1);
    EXPECT_TRUE(PumpUntil([] { return EndsWith(OpenedPage(), "index.html"); })) << OpenedPage();
    ASSERT_NE(CurrentHelpController()->GetFrame(), nullptr);
    EXPECT_TRUE(CurrentHelpController()->GetFrame()->IsShown());
}

// Three ways to fail, each answered with 0 instead of 1: a topic number without a page, a book
// path that does not exist, and a book file that exists but is no archive.
TEST(HelpBook, UnknownTopicsAndMissingBooksShowNothing) {
    EXPECT_EQ(ShowHelpTopic(999), 0);
    EXPECT_EQ(ShowHelpTopicInBook("/nonexistent/book.htb", 0), 0);
    TestDir dir;
    const std::string broken = dir.File("broken.htb");
    WriteFileBytes(broken, "not a zip archive");
    EXPECT_EQ(ShowHelpTopicInBook(broken, HELP_TOPIC_TONE), 0);
}
