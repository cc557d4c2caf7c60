// Folder browser of the compact-PDF dialog: the toolkit's directory control
// showing folders only, with the two members the dialog uses: the selected
// folder (read and set) and a refresh after the dialog created a folder.
// Paths are UTF-8 with '/' as the separator.
#pragma once

#include <wx/defs.h>
#include <wx/dirctrl.h>

#include <string>

class CSelected_folder : public wxGenericDirCtrl {
public:
    CSelected_folder() = default;

    // The selected folder; empty when none is.
    std::string GetSelectedFolder() const;
    // Selects folder (shown expanded to it) when it exists.
    void SetSelectedFolder(const std::string& folder);
    // Reads the folders anew (after one was created), the selection kept;
    // reread: the tree is built again from the disk.
    void RefreshFolders(bool reread);

private:
    wxDECLARE_DYNAMIC_CLASS(CSelected_folder);
};
