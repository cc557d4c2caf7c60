// Modal seam: every message box and modal dialog of the program goes through
// here. For a person it shows a real wxWidgets dialog; a test installs a
// MessageScript or DialogScript, queues the answers and reads back what was
// shown. Flag and answer values are the Win32 ones the program's tables use.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxDialog;

// Buttons (low nibble).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
// Icons: stop for failures, question, exclamation for refusals, information.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button (else the first).
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows string textId with string captionId as the caption (0: the
// application's title) and returns the answer (IDOK, IDCANCEL, IDYES, IDNO).
int ShowMessage(int textId, int captionId, unsigned flags);
// The same with %1, %2, ... in the text replaced by args in their order (a
// range, or a reason another system gave, in its own words).
int ShowMessageWith(int textId, int captionId, unsigned flags, const std::vector<std::string>& args);
// The same with texts that are already made; an empty caption is the application's title.
int ShowMessageText(const std::string& text, const std::string& caption, unsigned flags);

// The desktop's save dialog, asking for a file to write to: proposed in folder
// under name, with the files matching wildcard ("TIFF|*.tif;*.tiff") shown,
// title being a string id. False when cancelled; chosen is then untouched.
bool AskSaveFileName(int titleId, const std::string& folder, const std::string& name, const std::string& wildcard,
                     std::string& chosen);

// While set, a message is not shown: it goes to the log and takes the answer
// Enter would give. The editor sets it when it closes on a signal, with nobody
// there to answer.
void SetMessagesUnattended(bool unattended);
// Ends the message box shown now, if any, with the answer Cancel (IDCANCEL).
void DismissOpenMessage();
// Whether a message box is on screen now.
bool IsMessageOpen();

// The application's title, the caption of messages that name none.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The answers a box with these flags offers, in button order, and the one
// that Enter would choose.
std::vector<int> MessageButtons(unsigned flags);
int DefaultAnswer(unsigned flags);

struct ShownMessage {
    int textId = 0;     // 0 when shown by ShowMessageText
    int captionId = 0;  // 0 for the application's title or a text caption
    std::string text;
    std::string caption;
    unsigned flags = 0;
    int answer = 0;
};

// While one exists, message boxes are not shown: each takes the next queued
// answer (or, with none left, its default answer) and is recorded.
// UI thread only; scripts nest, the innermost one answers.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<ShownMessage>& Shown() const { return m_shown; }
    // Answers queued and not yet taken.
    size_t Pending() const { return m_answers.size() - m_next; }

    int Answer(ShownMessage message);

private:
    std::vector<int> m_answers;
    size_t m_next = 0;
    std::vector<ShownMessage> m_shown;
    MessageScript* m_previous;
};

// Runs the dialog modally and returns IDOK, IDCANCEL, IDYES, IDNO or the
// dialog's own end code.
int RunModalDialog(wxDialog& dialog);

struct ShownDialog {
    std::string title;
    int result = 0;
};

// Answers of the save dialog for a test: each queued path is chosen in turn
// (an empty one cancels; without any left the dialog is cancelled), and what
// was proposed is recorded.
struct AskedFileName {
    int titleId;
    std::string folder, name;
};
class FileNameScript {
public:
    FileNameScript();
    ~FileNameScript();
    FileNameScript(const FileNameScript&) = delete;
    FileNameScript& operator=(const FileNameScript&) = delete;
    void QueueAnswer(std::string path) { m_answers.push_back(std::move(path)); }
    const std::vector<AskedFileName>& Asked() const { return m_asked; }
    // The next answer; false for a cancel.
    bool Answer(AskedFileName asked, std::string& chosen);

private:
    FileNameScript* m_previous;
    std::vector<std::string> m_answers;
    size_t m_next = 0;
    std::vector<AskedFileName> m_asked;
};

// While one exists, each modal dialog still opens for real (so its data
// transfer and validation run), and the queued steps act on it one after
// another inside its modal loop (set controls, press buttons); a dialog still
// open after the last step is cancelled. UI thread only.
class DialogScript {
public:
    using Step = std::function<void(wxDialog&)>;
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void QueueStep(Step step) { m_steps.push_back(std::move(step)); }
    const std::vector<ShownDialog>& Shown() const { return m_shown; }

    int Run(wxDialog& dialog);

private:
    void RunNextStep(wxDialog& dialog);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::vector<ShownDialog> m_shown;
    DialogScript* m_previous;
};
