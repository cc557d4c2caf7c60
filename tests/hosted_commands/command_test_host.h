// A host for the page, image and save commands without a window: a real page
// store on a real working copy, the real history and page-order model, and a
// record of what the commands asked of the view and the program.
#pragma once

#include "edit_history.h"
#include "history_test_hosts.h"
#include "kit_file.h"
#include "kit_formats.h"
#include "page_command_host.h"
#include "page_order.h"
#include "save_host.h"
#include "temp_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class CommandTestHost : public IPageCommandHost, public ISaveHost {
public:
    explicit CommandTestHost(const std::string& temp) : files(temp), m_temp(temp) {}

    // A document of pages (one seed each, 24 bits, dpi) named name in folder,
    // opened with its working copy in the temporary folder, in the plain order.
    void Open(const std::string& folder, const std::string& name, int count, int dpi = 300) {
        std::vector<KitBitmapPtr> made;
        for (int i = 0; i < count; ++i) made.push_back(MakePatternPage(60 + 10 * i, 40 + 4 * i, 24, dpi, uint32_t(31 + i)));
        OpenPages(folder, name, std::move(made));
    }
    // The same with the given pages.
    void OpenPages(const std::string& folder, const std::string& name, std::vector<KitBitmapPtr> given) {
        document = folder + "/" + name;
        pages = std::move(given);
        const int count = int(pages.size());
        for (const KitBitmapPtr& page : pages)
            ASSERT_EQ(KitSavePage(document, *page, KIT_FMT_TIFF, 0, 2, KIT_SAVE_APPEND), KIT_SUCCESS);
        store.SetOriginalPath(document);
        ASSERT_EQ(store.LoadDocument(), 0);
        const std::string copy = MakeTempName(m_temp, files.GetProcessId());
        WriteFileBytes(copy, ReadFileBytes(document));
        store.SetWorkPath(copy);
        view.pageOrder.Reset(count);
    }
    // The index (into pages) of the page stored at index in file, -1 for none.
    int IdentityOf(const std::string& file, int index) {
        CPageStore reader(files);
        reader.SetOriginalPath(file);
        if (reader.LoadDocument() != 0) return -1;
        const auto copy = reader.GetPageCopy(index);
        for (size_t i = 0; copy && i < pages.size(); ++i)
            if (SamePixels(*copy->GetBitmap(), *pages[i])) return int(i);
        return -1;
    }

    // Both interfaces.
    CPageStore* GetPageStore() override { return &store; }
    CPageOrder& GetPageOrder() override { return view.pageOrder; }
    void MergePasteWindows(int flag) override { merges.push_back(flag); }
    void BurnStrokesOfAllPages(bool remove) override { burnsOfAllPages.push_back(remove); }
    bool IsWorkCopyReady() override { return ready; }
    void RefreshAllThumbnails() override { ++refreshes; }

    // Page and image commands.
    CEditHistory& GetHistory() override { return history; }
    void Relayout(bool thumbnailSync) override { relayouts.push_back(thumbnailSync); }
    void GoToPage(int page) override {
        goToPages.push_back(page);
        store.SelectPage(page, false);
    }
    bool IsSelectionShown() override { return selectionShown; }
    // As in the view, the rectangle goes when it is hidden.
    CSelectionRect GetSelection() override { return selectionShown ? selection : CSelectionRect(); }
    bool IsSelectToolChosen() override { return selectToolChosen; }
    void HideSelection() override {
        selectionShown = false;
        selection = CSelectionRect();
    }
    void EraseSelection() override { ++erases; }
    void GetScrollPosition(int& x, int& y) override {
        x = scrollX;
        y = scrollY;
    }
    void SetScrollPosition(int x, int y) override {
        scrollX = x;
        scrollY = y;
    }
    void ShowProgress(const std::string& text) override { progress.push_back(text); }
    void BurnStrokes(CPageImage*, int, int) override { ++burns; }
    bool HasPendingPasteWindows() override { return pastesPending; }
    void DropPasteWindows() override { ++drops; }
    bool IsPageOperation() override { return pageOperation; }
    void SetPageOperation(bool active) override { pageOperation = active; }
    void SetMergeAgreed() override { mergeAgreed = true; }
    void SetSelectionStale() override { selectionStale = true; }
    int GetSelectedCount() override { return selectedCount; }
    int GetFirstSelected() override { return selected; }
    int GetFocused() override { return focused; }
    std::vector<int> GetSelectedPositions() override {
        return selectedPositions.empty() ? std::vector<int>{selected} : selectedPositions;
    }
    void MoveSelection(int from, int to) override {
        moves.push_back({from, to});
        selected = focused = to;
    }
    bool IsMultiSelection() override { return selectedCount >= 2; }

    // Save, Save As and the suite.
    void DisableCutCopy() override { cutCopyDisabled = true; }
    void ClearHistory() override { history.ClearHistory(); }
    void Relayout() override { relayouts.push_back(true); }
    void RebuildThumbnails() override { ++rebuilds; }
    void ShowDocumentTitle(const std::string& path) override { titles.push_back(path); }
    void NoteSaved() override { ++saves; }
    bool IsCopyFailed() override { return copyFailed; }
    int GetExitCode() override { return -1; }
    int GetDocNumber() override { return docNumber; }
    std::string GetFilePath() override { return document; }
    SaveSettingCheck CheckImportPdfSetting() override { return setting; }

    FilesHost files;
    CPageStore store{files};
    ViewHost view{store};
    CEditHistory history{files, view};
    std::string document;
    std::vector<KitBitmapPtr> pages;

    bool ready = true, copyFailed = false, selectionShown = false, pastesPending = false;
    bool pageOperation = false, mergeAgreed = false, selectionStale = false, cutCopyDisabled = false;
    bool selectToolChosen = false;
    CSelectionRect selection;
    std::vector<int> selectedPositions;   // empty: the selected one alone
    int scrollX = 0, scrollY = 0;
    std::vector<std::string> progress;
    std::vector<bool> burnsOfAllPages;
    int selectedCount = 1, selected = 0, focused = 0, docNumber = 42;
    SaveSettingCheck setting = SaveSettingCheck::Ok;
    std::vector<int> merges, goToPages;
    std::vector<bool> relayouts;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::string> titles;
    int burns = 0, erases = 0, drops = 0, rebuilds = 0, refreshes = 0, saves = 0;

private:
    std::string m_temp;
};
