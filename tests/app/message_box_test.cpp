// Message-box and modal-dialog seam, and the string table behind it: scripted
// answers, what was shown, texts from the bundle or as numbers, and the bundle
// itself covering every string the program shows.
#include "app_test_env.h"
#include "toolkit_test.h"
#include "message_box.h"
#include "string_table.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>  // before the generic box, which builds on it
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// Exercises the message seam from the string table up to real dialogs on a display. Tests write a
// strings.txt of their own, load it as the bundle, and put a MessageScript or DialogScript in
// scope so that calls are answered without a person. The last part runs without a message script:
// a timer presses Return in the real box while the call that showed it is still waiting. The
// loaded bundle is shared by the whole process, which is why the fixture loads a missing one on
// the way out.
class MessageTest : public ShellTest {
protected:
    // A bundle of the test's own beside a pretend program folder.
    std::string WriteBundle(const std::string& lines) {
        std::filesystem::create_directories(m_dir.File("prog/ORVELImageEditor_Sat"));
        WriteFileBytes(m_dir.File("prog/ORVELImageEditor_Sat/strings.txt"), lines);
        return m_dir.File("prog");
    }
    ~MessageTest() override { LoadResourceBundle(m_dir.File("none")); }  // later tests start without texts
};

TEST_F(MessageTest, FormattedTextsPutTheArgumentsInPlaceOfTheirNumbers) {
    // The text for 251 uses %2 before %1 and ends in a bare percent sign, so arguments must go by
    // number, not by position, and a percent sign without a number must survive.
    ASSERT_EQ(LoadResourceBundle(WriteBundle("250\tpage %1 of %2\n251\t%2, %1 and %3 at 100%\n")),
              StringTableResult::Loaded);
    EXPECT_EQ(FormatStringText(250, {"3", "7"}), "page 3 of 7");
    // A number without an argument stays as it is.
    EXPECT_EQ(FormatStringText(251, {"a", "b"}), "b, a and %3 at 100%");
    // The bundle has no 252, so the number itself is the text and the argument goes unused.
    EXPECT_EQ(FormatStringText(252, {"a"}), "252");
}

TEST_F(MessageTest, ScriptAnswersInOrderAndRecordsWhatWasShown) {
    ASSERT_EQ(LoadResourceBundle(WriteBundle("184\tEditor\n191\tPlease wait.\n135\tDelete the page?\n")),
              StringTableResult::Loaded);
    MessageScript script;
    // One answer is queued for four messages; the last three fall back on their default button.
    script.QueueAnswer(IDNO);
    EXPECT_EQ(ShowMessage(135, 184, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ShowMessage(191, 184, MB_ICONEXCLAMATION), IDOK);  // queue empty: the default answer
    SetApplicationTitle("App Title");
    // A caption id of 0 takes the application title, and so does the empty caption in the next
    // call.
    EXPECT_EQ(ShowMessage(191, 0, MB_OK), IDOK);
    EXPECT_EQ(ShowMessageText("made text", "", MB_ICONHAND), IDOK);
    ASSERT_EQ(script.Shown().size(), 4u);
    const ShownMessage& first = script.Shown()[0];
    EXPECT_EQ(first.textId, 135);
    EXPECT_EQ(first.captionId, 184);
    EXPECT_EQ(first.text, "Delete the page?");
    EXPECT_EQ(first.caption, "Editor");
    // MB_YESNO is 0x04 and MB_ICONQUESTION is 0x20, so the record holds the flags as they were
    // passed.
    EXPECT_EQ(first.flags, 0x24u);
    EXPECT_EQ(first.answer, IDNO);
    EXPECT_EQ(script.Shown()[1].text, "Please wait.");
    EXPECT_EQ(script.Shown()[2].caption, "App Title");
    EXPECT_EQ(script.Shown()[3].text, "made text");
    EXPECT_EQ(script.Shown()[3].caption, "App Title");
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(MessageTest, DefaultAnswerFollowsButtonsAndDefaultButton) {
    // The flags choose both the row of buttons and which of them is the default. MB_YESNO with
    // MB_DEFBUTTON2 gives Yes and No with No as the default.
    const struct {
        unsigned flags;
        std::vector<int> buttons;
        int answer;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_ICONHAND, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},  // 0x124
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK},  // no third button: the first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageButtons(c.flags), c.buttons) << c.flags;
        EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << c.flags;
        // Nothing is queued, so ShowMessage must agree with DefaultAnswer for the same flags.
        MessageScript script;
        EXPECT_EQ(ShowMessage(1, 2, c.flags), c.answer) << c.flags;
    }
}

