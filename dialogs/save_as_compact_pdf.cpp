// Save as compact PDF: its layout from the bundle, the name and type boxes,
// New Folder with its "New Folder (n) " naming, and the checks of OK.
#include "save_as_compact_pdf.h"

#include "command_ids.h"
#include "help.h"
#include "message_box.h"
#include "message_ids.h"
#include "selected_folder.h"
#include "utf16_text.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/utils.h>

#include <string_view>
#include <sys/stat.h>

namespace {

// Asks for a folder and a file name and builds the path of the PDF from them; apart from New
// Folder, nothing is created on disk. The constructor finds the controls and binds the handlers,
// and OnInitDialog fills the two lists before the base class shows the values. OnOK reads the
// controls back into the members, builds the path and checks it, and closes the dialog only if
// nothing is refused. New Folder and OK both take the folder from the browser into m_strFolder.
constexpr const char* kNewFolderLeaf = "New Folder";
// A created folder longer than this (in characters) is not selected.
constexpr size_t kMaxSelectablePathChars = 256;

// lstat does not follow links, so a link whose target is gone still counts as a taken name.
// IsFolder uses stat instead, and accepts a link to a folder.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWithSlash(const std::string& folder) { return !folder.empty() && folder.back() == '/'; }

}  // namespace

std::string CompactPdfPath(const std::string& folder, const std::string& name) {
    // "/home/a" and "scan" give "/home/a/scan.pdf"; the root "/" gives "/scan.pdf" without a
    // doubled slash.
    return folder + (EndsWithSlash(folder) ? "" : "/") + name + "." + CSaveAsCompactPDF::GetExtension();
}

bool IsAcceptedPdfName(const std::string& name) {
    // The length 12 is given explicitly because the set ends with a NUL, at which a plain string
    // literal would be cut. It must be changed along with the characters.
    static constexpr std::string_view kForbidden("/\\:\"<>|\t\n\r?\0", 12);
    return !name.empty() && name.find_first_of(kForbidden) == std::string::npos;
}

CSaveAsCompactPDF::CSaveAsCompactPDF(const std::string& defaultName, const std::string& typeText, wxWindow* parent)
    : CAdjustmentDialog(parent, IDD_SAVE_AS_COMPACT_PDF, HELP_TOPIC_CONTENTS), m_strName(defaultName),
      m_strType(typeText) {
    m_pFolder = Find<CSelected_folder>(IDC_PDF_FOLDER);
    m_pCompact = Find<wxCheckBox>(IDC_PDF_COMPACT);
    m_pNewFolder = Find<wxButton>(IDC_PDF_NEW_FOLDER);
    m_pName = Find<wxComboBox>(IDC_PDF_NAME);
    m_pType = Find<wxComboBox>(IDC_PDF_TYPE);
    // The lines below use the control pointers without null checks, so an incomplete dialog gets
    // no handlers and no start folder.
    if (!IsComplete()) return;
    m_pFolder->SetSelectedFolder(wxGetHomeDir().utf8_string());
    Bind(wxEVT_INIT_DIALOG, &CSaveAsCompactPDF::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CSaveAsCompactPDF::OnNewFolder, this, IDC_PDF_NEW_FOLDER);
    Bind(wxEVT_BUTTON, &CSaveAsCompactPDF::OnOK, this, wxID_OK);
}

std::string CSaveAsCompactPDF::GetPath() {
    m_strPath = CompactPdfPath(m_strFolder, m_strName);
    return m_strPath;
}

void CSaveAsCompactPDF::OnInitDialog(wxInitDialogEvent& event) {
    m_pType->Append(wxString::FromUTF8(m_strType));
    m_pType->SetSelection(0);
    m_pName->Append(wxString::FromUTF8(m_strName));
    m_pName->SetSelection(0);
    event.Skip();  // the dialog's own initialisation shows the values
    m_pFolder->SetFocus();
    m_pFolder->Show();
}

bool CSaveAsCompactPDF::TransferDataToWindow() {
    if (m_pCompact) m_pCompact->SetValue(m_bCompact != 0);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    if (m_pName) m_pName->ChangeValue(wxString::FromUTF8(m_strName));
    return wxDialog::TransferDataToWindow();
}

bool CSaveAsCompactPDF::TransferDataFromWindow() {
    if (!IsComplete()) return false;
    m_bCompact = m_pCompact->GetValue() ? 1 : 0;
    m_strName = m_pName->GetValue().utf8_string();
    m_strType = m_pType->GetValue().utf8_string();
    return wxDialog::TransferDataFromWindow();
}

void CSaveAsCompactPDF::EnableButtons(bool ok, bool newFolder) {
    if (wxWindow* button = FindWindow(wxID_OK)) button->Enable(ok);
    m_pNewFolder->Enable(newFolder);
}

void CSaveAsCompactPDF::OnNewFolder(wxCommandEvent&) {
    EnableButtons(false, false);
    m_strFolder = m_pFolder->GetSelectedFolder();
    const std::string leaf = EndsWithSlash(m_strFolder) ? kNewFolderLeaf : std::string("/") + kNewFolderLeaf;
    std::string candidate = m_strFolder + leaf;
    // The counter is raised before it is used, so the first alternative is "New Folder (2) ", with
    // its trailing space, then "New Folder (3) ". A failed mkdir ends the loop after the message;
    // no further name is tried.
    for (int n = 1;;) {
        if (!Exists(candidate)) {
            if (mkdir(candidate.c_str(), 0777) != 0) ShowMessage(MSG_PDF_FOLDER_NOT_CREATED, 0, MB_OK | MB_ICONHAND);
            break;
        }
        ++n;
        candidate = m_strFolder + leaf + " (" + std::to_string(n) + ") ";
    }
    // The tree must be read again before the new folder can be selected in it.
    m_pFolder->RefreshFolders(true);
    if (Utf16Length(candidate) > kMaxSelectablePathChars) {
        EnableButtons(false, true);
        return;
    }
    // Reached without a folder when mkdir failed; the selection then goes back to the parent
    // folder, if that still exists.
    if (!IsFolder(candidate)) {
        if (IsFolder(m_strFolder)) m_pFolder->SetSelectedFolder(m_strFolder);
    } else {
        m_pFolder->SetSelectedFolder(candidate);
    }
    EnableButtons(true, true);
}

void CSaveAsCompactPDF::OnOK(wxCommandEvent&) {
    EnableButtons(false, m_pNewFolder->IsEnabled());
    TransferDataFromWindow();
    m_strFolder = m_pFolder->GetSelectedFolder();
    GetPath();
    // 0 accepts, a positive value is the message to show, and -1 means the user answered No, so no
    // second message follows. The folder and name are checked before the existing file, as the
    // path means something only when both are good.
    int refusal = 0;
    if (!IsFolder(m_strFolder))
        refusal = MSG_PDF_FOLDER_MISSING;
    else if (!IsAcceptedPdfName(m_strName))
        refusal = MSG_PDF_NAME_REFUSED;
    // Replacing a file is asked, not only told: No keeps it and the dialog open.
    else if (Exists(m_strPath) &&
             ShowMessage(MSG_PDF_FILE_EXISTS, 0, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        refusal = -1;
    if (refusal > 0) ShowMessage(refusal, 0, MB_OK | MB_ICONHAND);
    if (refusal != 0) {
        EnableButtons(true, m_pNewFolder->IsEnabled());
        return;
    }
    // The event is not skipped, so the toolkit's own OK handling does not run and the controls are
    // not read a second time.
    EndModal(wxID_OK);
}
