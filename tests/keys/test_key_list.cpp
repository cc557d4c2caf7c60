// The README's table of keys against the menus of the running editor: every
// key it promises is the shortcut of the menu command it names, and every
// shortcut the menus have is in the table.
#include "key_session.h"
#include "main_frame.h"

#include <wx/menu.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ListedKey {
    std::string key;           // as written, "Ctrl+Shift+PgDn"
    std::vector<std::string> path;  // menu labels, "Page", "Move Page Down"
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the table under "## Keys" (after its heading and rule rows).
std::vector<ListedKey> ReadListedKeys(const std::string& readme) {
    std::ifstream in(readme);
    std::vector<ListedKey> keys;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Keys";
            continue;
        }
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        const size_t middle = line.find(" | ");
        if (middle == std::string::npos) continue;
        ListedKey listed{Trim(line.substr(2, middle - 2)), {}};
        std::string command = line.substr(middle + 3);
        command = Trim(command.substr(0, command.rfind('|')));
        if (listed.key == "Key" || listed.key.rfind("---", 0) == 0) continue;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t next = command.find(" > ", at);
            listed.path.push_back(command.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next == std::string::npos ? next : next + 3;
        }
        keys.push_back(listed);
    }
    return keys;
}

// The item at path in the menu bar (labels without mnemonics and shortcuts).
const wxMenuItem* FindByPath(const wxMenuBar& bar, const std::vector<std::string>& path) {
    if (path.size() < 2) return nullptr;
    const wxMenu* menu = nullptr;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        if (bar.GetMenuLabelText(i).utf8_string() == path[0]) menu = bar.GetMenu(i);
    for (size_t depth = 1; menu && depth < path.size(); ++depth) {
        const wxMenu* next = nullptr;
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator() || item->GetItemLabelText().utf8_string() != path[depth]) continue;
            if (depth + 1 == path.size()) return item;
            next = item->GetSubMenu();
        }
        menu = next;
    }
    return nullptr;
}

std::string Joined(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& part : path) text += (text.empty() ? "" : " > ") + part;
    return text;
}

}  // namespace

TEST_F(KeySession, EveryKeyTheReadmeListsIsTheShortcutOfTheCommandItNames) {
    Open(3);
    const std::vector<ListedKey> listed = ReadListedKeys(std::string(ORVEL_SOURCE_DIR) + "/README.md");
    ASSERT_GE(listed.size(), 20u) << "the README's table of keys was not found";
    const wxMenuBar* bar = s.Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);

    std::vector<int> listedCommands;
    for (const ListedKey& entry : listed) {
        SCOPED_TRACE(entry.key + " for " + Joined(entry.path));
        wxAcceleratorEntry promised;
        ASSERT_TRUE(promised.FromString(wxString::FromUTF8(entry.key))) << "not a key";
        const wxMenuItem* item = FindByPath(*bar, entry.path);
        ASSERT_NE(item, nullptr) << "no such menu command";
        const std::unique_ptr<wxAcceleratorEntry> given(item->GetAccel());
        ASSERT_TRUE(given) << "the command has no shortcut";
        EXPECT_EQ(given->GetKeyCode(), promised.GetKeyCode());
        EXPECT_EQ(given->GetFlags(), promised.GetFlags());
        listedCommands.push_back(item->GetId());
    }
    // And the other way round: no shortcut goes unlisted.
    for (const wxAcceleratorEntry& shortcut : s.Frame()->GetShortcuts())
        EXPECT_NE(std::find(listedCommands.begin(), listedCommands.end(), shortcut.GetCommand()), listedCommands.end())
            << "not in the README: " << shortcut.ToString().utf8_string();
}
