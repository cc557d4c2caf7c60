// Save as compact PDF (template 171): the folder browser, New Folder, the
// file name (without extension) and the one file type. OK checks the folder
// (203) and the name (204) and asks before an existing file is replaced
// (202); the caller builds nothing itself but reads GetPath.
#pragma once

#include "adjustment_dialog.h"

#include <string>

class CSelected_folder;
class wxButton;
class wxCheckBox;
class wxComboBox;

// The PDF's full path: folder, '/' unless the folder ends with one, name, ".pdf".
std::string CompactPdfPath(const std::string& folder, const std::string& name);
// A name the PDF may take: not empty, and none of the characters a file name
// here cannot hold ('/', NUL), nor those a suite share refuses (\ : " < > |,
// tab, line feed, carriage return), nor '?', which separates the plug-in's paths.
bool IsAcceptedPdfName(const std::string& name);

class CSaveAsCompactPDF : public CAdjustmentDialog {
public:
    // defaultName: the proposed name without extension; typeText: the one file type.
    CSaveAsCompactPDF(const std::string& defaultName, const std::string& typeText, wxWindow* parent);

    // The path from the folder and name last read (after OK: the chosen one).
    std::string GetPath();
    static std::string GetExtension() { return "pdf"; }

    CSelected_folder* GetFolderBrowser() const { return m_pFolder; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnNewFolder(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    // The OK button and New Folder, enabled or not.
    void EnableButtons(bool ok, bool newFolder);

    CSelected_folder* m_pFolder = nullptr;
    wxCheckBox* m_pCompact = nullptr;
    wxButton* m_pNewFolder = nullptr;
    wxComboBox* m_pName = nullptr;
    wxComboBox* m_pType = nullptr;

    int m_bCompact = 0;       // exchanged with the check box; nothing reads it
    std::string m_strName;
    std::string m_strType;
    std::string m_strFolder;  // folder last read from the browser
    std::string m_strPath;    // the path GetPath built
};
