// The page clipboard: Cut Page and Copy Page write the current page to
// "Temporary/Temporary.tiff" beside the working file and mark the desktop's
// clipboard with "1" (cut) or "2" (copied); Paste Page appends that page at
// the end of the document as one page-set undo step, once after a cut and any
// number of times after a copy. The file goes as soon as the mark has gone
// from the clipboard.
#pragma once

#include <string>

class CDeletePageCommand;
class IPageClipboardHost;
class IPageCommandHost;

// The marks on the clipboard.
inline constexpr char PAGE_MARK_CUT = '1';
inline constexpr char PAGE_MARK_COPIED = '2';

class CPageClipboardCommand {
public:
    CPageClipboardCommand(IPageCommandHost& commands, IPageClipboardHost& host, CDeletePageCommand& deletion)
        : m_commands(commands), m_host(host), m_delete(deletion) {}
    CPageClipboardCommand(const CPageClipboardCommand&) = delete;
    CPageClipboardCommand& operator=(const CPageClipboardCommand&) = delete;

    void CutPage();
    void CopyPage();
    void PastePage();
    bool CanCutPage();
    bool CanCopyPage();
    // Without our mark on the clipboard the page clipboard file we wrote is deleted.
    bool CanPastePage();
    // The mark has gone from the clipboard (another program took it): the file goes.
    void OnMarkGone();

    // "Temporary/Temporary.tiff" in the folder of the working file; empty
    // without a document or while the working copy is not made yet (the
    // document's own folder is never used).
    std::string GetClipboardFile();

private:
    // Writes the current page to the page clipboard file and puts mark on
    // the clipboard; false (and told) when the page could not be written.
    bool PutCurrentPage(char mark);
    // A non-TIFF working file becomes a TIFF of the same pages; false when it could not.
    bool ConvertWorkFileToTiff();

    IPageCommandHost& m_commands;
    IPageClipboardHost& m_host;
    CDeletePageCommand& m_delete;
    // The file this editor wrote (device and inode; 0 for none): another
    // editor in the same temporary folder may have written its own since,
    // which is never deleted here.
    unsigned long long m_nFileDevice = 0, m_nFileInode = 0;
};
