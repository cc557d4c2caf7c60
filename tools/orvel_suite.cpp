// orvel-suite: a stand-in for the document-management suite's window. It
// listens on the suite's socket in the foreground until stopped (SIGINT,
// SIGTERM) or for --seconds N, reads each message, logs it and answers it:
//   dwData=2<TAB>cbData=520<TAB>text=/tmp/1ORVELIE0?scan<TAB>padding=zero
// text is the UTF-16LE data up to its terminator as UTF-8, control characters
// as \xNN; padding says whether the bytes after the terminator are all zero.
// --dump FOLDER also keeps each message's data as it came, in FOLDER/0001-2.bin
// (sequence number from 1, then dwData).
#include "little_endian.h"
#include "suite_window.h"
#include "unique_fd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kClientTimeoutMs = 5000;  // a client that stalls mid-message is dropped

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

using Clock = std::chrono::steady_clock;

// Waits for fd to be readable until the deadline; false on timeout or stop.
bool WaitReadable(int fd, Clock::time_point deadline, const sigset_t& waitMask) {
    for (;;) {
        if (g_stop) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const timespec ts{time_t(left / 1000), long(left % 1000) * 1000000L};
        // ppoll unblocks SIGINT/SIGTERM only while waiting, so a stop is never missed.
        const int r = ::ppoll(&p, 1, &ts, &waitMask);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// 1: all bytes read; 0: the client closed before the first byte; -1: broken or stalled.
int ReadExactly(int fd, uint8_t* out, size_t size, const sigset_t& waitMask) {
    size_t got = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kClientTimeoutMs);
    while (got < size) {
        if (!WaitReadable(fd, deadline, waitMask)) return -1;
        const ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n == 0 && got == 0) return 0;
        if (n <= 0) return -1;
        got += size_t(n);
    }
    return 1;
}

std::string Escaped(const std::string& text) {
    std::string out;
    char buf[8];
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string Padding(const std::vector<uint8_t>& data) {
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data[i] == 0 && data[i + 1] == 0) {
            for (size_t k = i + 2; k < data.size(); ++k)
                if (data[k]) return "nonzero";
            return "zero";
        }
    }
    return "unterminated";
}

// Writes data to folder/<sequence>-<dwData>.bin; false when it cannot.
bool DumpMessage(const std::string& folder, unsigned sequence, uint32_t dwData, const std::vector<uint8_t>& data) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04u-%u.bin", sequence, dwData);
    FILE* out = std::fopen((folder + name).c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    return std::fclose(out) == 0 && written;
}

void LogMessage(FILE* log, uint32_t dwData, const std::vector<uint8_t>& data) {
    std::string text;
    const bool clean = DecodeCopyDataText(data, text);
    std::fprintf(log, "dwData=%u\tcbData=%zu\ttext=%s\tpadding=%s%s\n", dwData, data.size(),
                 Escaped(text).c_str(), Padding(data).c_str(), clean ? "" : "\tutf16=invalid");
    std::fflush(log);
}

struct Output {
    FILE* log;
    std::string dumpFolder;  // empty: no dumps
    unsigned sequence = 0;   // messages received so far
};

// Handles every message of one connection; each is logged (and dumped) before
// it is answered, so the sender's wait covers it.
void Serve(int client, Output& out, uint32_t replyValue, const sigset_t& waitMask) {
    FILE* log = out.log;
    for (;;) {
        uint8_t header[8];
        if (ReadExactly(client, header, sizeof header, waitMask) != 1) return;
        const uint32_t dwData = ReadLe32(header);
        const uint32_t cbData = ReadLe32(header + 4);
        if (cbData > SUITE_MAX_DATA_BYTES) {
            std::fprintf(log, "dwData=%u\tcbData=%u\trefused=too-large\n", dwData, cbData);
            std::fflush(log);
            return;
        }
        std::vector<uint8_t> data(cbData);
        if (cbData && ReadExactly(client, data.data(), cbData, waitMask) != 1) return;
        LogMessage(log, dwData, data);
        ++out.sequence;
        if (!out.dumpFolder.empty() && !DumpMessage(out.dumpFolder, out.sequence, dwData, data)) {
            std::fprintf(log, "dump=failed\t%s\n", out.dumpFolder.c_str());
            std::fflush(log);
        }
        std::vector<uint8_t> reply;
        AppendLe32(reply, replyValue);
        if (::send(client, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size())) return;
    }
}

int Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "orvel-suite: %s: %s\n", what, path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    long seconds = -1;
    std::string logPath;
    std::string dumpFolder;
    uint32_t replyValue = 1;  // what the suite answers a processed message
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (arg == "--dump" && i + 1 < argc) {
            dumpFolder = argv[++i];
        } else if (arg == "--reply" && i + 1 < argc) {
            replyValue = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: orvel-suite [--seconds N] [--log FILE] [--dump FOLDER] [--reply N]\n");
            return 2;
        }
    }

    std::string path;
    if (SuiteSocketPath(path, true) != SuiteResult::Ok)
        return Fail("the socket's folder is missing or not private to this user",
                    std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "temporary folder");
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return Fail("not a socket, remove it first", path);
        if (FindSuiteWindow()) return Fail("another suite is already listening", path);
        ::unlink(path.c_str());  // left behind by a suite that ended abruptly
    }

    FILE* log = stdout;
    if (!logPath.empty() && !(log = std::fopen(logPath.c_str(), "a"))) return Fail("cannot open the log", logPath);

    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const mode_t oldMask = ::umask(077);
    const bool bound = listener.get() >= 0 && ::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(listener.get(), 16) != 0) return Fail("cannot listen", path);
    struct stat mine;
    ::stat(path.c_str(), &mine);
    std::fprintf(stderr, "orvel-suite: listening on %s\n", path.c_str());

    Output out{log, dumpFolder};
    const Clock::time_point end =
        seconds >= 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
    while (!g_stop) {
        const Clock::time_point deadline = seconds >= 0 ? end : Clock::now() + std::chrono::hours(24);
        if (!WaitReadable(listener.get(), deadline, waitMask)) {
            if (seconds >= 0 && Clock::now() >= end) break;
            continue;
        }
        UniqueFd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() >= 0) Serve(client.get(), out, replyValue, waitMask);
    }

    // Remove the socket only when it is still the one this suite made.
    struct stat now;
    if (::stat(path.c_str(), &now) == 0 && now.st_ino == mine.st_ino && now.st_dev == mine.st_dev)
        ::unlink(path.c_str());
    if (log != stdout) std::fclose(log);
    return 0;
}
