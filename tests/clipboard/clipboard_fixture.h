// The editor with the real X clipboard: menu shortcuts pressed on the canvas,
// a rectangle drawn with the selection tool, and another program on the
// clipboard (orvel-xclip) that owns it or reads what the editor put there.
#pragma once

#include "desktop_clipboard.h"
#include "edit_history.h"
#include "paste_windows.h"
#include "tool_fixture.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

struct ClipFixture : ToolFixture {
    // A shortcut as the user presses it on the canvas (or on the window with the focus).
    void Key(int key, int modifiers = wxMOD_NONE) {
        if (!wxWindow::FindFocus()) canvas->SetFocus();
        sim.Char(key, modifiers);
        Settle();
    }
    void Ctrl(int key) { Key(key, wxMOD_CONTROL); }
    void CtrlShift(int key) { Key(key, wxMOD_CONTROL | wxMOD_SHIFT); }

    // A rectangle drawn with the selection tool, client pixels.
    void Select(const wxPoint& from, const wxPoint& to) {
        Run(ID_TOOL_SELECT);
        Drag(from, {(from + to) / 2, to});
    }

    CPasteWindows& Pastes() { return view->GetPasteWindows(); }
    size_t OpenCount() { return Pastes().GetOpen().size(); }
    // Presses Ctrl+V and waits until the window count is expected.
    void PasteExpecting(size_t expected) {
        Ctrl('v');
        EXPECT_TRUE(s.RunUntil([&] { return OpenCount() == expected; }, 10000)) << OpenCount();
    }

    // What another program gets asking the clipboard for target; empty when nothing.
    std::string ReadClipboard(const std::string& target) {
        const std::string out = s.Doc("clip.out");
        std::filesystem::remove(out);
        // The editor answers from its own event loop: the reader runs beside it.
        std::atomic<int> status{-1};
        std::thread reader([&] {
            status = RunCommand(std::string(ORVEL_XCLIP_PROGRAM) + " read " + target + " " + out);
        });
        const bool done = s.RunUntil([&] { return std::filesystem::exists(out) || status >= 0; }, 10000);
        reader.join();
        return done && status == 0 ? ReadFileBytes(out) : std::string();
    }

    // Another program takes the clipboard and offers bytes as target; it
    // keeps it until the returned process ends.
    std::unique_ptr<ChildProcess> OwnClipboard(const std::string& target, const std::string& bytes) {
        const std::string data = s.Doc("owned.bin"), ready = s.Doc("owned.ready");
        WriteFileBytes(data, bytes);
        std::filesystem::remove(ready);
        auto owner = std::make_unique<ChildProcess>(std::vector<std::string>{ORVEL_XCLIP_PROGRAM, "own", target, data, ready});
        EXPECT_TRUE(s.RunUntil([&] { return std::filesystem::exists(ready); }, 10000));
        return owner;
    }
};

// A PNG file's bytes of a flat picture.
inline std::string FlatPng(int width, int height, unsigned char r, unsigned char g, unsigned char b, const std::string& file) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    image.SaveFile(file, wxBITMAP_TYPE_PNG);
    return ReadFileBytes(file);
}

// A PNG's picture from its bytes.
inline wxImage PngImage(const std::string& bytes, const std::string& file) {
    WriteFileBytes(file, bytes);
    wxImage image;
    image.LoadFile(file, wxBITMAP_TYPE_PNG);
    return image;
}
