// Suite window: socket path with its folder checks, the client side of the
// message exchange, and the UTF-16 data blocks.
#include "suite_window.h"

#include "little_endian.h"
#include "unique_fd.h"
#include "utf16_text.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Finds the suite's socket, exchanges one message per connection with it, and packs or unpacks the
// UTF-16LE text such messages carry. FindSuiteWindow and SendCopyData both get the path from
// SuiteSocketPath, which yields one only after PrivateFolder accepts the folder, and then pass it
// to Connect. SendCopyData writes header and data, then reads the reply, with WaitFor holding both
// phases to one deadline. The standalone flag at the end is separate state that the sending code
// does not consult.
bool PrivateFolder(const std::string& folder) {
    struct stat st;
    // lstat does not follow links, so a link to a private folder fails S_ISDIR. The mask 077
    // covers the group and other bits: mode 0700 passes, 0750 does not.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

bool Connect(const UniqueFd& s, const std::string& path) {
    if (s.get() < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy includes the terminator and has no length check of its own; it relies on
    // SuiteSocketPath having refused paths that do not fit sun_path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int r;
    do r = ::connect(s.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped at zero because poll takes a negative timeout as "wait for ever".
    return left > 0 ? int(left) : 0;
}

// Waits for the socket to become ready for events; false on timeout or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        // The time left is worked out again after each interrupting signal, so signals cannot
        // stretch the wait past the deadline.
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        // poll also returns a positive count for a hang-up or socket error; the send or recv that
        // follows then reports it.
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

void AppendUtf16Le(const std::u16string& units, std::vector<uint8_t>& out) {
    for (char16_t u : units) {
        out.push_back(uint8_t(u & 0xFF));
        out.push_back(uint8_t(u >> 8));
    }
}

}  // namespace

SuiteResult SuiteSocketPath(std::string& path, bool createFolder) {
    path.clear();
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is ignored and the temp-dir folder is used instead.
    if (runtime && runtime[0] == '/') {
        folder = runtime;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/" + SUITE_WINDOW_CLASS + "-" +
                 std::to_string(::getuid());
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0) {
            if (errno != ENOENT) return SuiteResult::UnsafeFolder;
            if (!createFolder) return SuiteResult::NotFound;
            // EEXIST is accepted because another process may create the folder between lstat and
            // mkdir; the check below still decides whether it can be used.
            if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return SuiteResult::UnsafeFolder;
        }
    }
    if (!PrivateFolder(folder)) return SuiteResult::UnsafeFolder;
    const std::string candidate = folder + "/" + SUITE_WINDOW_CLASS;
    // Equal length is refused too, since the terminator needs the last byte.
    if (candidate.size() >= sizeof(sockaddr_un{}.sun_path)) return SuiteResult::UnsafeFolder;
    path = candidate;
    return SuiteResult::Ok;
}

bool FindSuiteWindow() {
    std::string path;
    UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return SuiteSocketPath(path, false) == SuiteResult::Ok && Connect(s, path);
}

SuiteResult SendCopyData(uint32_t dwData, const std::vector<uint8_t>& data, uint32_t* reply, int timeoutMs) {
    if (reply) *reply = 0;
    if (data.size() > SUITE_MAX_DATA_BYTES) return SuiteResult::TooLarge;
    std::string path;
    const SuiteResult where = SuiteSocketPath(path, false);
    if (where != SuiteResult::Ok) return where;
    UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!Connect(s, path)) return SuiteResult::NotFound;

    // The clock starts once connected and is shared by sending and receiving: with 30000 ms, a
    // send that takes 10000 leaves 20000 for the reply.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> message;
    message.reserve(8 + data.size());
    AppendLe32(message, dwData);
    AppendLe32(message, uint32_t(data.size()));
    message.insert(message.end(), data.begin(), data.end());
    size_t sent = 0;
    while (sent < message.size()) {
        if (!WaitFor(s.get(), POLLOUT, deadline)) return SuiteResult::SendFailed;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process. MSG_DONTWAIT keeps a full buffer from blocking past the deadline; a
        // partial send just advances sent.
        const ssize_t n = ::send(s.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return SuiteResult::SendFailed;
        sent += size_t(n);
    }
    uint8_t answer[4];
    size_t got = 0;
    while (got < sizeof answer) {
        if (!WaitFor(s.get(), POLLIN, deadline)) return SuiteResult::NoReply;
        const ssize_t n = ::recv(s.get(), answer + got, sizeof answer - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the peer closed before all four bytes came.
        if (n <= 0) return SuiteResult::NoReply;
        got += size_t(n);
    }
    if (reply) *reply = ReadLe32(answer);
    return SuiteResult::Ok;
}

bool MakeCopyDataBlock(const std::string& utf8, std::vector<uint8_t>& block) {
    block.clear();
    // Paths are bytes: one that is not UTF-8 reaches the suite whole (utf16_text.h).
    const std::u16string units = FileTextToUtf16(utf8);
    // 259 units need 520 bytes with the terminator and fit; 260 need 522 and are refused.
    if ((units.size() + 1) * 2 > SUITE_BLOCK_BYTES) return false;
    AppendUtf16Le(units, block);
    // The zeros added here supply both the terminator and the padding.
    block.resize(SUITE_BLOCK_BYTES, 0);
    return true;
}

bool MakeCopyDataText(const std::string& utf8, std::vector<uint8_t>& data) {
    data.clear();
    const std::u16string units = FileTextToUtf16(utf8);
    if ((units.size() + 1) * 2 > SUITE_MAX_DATA_BYTES) return false;
    AppendUtf16Le(units, data);
    data.push_back(0);
    data.push_back(0);
    return true;
}

bool DecodeCopyDataText(const std::vector<uint8_t>& data, std::string& utf8) {
    std::u16string units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t u = char16_t(data[i] | (data[i + 1] << 8));
        if (u == 0) break;
        units += u;
    }
    // An odd length is accepted only if a terminator was found before the stray byte: five bytes
    // holding one unit and its terminator pass (4 <= 5), three bytes holding one unit and no
    // terminator fail (4 > 3).
    const bool evenOrTerminated = data.size() % 2 == 0 || units.size() * 2 + 2 <= data.size();
    // The conversion stands first so that utf8 is filled even when the length test makes the
    // result false.
    return Utf16ToFileText(units, utf8) && evenOrTerminated;
}

const char* SuiteResultName(SuiteResult result) {
    switch (result) {
        case SuiteResult::Ok: return "delivered";
        case SuiteResult::NotFound: return "no suite listening";
        case SuiteResult::UnsafeFolder: return "the socket's folder is not private";
        case SuiteResult::SendFailed: return "the connection broke";
        case SuiteResult::NoReply: return "no reply";
        case SuiteResult::TooLarge: return "message too large";
    }
    return "unknown";
}

namespace {

bool g_bStandalone = false;

}  // namespace

void SetStandaloneMode(bool standalone) { g_bStandalone = standalone; }

bool IsStandaloneMode() { return g_bStandalone; }