TEST_F(MessageTest, InnermostScriptAnswers) {
    MessageScript outer;
    outer.QueueAnswer(IDYES);
    {
        // The inner script takes over until its block ends. The Yes queued in the outer one must
        // still be there afterwards, and the outer one must not have recorded the inner message.
        MessageScript inner;
        inner.QueueAnswer(IDCANCEL);
        EXPECT_EQ(ShowMessage(146, 184, MB_YESNOCANCEL), IDCANCEL);
        EXPECT_EQ(inner.Shown().size(), 1u);
    }
    EXPECT_EQ(ShowMessage(146, 184, MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(outer.Shown().size(), 1u);
}

TEST_F(MessageTest, WithoutTheBundleTextsShowAsTheirNumbers) {
    // A missing bundle is reported but does not stop messages from being shown: text and caption
    // fall back to their numbers.
    EXPECT_EQ(LoadResourceBundle(m_dir.File("no-program-here")), StringTableResult::Missing);
    MessageScript script;
    ShowMessage(196, 201, MB_ICONERROR);
    EXPECT_EQ(script.Shown()[0].text, "196");
    EXPECT_EQ(script.Shown()[0].caption, "201");
    EXPECT_EQ(LoadStringText(184), "184");
}

TEST_F(MessageTest, StringTableReadsEscapesAndRefusesMalformedLines) {
    CStringTable table;
    // The byte-order mark, the comment and the blank line hold no entry, so two texts remain. The
    // doubled backslashes are C++ escapes: the file itself contains \n, \t and \\, which the table
    // turns into a line break, a tab and one backslash.
    WriteBundle("\xEF\xBB\xBF# comment\r\n\r\n7\tline one\\nline two\\ttab \\\\ end\r\n65535\tlast\n");
    ASSERT_EQ(table.LoadFile(m_dir.File("prog/ORVELImageEditor_Sat/strings.txt")), StringTableResult::Loaded);
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(*table.Find(7), "line one\nline two\ttab \\ end");
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.Find(8), nullptr);

    // Each text has one fault, and line is where it stands, counted from 1. Numbers run from 1 to
    // 65535, so 0 and 65536 are refused, while 65535 was accepted above.
    const struct {
        const char* what;
        std::string text;
        int line;
    } cases[] = {
        {"no tab", "1\tok\n2 missing tab\n", 2},
        {"not a number", "x1\ttext\n", 1},
        {"zero", "0\ttext\n", 1},
        {"too large", "65536\ttext\n", 1},
        {"duplicate", "5\ta\n5\tb\n", 2},
        {"unknown escape", "5\ta\\qb\n", 1},
        {"dangling backslash", "5\ta\\\n", 1},
        {"invalid UTF-8", "5\t\xC3\x28\n", 1},
    };
    for (const auto& c : cases) {
        WriteBundle(c.text);
        // Starts at a value no line can have, so a load that leaves it unset shows up.
        int line = -1;
        EXPECT_EQ(table.LoadFile(m_dir.File("prog/ORVELImageEditor_Sat/strings.txt"), &line),
                  StringTableResult::Malformed)
            << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        // A refused file leaves the table empty: the good first line of "no tab" is not kept, nor
        // are the two texts loaded before the loop.
        EXPECT_EQ(table.Size(), 0u) << c.what;
    }
}

TEST_F(MessageTest, ProgramFolderIsTheFolderOfTheRunningProgram) {
    const std::string folder = ProgramFolder();
    // Both sides are made canonical so that symbolic links or a different spelling of the same
    // folder do not matter.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(std::string(ORVEL_BUILD_DIR) + "/tests"));
}

// Every string the program names, and which of them ask a question.
const int kStringIds[] = {134, 135, 136, 137, 139, 141, 142, 143, 144, 145, 146, 149, 154, 155, 156, 157, 158,
                          159, 160, 164, 166, 167, 168, 169, 170, 171, 172, 173, 174, 176, 177, 178, 179, 181,
                          183, 184, 187, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 201, 202, 203,
                          204, 205, 206, 207, 208, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222};
// These ids also stand in kStringIds. A question without a text would come back as its number and
// so end in a digit, not in a question mark.
const int kQuestionIds[] = {135, 136, 146, 154, 155, 160, 170, 187, 198, 206, 222};

TEST_F(MessageTest, BundleBesideTheProgramHasATextForEveryString) {
    ASSERT_EQ(LoadResourceBundle(ORVEL_BUILD_DIR), StringTableResult::Loaded);
    for (int id : kStringIds) {
        const std::string text = LoadStringText(id);
        // LoadStringText gives the number back when there is no text, so equality here means the
        // entry is missing.
        EXPECT_NE(text, std::to_string(id)) << "string " << id << " has no text";
        EXPECT_FALSE(text.empty()) << id;
    }
    for (int id : kQuestionIds) {
        const std::string text = LoadStringText(id);
        EXPECT_EQ(text.back(), '?') << "string " << id << " asks without a question: " << text;
    }
}

// A dialog with one text that its OK refuses while the text is empty,
// telling the user through the message seam.
class NameDialog : public wxDialog {
public:
    NameDialog() : wxDialog(nullptr, wxID_ANY, "Name") {
        // The dialog is the parent of its controls and destroys them with itself, so m_edit needs
        // no delete.
        m_edit = new wxTextCtrl(this, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_edit);
        sizer->Add(new wxButton(this, wxID_OK));
        sizer->Add(new wxButton(this, wxID_CANCEL));
        SetSizerAndFit(sizer);
        // OK goes to OnOk in place of wxDialog's own closing, which is what allows a refusal.
        // Cancel is left to the standard handling.
        Bind(wxEVT_BUTTON, &NameDialog::OnOk, this, wxID_OK);
    }
    wxTextCtrl* Edit() { return m_edit; }
    std::string m_name;

private:
    void OnOk(wxCommandEvent&) {
        if (m_edit->GetValue().empty()) {
            ShowMessage(204, 0, MB_ICONHAND);
            // Returning without EndModal and without Skip keeps the dialog open, so the next
            // scripted step meets the same dialog.
            return;
        }
        // Set on acceptance alone, so a dialog that was refused and then cancelled leaves the name
        // empty.
        m_name = m_edit->GetValue().utf8_string();
        EndModal(wxID_OK);
    }
    wxTextCtrl* m_edit;
};

// Hands the click straight to the dialog's event handler. OnOk has finished when this returns, and
// neither the mouse nor the keyboard focus plays a part.
void Press(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(click);
}

TEST_F(MessageTest, DialogScriptDrivesARealModalDialog) {
    if (!ToolkitAvailable()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // When the steps run out with the dialog still open, the result is IDCANCEL. In the second
    // case the empty text brings one message and "scan" then closes the dialog, which makes two
    // steps, one message and one dialog.
    const struct {
        const char* what;
        std::vector<std::string> typed;  // one step per entry: type it, press OK
        int result;
        std::string name;
        size_t messages;
    } cases[] = {
        {"typed and accepted", {"report"}, IDOK, "report", 0},
        {"refused, then accepted", {"", "scan"}, IDOK, "scan", 1},
        {"refused, then left open", {""}, IDCANCEL, "", 1},
        {"no steps", {}, IDCANCEL, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers the refusal message from OnOk; without it a real box would open and wait.
        MessageScript messages;
        DialogScript script;
        for (const std::string& text : c.typed) {
            script.QueueStep([text](wxDialog& d) {
                static_cast<NameDialog&>(d).Edit()->SetValue(wxString::FromUTF8(text));
                Press(d, wxID_OK);
            });
        }
        NameDialog dialog;
        // The dialog ends with wxID_OK, yet the result expected here is IDOK: the seam reports the
        // same codes for dialogs as for message boxes.
        EXPECT_EQ(RunModalDialog(dialog), c.result);
        EXPECT_EQ(dialog.m_name, c.name);
        EXPECT_EQ(messages.Shown().size(), c.messages);
        // One record for each dialog run, however many steps it took.
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Name");
        EXPECT_EQ(script.Shown()[0].result, c.result);
    }
}

// What a real box showed while it was open, and how it was answered.
struct SeenBox {
    bool opened = false;
    bool iconShown = false;
    wxImage icon;
};

wxGenericMessageDialog* OpenBox() {
    // Hidden dialogs are passed over, so null means that no box is on the screen yet or that it
    // has already gone.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = wxDynamicCast(window, wxGenericMessageDialog); box && box->IsShownOnScreen()) return box;
    return nullptr;
}

// Shows a real box (no script) and answers it with the Return key, as a
// person would; a box that does not go within seconds is closed and fails.
// Other tests' windows share the screen and may hold the focus when the key
// goes: the box is raised and the key pressed again until it closes.
int ShowAndPressReturn(unsigned flags, SeenBox& seen) {
    wxTimer poll;
    int ticks = 0;
    // ShowMessageText does not return until the box is answered, so the key has to come from a
    // timer that fires inside the box's own event loop.
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxGenericMessageDialog* box = OpenBox();
        // True at ticks 1, 11, 21 and so on. With 20 ms between ticks the key is pressed about
        // every 200 ms until the box closes.
        if (box && ticks % 10 == 1) {
            seen.opened = true;
            for (wxWindow* child : box->GetChildren())
                if (auto* picture = wxDynamicCast(child, wxStaticBitmap); picture && picture->IsShownOnScreen()) {
                    seen.iconShown = true;
                    // Taken as an image while the box is open, because the picture control goes
                    // away with it.
                    seen.icon = picture->GetBitmap().ConvertToImage();
                }
            box->Raise();
            box->SetFocus();
            wxUIActionSimulator().Char(WXK_RETURN);
        }
        // 250 ticks of 20 ms are five seconds; after that the box is dismissed so that the run
        // cannot hang.
        if (ticks > 250) DismissOpenMessage();
    });
    poll.Start(20);
    const int answer = ShowMessageText("The page could not be read.", "Editor", flags);
    poll.Stop();
    return answer;
}

// Compares sizes before bytes, so the read of b stays within its data. An image holds three colour
// bytes per pixel; transparency is not compared. The cast comes first so that the product is
// computed as size_t.
bool SameImage(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3, b.GetData());
}

