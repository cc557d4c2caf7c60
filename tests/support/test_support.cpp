// Test support: temporary folders, synthetic pages, pixel comparison, commands.
#include "test_support.h"

#include "kit_draw.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Gives tests their temporary folders, synthetic bitmaps, pixel comparison, file helpers and child
// processes. The page makers and PixelAt must agree on how pixels are packed at each depth, since
// one writes what the other reads. ProgramRun starts a program in its constructor and collects its
// end through Wait, which polls with WaitUntil; its destructor kills what still runs. A temporary
// folder that cannot be created aborts the whole test program.
TestDir::TestDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/orvel-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_path = buf.data();
}

TestDir::~TestDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

std::vector<std::string> TestDir::List() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Mixes the bits so that neighbouring inputs give unrelated values, while the same input gives the
// same value in each run.
static uint32_t Hash(uint32_t x) {
    x ^= x >> 16; x *= 0x7feb352d; x ^= x >> 15; x *= 0x846ca68b; x ^= x >> 16;
    return x;
}

KitBitmapPtr MakePatternPage(int width, int height, int bitsPerPixel, int dpi, uint32_t seed) {
    auto bmp = std::make_unique<KitBitmap>();
    if (KitAllocBitmap(*bmp, width, height, bitsPerPixel) != KIT_SUCCESS) return nullptr;
    bmp->xResolution = bmp->yResolution = dpi;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bmp->Row(y);
        for (int x = 0; x < width; ++x) {
            // The value depends on x, y and seed alone, so equal arguments give equal pixels and
            // another seed gives another page.
            const uint32_t h = Hash(uint32_t(x) * 7919u + uint32_t(y) * 104729u + seed * 15485863u);
            switch (bitsPerPixel) {
                // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with mask 0x20.
                // This case and the next OR into the row, so they count on its bits starting at
                // zero.
                case 1: if (h & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7)); break;
                // Two pixels share a byte, the even x in the high half: x = 5 is the low half of
                // byte 2.
                case 4: row[x >> 1] |= uint8_t((h & 15) << ((x & 1) ? 0 : 4)); break;
                case 8: row[x] = uint8_t(h); break;
                // Low byte first, five bits per channel; 0x7f keeps the unused top bit clear.
                case 16: row[2 * x] = uint8_t(h); row[2 * x + 1] = uint8_t((h >> 8) & 0x7f); break;
                case 24: row[3 * x] = uint8_t(h); row[3 * x + 1] = uint8_t(h >> 8); row[3 * x + 2] = uint8_t(h >> 16); break;
                // The fourth byte carries no colour and is set to zero, which is also what PixelAt
                // returns for it.
                case 32: std::memcpy(row + 4 * x, &h, 4); row[4 * x + 3] = 0; break;
            }
        }
    }
    return bmp;
}

KitBitmapPtr MakeFlatPage(int width, int height, int bitsPerPixel, KitRgbQuad colour, int dpi) {
    auto bmp = std::make_unique<KitBitmap>();
    if (KitAllocBitmap(*bmp, width, height, bitsPerPixel) != KIT_SUCCESS) return nullptr;
    bmp->xResolution = bmp->yResolution = dpi;
    KitDrawContext dc(*bmp);
    dc.SetColour(colour);
    dc.FillRect(KitRect{0, 0, width, height});
    return bmp;
}

KitBitmap CopyOf(const KitBitmap& bitmap) {
    KitBitmap copy;
    KitCopyBitmap(copy, bitmap);
    return copy;
}

bool SamePixels(const KitBitmap& a, const KitBitmap& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) return false;
    // Above 8 bits the pixels hold their colours themselves, so a palette is not compared.
    if (a.bitsPerPixel <= 8 && a.palette != b.palette) return false;
    // The whole bytes of a row are compared at once and the leftover bits under a mask. A 1-bit
    // row of 10 pixels has one full byte and 2 bits left, giving mask 0xC0, so padding is not
    // compared.
    const size_t fullBytes = size_t(a.width) * size_t(a.bitsPerPixel) / 8;
    const int restBits = int((size_t(a.width) * size_t(a.bitsPerPixel)) % 8);
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* ra = a.Row(y);
        const uint8_t* rb = b.Row(y);
        if (std::memcmp(ra, rb, fullBytes) != 0) return false;
        if (restBits) {
            const uint8_t mask = uint8_t(0xff << (8 - restBits));
            if ((ra[fullBytes] & mask) != (rb[fullBytes] & mask)) return false;
        }
    }
    return true;
}

// Does no range check: x and y must lie inside the bitmap. A depth without a case gives an
// all-zero colour.
KitRgbQuad PixelAt(const KitBitmap& bmp, int x, int y) {
    const uint8_t* row = bmp.Row(y);
    switch (bmp.bitsPerPixel) {
        case 1: return bmp.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4: return bmp.palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        case 8: return bmp.palette[row[x]];
        case 16: {
            const uint16_t v = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
            // Copies the top bits into the low ones so that five bits span the full range: 31
            // becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
            auto ex = [](int c) { return uint8_t((c << 3) | (c >> 2)); };
            return KitRgbQuad{ex(v & 31), ex((v >> 5) & 31), ex((v >> 10) & 31), 0};
        }
        case 24: return KitRgbQuad{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
        case 32: return KitRgbQuad{row[4 * x], row[4 * x + 1], row[4 * x + 2], 0};
    }
    return {};
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

int RunCommand(const std::string& command, std::string* output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    std::string out;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // The output has been read to its end by now, so the command cannot be stuck on a full pipe
    // when pclose waits for it. An end by signal gives -1, as a failed popen does.
    const int status = pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PdfInfo(const std::string& pdf, int lastPage) {
    std::string raw, info;
    // Error messages join the text and the exit status is dropped, so a failure shows in the
    // returned string.
    RunCommand("pdfinfo -f 1 -l " + std::to_string(lastPage) + " '" + pdf + "' 2>&1", &raw);
    // pdfinfo aligns its columns with runs of blanks; one blank is enough here.
    for (char ch : raw)
        if (ch != ' ' || info.empty() || info.back() != ' ') info += ch;
    return info;
}

ProgramRun::ProgramRun(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& outputPath) {
    m_pid = fork();
    if (m_pid == 0) {
        // putenv keeps the pointer, so each entry gets a copy of its own that lasts until execv.
        for (const auto& e : env) putenv(strdup(e.c_str()));
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<std::string> copy = argv;
        std::vector<char*> args;
        for (auto& a : copy) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    // Wait(0) polls once. Anything but -1 means the program has ended and been reaped, or never
    // started, so nothing is left to kill.
    if (m_pid <= 0 || Wait(0) != -1) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

bool ProgramRun::Signal(int signal) const { return m_pid > 0 && kill(m_pid, signal) == 0; }

int ProgramRun::Wait(int timeoutMs) {
    if (m_pid <= 0) return -2;
    // A child can be reaped just once, so the raw status is kept for later calls; -1 means none
    // yet. Exit code 3 is stored as 768 on Linux and decoded again here.
    if (m_status != -1) return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -2;
    int status = 0;
    // The status is filled in by the poll that reaps the child. With timeoutMs 0 there is still
    // one poll, which Running relies on.
    if (!WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs)) return -1;
    m_status = status;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition comes before the clock, so it is tested at least once whatever the timeout.
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(20000);
    }
    return true;
}
