// Folder browser over wxGenericDirCtrl: made by the dialog's template
// (class wxGenericDirCtrl, subclass CSelected_folder).
#include "selected_folder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSelected_folder, wxGenericDirCtrl);

std::string CSelected_folder::GetSelectedFolder() const { return GetPath().utf8_string(); }

void CSelected_folder::SetSelectedFolder(const std::string& folder) { SetPath(wxString::FromUTF8(folder)); }

void CSelected_folder::RefreshFolders(bool reread) {
    if (!reread) return;
    const wxString selected = GetPath();
    ReCreateTree();
    if (!selected.empty()) SetPath(selected);
}
