// Test support: private temporary folders and small synthetic pages written
// through the real libraries, shared by every test executable.
#pragma once

#include "kit_bitmap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under $TMPDIR, removed with everything in it at the end of scope.
class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::string m_path;
};

// A page with a deterministic pattern: every pixel differs from its
// neighbours so that moved, turned or swapped pixels are caught.
// bitsPerPixel 1, 4, 8 (grey palette), 16, 24 or 32; dpi on both axes.
KitBitmapPtr MakePatternPage(int width, int height, int bitsPerPixel, int dpi, uint32_t seed = 1);

// A page of one colour (the nearest palette entry at 8 bits or fewer), dpi on both axes.
KitBitmapPtr MakeFlatPage(int width, int height, int bitsPerPixel, KitRgbQuad colour, int dpi = 300);

// A deep copy of bitmap (empty when the copy fails).
KitBitmap CopyOf(const KitBitmap& bitmap);

// True when both bitmaps have the same shape, palette and pixels (padding
// bits at the end of rows ignored).
bool SamePixels(const KitBitmap& a, const KitBitmap& b);

// Colour of pixel (x, y) as RGB whatever the depth.
KitRgbQuad PixelAt(const KitBitmap& bitmap, int x, int y);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs a shell command, returns its exit status and its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);

// What `pdfinfo` says of pages 1 to lastPage of pdf, runs of blanks made one
// ("Pages: 3", "Page 1 size: 612 x 792 pts").
std::string PdfInfo(const std::string& pdf, int lastPage);

// A program started as a process with extra environment entries ("NAME=value"),
// its standard output and error both written to outputPath; killed at the end
// of scope when it still runs.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& outputPath);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    int Pid() const { return m_pid; }
    bool Signal(int signal) const;
    // Waits at most timeoutMs for the end: the exit status; -1 while it still
    // runs, -2 when a signal ended it.
    int Wait(int timeoutMs);
    bool Running() { return Wait(0) == -1; }

private:
    int m_pid = -1;
    int m_status = -1;
};

// Polls cond every 20 ms until it holds or timeoutMs passes; whether it held.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs);
