// What the save tests share: documents of pattern pages written through the
// kit, reading a saved file back page by page, and the stand-in suite as a
// process with its log and its dumps of the messages as received.
#pragma once

#include "kit_file.h"
#include "kit_formats.h"
#include "suite_window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Pages of 24-bit pattern pixels, 300 dpi; seeds tell the pages apart.
inline std::vector<KitBitmapPtr> PatternPages(const std::vector<uint32_t>& seeds, int width, int height) {
    std::vector<KitBitmapPtr> pages;
    for (uint32_t seed : seeds) pages.push_back(MakePatternPage(width, height, 24, 300, seed));
    return pages;
}

// Writes the pages as one uncompressed multi-page TIFF at path; true when written.
inline bool WriteDocument(const std::string& path, const std::vector<KitBitmapPtr>& pages, int format = KIT_FMT_TIFF) {
    for (size_t i = 0; i < pages.size(); ++i)
        if (KitSavePage(path, *pages[i], format, 0, 2, i == 0 ? 0 : KIT_SAVE_APPEND) != KIT_SUCCESS)
            return false;
    return true;
}

// Every page of the file at path; empty when the file or any page cannot be read.
inline std::vector<KitBitmap> ReadAllPages(const std::string& path) {
    KitFileInfo info;
    if (KitGetFileInfo(path, info, KIT_INFO_TOTAL_PAGES) < 0 || info.totalPages < 1) return {};
    std::vector<KitBitmap> pages(size_t(info.totalPages));
    for (int i = 0; i < info.totalPages; ++i) {
        KitLoadOptions options;
        KitGetDefaultLoadOptions(options);
        options.pageNumber = i + 1;
        if (KitLoadPage(path, pages[size_t(i)], options) != KIT_SUCCESS) return {};
    }
    return pages;
}

// For each page of the file, the index of the equal page in expected (-1: none).
inline std::vector<int> PageIdentities(const std::string& path, const std::vector<KitBitmapPtr>& expected) {
    std::vector<int> ids;
    for (const KitBitmap& page : ReadAllPages(path)) {
        int id = -1;
        for (size_t k = 0; k < expected.size() && id < 0; ++k)
            if (SamePixels(page, *expected[k])) id = int(k);
        ids.push_back(id);
    }
    return ids;
}

// The text as the suite receives it: UTF-16LE of an ASCII text, its
// terminator, then zeros up to blockBytes (0: no padding).
inline std::string Utf16LeBytes(const std::string& ascii, size_t blockBytes) {
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    bytes.append(2, '\0');
    if (bytes.size() < blockBytes) bytes.resize(blockBytes, '\0');
    return bytes;
}

// The stand-in suite, started as a process in this process's runtime folder
// (XDG_RUNTIME_DIR, set by the editor session first) and stopped at the end of scope.
class SuiteProcess {
public:
    explicit SuiteProcess(const TestDir& dir) : m_log(dir.File("suite.log")), m_dumps(dir.path()) {
        m_pid = fork();
        if (m_pid == 0) {
            const std::string program = ORVEL_SUITE_PROGRAM;
            std::vector<std::string> args = {program, "--log", m_log, "--dump", m_dumps};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~SuiteProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    SuiteProcess(const SuiteProcess&) = delete;
    SuiteProcess& operator=(const SuiteProcess&) = delete;

    // Waits (at most 10 s) until the suite accepts connections.
    bool WaitUntilListening() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (FindSuiteWindow()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The log so far: one line per message received.
    std::string Log() const { return ReadFileBytes(m_log); }
    // The data of message number sequence (from 1) with dwData, as it came.
    std::string Dump(int sequence, int dwData) const {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d-%d.bin", sequence, dwData);
        return ReadFileBytes(m_dumps + name);
    }

private:
    std::string m_log;
    std::string m_dumps;
    pid_t m_pid = -1;
};