TEST_F(MessageTest, RealBoxesCarryTheIconOfTheirKindAndAnswerTheDefaultButton) {
    if (!ToolkitAvailable()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const struct {
        const char* what;
        unsigned flags;
        wxArtID icon;  // empty: the box has none
        int answer;    // Return presses the default button
    } cases[] = {
        {"error", MB_OK | MB_ICONHAND, wxART_ERROR, IDOK},
        {"warning", MB_OK | MB_ICONEXCLAMATION, wxART_WARNING, IDOK},
        {"question", MB_YESNO | MB_ICONQUESTION, wxART_QUESTION, IDYES},
        {"question, No by default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, wxART_QUESTION, IDNO},
        {"information", MB_OK | MB_ICONINFORMATION, wxART_INFORMATION, IDOK},
        {"no icon asked, Cancel by default", MB_YESNOCANCEL | MB_DEFBUTTON3, wxArtID(), IDCANCEL},
    };
    std::vector<wxImage> icons;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SeenBox seen;
        EXPECT_EQ(ShowAndPressReturn(c.flags, seen), c.answer);
        ASSERT_TRUE(seen.opened);
        // The box must be gone before the next case, or OpenBox could find the old one.
        EXPECT_FALSE(IsMessageOpen());
        if (c.icon.empty()) {
            EXPECT_FALSE(seen.iconShown);
            continue;
        }
        ASSERT_TRUE(seen.iconShown);
        EXPECT_TRUE(SameImage(seen.icon, wxArtProvider::GetBitmap(c.icon, wxART_MESSAGE_BOX).ConvertToImage()));
        // Cases with an icon are added in table order: error, warning, question, question again,
        // information.
        icons.push_back(seen.icon);
    }
    // The four kinds look different: error, warning, question, information.
    ASSERT_EQ(icons.size(), 5u);
    // Index 3 is the second question box, which has the same icon as index 2, so it is left out.
    // The remaining four make six pairs.
    for (size_t a : {0u, 1u, 2u, 4u})
        for (size_t b : {0u, 1u, 2u, 4u})
            if (a < b) {
                EXPECT_FALSE(SameImage(icons[a], icons[b])) << a << " " << b;
            }
}

}  // namespace
