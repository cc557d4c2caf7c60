// Every adjustment dialog as the commands open it: laid out by its sizers
// without clipped or overlapping controls and within the screen, at the
// default font and at a large one; and its help topic on its Help button and
// on F1. With ORVEL_DIALOG_SCREENSHOTS set to a folder, each dialog is also
// kept there as a screenshot of the screen.
#include "command_ids.h"
#include "dialog_test_support.h"
#include "help.h"
#include "test_support.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/statbox.h>
#include <wx/timer.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct DialogCase {
    int command;
    int topic;
    const char* page;
};

const DialogCase kDialogs[] = {
    {ID_IMAGE_DESKEW_ANGLE, HELP_TOPIC_DESKEW_ANGLE, "deskew_angle.html"},
    {ID_IMAGE_TONE, HELP_TOPIC_TONE, "tone.html"},
    {ID_PHOTO_SCENE_ENHANCE, HELP_TOPIC_SCENE, "scene.html"},
    {ID_IMAGE_RESOLUTION, HELP_TOPIC_RESOLUTION, "resolution.html"},
    {ID_IMAGE_SHARPNESS, HELP_TOPIC_SHARPNESS, "sharpness.html"},
    {ID_IMAGE_TRIM, HELP_TOPIC_TRIM, "trim.html"},
};

// The shown windows of dialog that are controls, not containers.
void Controls(wxWindow* window, std::vector<wxWindow*>& out) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown()) continue;
        if (child->GetChildren().empty()) out.push_back(child);
        else Controls(child, out);
    }
}

wxRect RectInDialog(wxWindow* window, wxDialog& dialog) {
    return wxRect(dialog.ScreenToClient(window->GetScreenPosition()), window->GetSize());
}

void CheckLayout(wxDialog& dialog) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(dialog.GetScreenRect())) << "the dialog leaves the screen";
    const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
    std::vector<wxWindow*> controls;
    Controls(&dialog, controls);
    ASSERT_GT(controls.size(), 3u);
    for (size_t i = 0; i < controls.size(); ++i) {
        wxWindow* control = controls[i];
        const wxRect rect = RectInDialog(control, dialog);
        SCOPED_TRACE(control->GetLabel().utf8_string() + " " + std::to_string(control->GetId()));
        EXPECT_TRUE(client.Contains(rect)) << "outside the dialog";
        // Texts and buttons get at least the room their text needs.
        if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxButton*>(control)) {
            EXPECT_GE(rect.width, control->GetBestSize().x);
            EXPECT_GE(rect.height, control->GetBestSize().y);
        }
        if (dynamic_cast<wxStaticBox*>(control)) continue;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (dynamic_cast<wxStaticBox*>(controls[j])) continue;
            EXPECT_FALSE(rect.Intersects(RectInDialog(controls[j], dialog)))
                << "overlaps " << controls[j]->GetLabel().utf8_string() << " " << controls[j]->GetId();
        }
    }
}

std::string OpenedHelpPage() {
    wxHtmlHelpController* controller = CurrentHelpController();
    if (!controller || !controller->GetHelpWindow()) return {};
    return controller->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().utf8_string();
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct LayoutFixture : DialogFixture {
    // Opens every dialog on a colour A4 page, checks its layout and keeps its picture.
    void CheckEveryDialog(const std::string& font) {
        Open(*MakePatternPage(2480, 3508, 24, 300));
        const char* shots = std::getenv("ORVEL_DIALOG_SCREENSHOTS");
        for (const DialogCase& c : kDialogs) {
            SCOPED_TRACE(c.page);
            script.QueueStep([&](wxDialog& d) {
                Shown(d);
                CheckLayout(d);
                if (shots && *shots) {
                    d.Update();   // painted now, before the screen is read
                    const std::string file = std::string(shots) + "/" + font + "-" + std::to_string(c.command) + ".png";
                    EXPECT_EQ(RunCommand("import -window root '" + file + "'"), 0);
                }
            });
            Run(c.command);
            EXPECT_EQ(script.Shown().back().result, IDCANCEL);
        }
        EXPECT_TRUE(messages.Shown().empty());
    }
};

}  // namespace

TEST_F(LayoutFixture, EveryDialogLaysOutAtTheDefaultFont) { CheckEveryDialog("default"); }

TEST_F(LayoutFixture, EveryDialogLaysOutAtALargeFont) {
    // The toolkit's own font setting, read when it starts.
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/gtk-3.0";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/settings.ini") << "[Settings]\ngtk-font-name=DejaVu Sans 17\n";
    CheckEveryDialog("large");
}

// The help viewer over a modal dialog runs its own modal loop until it is
// closed: a timer looks for the page there (bounded) and closes the viewer.
struct HelpFixture : DialogFixture {
    // Gives whether trigger opened the viewer on page.
    bool OpensHelpPage(const std::function<void()>& trigger, const std::string& page) {
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxHtmlHelpController* controller = CurrentHelpController();
            if (controller && controller->GetFrame() && controller->GetFrame()->IsShown() &&
                EndsWith(OpenedHelpPage(), page)) {
                seen = true;
                controller->Quit();
            }
            if (seen || std::chrono::steady_clock::now() > deadline) poll.Stop();
        });
        poll.Start(20);
        trigger();
        Until([&] { return seen || !poll.IsRunning(); }, 15000);
        poll.Stop();
        return seen;
    }
};

TEST_F(HelpFixture, EveryDialogOpensItsHelpTopicOnF1AndOnItsHelpButton) {
    Open(*MakePatternPage(600, 800, 24, 300));
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.page);
        script.QueueStep([&](wxDialog& d) {
            Shown(d);
            EXPECT_TRUE(OpensHelpPage([&] {
                Hover(d.FindWindow(wxID_CANCEL));
                sim.Char(WXK_F1);
            }, c.page));
            EXPECT_TRUE(OpensHelpPage([&] { Click(d.FindWindow(wxID_HELP)); }, c.page));
        });
        Run(c.command);
    }
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(Steps(), 0u);
}
