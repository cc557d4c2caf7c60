// What Save, Save As and the suite's closing notice need of the editor: the
// pages and their order, the pending paste windows and eraser strokes, the
// history, the relayout and thumbnails, and the application's state. The
// image view gives it; tests give their own on real files.
#pragma once

#include <string>

class CPageImage;
class CPageOrder;
class CPageStore;

// Settings read for Save As.
enum class SaveSettingCheck { Ok, KeyFailed, ValueFailed };

class ISaveHost {
public:
    virtual ~ISaveHost() = default;

    virtual CPageStore* GetPageStore() = 0;   // null: no document, nothing is saved
    virtual CPageOrder& GetPageOrder() = 0;

    virtual void MergePasteWindows(int flag) = 0;   // 1: the page is marked modified
    // Draws the pending eraser strokes of every page into it, the current page
    // again current afterwards; remove: the strokes are dropped.
    virtual void BurnStrokesOfAllPages(bool remove) = 0;
    // After a save nothing can be cut or copied until a new selection is made.
    virtual void DisableCutCopy() = 0;
    // Both stacks of the history go with every private copy they own.
    virtual void ClearHistory() = 0;
    // The relayout at the current zoom, re-rendering the current thumbnail.
    virtual void Relayout() = 0;
    // The thumbnails after a save: every item anew in the plain order
    // (nothing selected), or only every picture afresh.
    virtual void RebuildThumbnails() = 0;
    virtual void RefreshAllThumbnails() = 0;
    // The frame and document titles for the document file at path.
    virtual void ShowDocumentTitle(const std::string& path) = 0;
    // The document's format changed and was saved since: closing tells the suite.
    virtual void NoteSaved() = 0;
    // Progress of the save in the status bar; empty clears it.
    virtual void ShowProgress(const std::string& text) = 0;

    virtual bool IsWorkCopyReady() = 0;
    virtual bool IsCopyFailed() = 0;
    // The exit code the program ends with; negative while it is not ending.
    virtual int GetExitCode() = 0;
    virtual int GetDocNumber() = 0;
    // The image file named on the command line.
    virtual std::string GetFilePath() = 0;
    // Reads the setting "Import PDF and Original" as Save As does.
    virtual SaveSettingCheck CheckImportPdfSetting() = 0;
};
