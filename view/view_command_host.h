// The image view's side of the page, image, save and export commands: the document,
// the history, the relayout, the selection rectangle, paste windows and
// strokes of the view, the clipboards, and what the program around it (the
// shell) knows.
#pragma once

#include "page_clipboard_host.h"
#include "page_command_host.h"
#include "pdf_export_host.h"
#include "region_clipboard.h"
#include "save_host.h"

class CORVELImageEditorView;

class CViewCommandHost : public IPageCommandHost,
                         public ISaveHost,
                         public IPdfExportHost,
                         public IPageClipboardHost,
                         public IRegionClipboardHost {
public:
    explicit CViewCommandHost(CORVELImageEditorView& view) : m_view(view) {}

    // Both interfaces.
    CPageStore* GetPageStore() override;
    CPageOrder& GetPageOrder() override;
    void MergePasteWindows(int flag) override;
    void BurnStrokesOfAllPages(bool remove) override;
    bool IsWorkCopyReady() override;
    void RefreshAllThumbnails() override;

    // The page and image commands.
    CEditHistory& GetHistory() override;
    void Relayout(bool thumbnailSync) override;
    void GoToPage(int page) override;
    bool IsSelectionShown() override;
    CSelectionRect GetSelection() override;
    bool IsSelectToolChosen() override;
    void HideSelection() override;
    void EraseSelection() override;
    void GetScrollPosition(int& x, int& y) override;
    void SetScrollPosition(int x, int y) override;
    void ShowProgress(const std::string& text) override;
    void BurnStrokes(CPageImage* image, int firstOnly, int remove) override;
    bool HasPendingPasteWindows() override;
    void DropPasteWindows() override;
    bool IsPageOperation() override;
    void SetPageOperation(bool active) override;
    void SetMergeAgreed() override;
    void SetSelectionStale() override;
    int GetSelectedCount() override;
    int GetFirstSelected() override;
    int GetFocused() override;
    std::vector<int> GetSelectedPositions() override;
    void MoveSelection(int from, int to) override;
    bool IsMultiSelection() override;

    // The region and page clipboards.
    bool AreThumbnailsShown() override;
    void ShowThumbnails() override;
    char GetPageMark() override;
    bool PutPageMark(char mark) override;
    void EmptyClipboard() override;
    bool RemoveFocusedPasteWindow() override;
    void RunSave() override;
    void SetFormatChanged() override;
    bool ShowAppendedPagesAndSelect(int target) override;
    bool IsCutCopyAllowed() override;
    float GetZoom() override;
    CDesktopClipboard& GetClipboard() override;
    CPasteWindows& GetPasteWindows() override;

    // Save, Save As and the suite's notice (and Paste).
    void DisableCutCopy() override;
    void ClearHistory() override;
    void Relayout() override;
    void RebuildThumbnails() override;
    void ShowDocumentTitle(const std::string& path) override;
    void NoteSaved() override;
    bool IsCopyFailed() override;
    int GetExitCode() override;
    int GetDocNumber() override;
    std::string GetFilePath() override;
    SaveSettingCheck CheckImportPdfSetting() override;

    // PDF export.
    bool RunCompactPdfDialog(const std::string& defaultName, const std::string& typeText, std::string& path) override;
    void ReportResult(int result) override;

private:
    CORVELImageEditorView& m_view;  // owns this host
};
