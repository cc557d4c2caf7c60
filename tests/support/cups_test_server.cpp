// Private print server: configuration files, PPDs and printers.conf written
// before cupsd starts (no administration requests needed), the daemon as a
// child process, a bounded wait for its first answer, and its shutdown.
#include "cups_test_server.h"

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs a throwaway cupsd for one test. The constructor makes a temporary folder, remembers
// CUPS_SERVER and calls Start, which writes the whole configuration before it forks the daemon,
// points libcups at the socket and polls until an IPP request succeeds. A failed start leaves its
// reason in m_error and is undone by Stop, which the destructor also calls before it deletes the
// folder. m_pid ties the steps together: it is positive while there is a child still to be reaped.
constexpr auto kStartWait = std::chrono::seconds(30);
constexpr auto kStopWait = std::chrono::seconds(10);

// The flush comes before the check because buffered text may fail only when it reaches the disk. A
// file that could not be opened also gives false.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

std::string Ppd(const CupsTestQueue& queue) {
    std::ostringstream ppd;
    ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TESTPDF.PPD\"\n"
           "*Manufacturer: \"Test\"\n*Product: \"(Test PDF)\"\n*ModelName: \"Test PDF\"\n"
           "*ShortNickName: \"Test PDF\"\n*NickName: \"Test PDF\"\n*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
           "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
           "*cupsVersion: 2.4\n*cupsManualCopies: True\n";
    // A filter that fails every job stands for a broken driver.
    ppd << "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 "
        << (queue.failingFilter ? "/bin/false" : "-") << "\"\n";
    // The queue offers a single resolution, which is also its default: 300 gives "300dpi" as both
    // the default and the sole choice.
    ppd << "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
        << "*DefaultResolution: " << queue.defaultResolutionDpi << "dpi\n"
        << "*Resolution " << queue.defaultResolutionDpi << "dpi/" << queue.defaultResolutionDpi
        << " dpi: \"\"\n*CloseUI: *Resolution\n";
    struct Paper { const char* name; int w, h; const char* area; };
    // Each area is left, bottom, right, top in points, measured from the lower left corner. For A4
    // that leaves 595 - 577 = 18 at the right and 842 - 806 = 36 at the top, which the kA4 margin
    // constants in the header repeat, so change both together.
    const Paper papers[] = {{"A4", 595, 842, "18 36 577 806"},
                            {"Letter", 612, 792, "18 36 594 756"},
                            {"A5", 420, 595, "18 36 402 559"}};
    for (const char* ui : {"PageSize", "PageRegion"}) {
        ppd << "*OpenUI *" << ui << ": PickOne\n*OrderDependency: 10 AnySetup *" << ui << "\n*Default" << ui
            << ": A4\n";
        for (const Paper& p : papers)
            ppd << "*" << ui << " " << p.name << "/" << p.name << ": \"<</PageSize[" << p.w << " " << p.h
                << "]>>setpagedevice\"\n";
        ppd << "*CloseUI: *" << ui << "\n";
    }
    ppd << "*DefaultImageableArea: A4\n*DefaultPaperDimension: A4\n";
    for (const Paper& p : papers)
        ppd << "*ImageableArea " << p.name << "/" << p.name << ": \"" << p.area << "\"\n*PaperDimension " << p.name
            << "/" << p.name << ": \"" << p.w << " " << p.h << "\"\n";
    return ppd.str();
}

}  // namespace

CupsTestServer::CupsTestServer(const std::vector<CupsTestQueue>& queues) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/orvel-cups-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        m_error = "cannot create the server's folder";
        return;
    }
    m_dir = buf.data();
    m_socket = m_dir + "/cups.sock";
    // The value is copied here because Start overwrites the variable. The flag keeps an unset
    // variable apart from one set to an empty string, so that Stop can restore either.
    if (const char* env = std::getenv("CUPS_SERVER")) {
        m_hadServerEnv = true;
        m_savedServerEnv = env;
    }
    m_running = Start(queues);
    // Start can fail with the daemon still running and the environment already changed. Stop
    // undoes both and leaves m_error as it is.
    if (!m_running) Stop();
}

CupsTestServer::~CupsTestServer() {
    Stop();
    // The daemon has ended by now, so it no longer writes into the folder being deleted. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

bool CupsTestServer::Start(const std::vector<CupsTestQueue>& queues) {
    // Started as root, cupsd runs its filters as its unprivileged user, who
    // must reach the spool inside this folder.
    chmod(m_dir.c_str(), 0755);
    for (const char* sub : {"/root", "/root/ppd", "/spool", "/spool/tmp", "/cache", "/state", "/log"})
        fs::create_directories(m_dir + sub);
    bool ok = WriteText(m_dir + "/root/cupsd.conf",
                        "Listen " + m_socket + "\nBrowsing No\nBrowseLocalProtocols none\nWebInterface No\n"
                        "DefaultAuthType None\nLogLevel info\nMaxLogSize 0\nPreserveJobFiles No\n"
                        "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
    // The spool, cache, state and logs all lie below m_dir, so they go when the folder is removed.
    // FileDevice permits the file: device URIs that the queues use.
    ok = ok && WriteText(m_dir + "/root/cups-files.conf",
                         "ServerRoot " + m_dir + "/root\nRequestRoot " + m_dir + "/spool\nTempDir " + m_dir +
                             "/spool/tmp\nCacheDir " + m_dir + "/cache\nStateDir " + m_dir + "/state\nErrorLog " +
                             m_dir + "/log/error_log\nAccessLog " + m_dir + "/log/access_log\nPageLog " + m_dir +
                             "/log/page_log\nFileDevice Yes\n");
    std::string printers;
    for (const CupsTestQueue& q : queues) {
        // cupsd finds a queue's PPD by name, so the file must be called after the queue exactly as
        // printers.conf spells it.
        ok = ok && WriteText(m_dir + "/root/ppd/" + q.name + ".ppd", Ppd(q));
        // The tag both opens and closes the block: a default queue "a" is written as
        // <DefaultPrinter a> up to </DefaultPrinter>.
        const char* tag = q.isDefault ? "DefaultPrinter" : "Printer";
        printers += std::string("<") + tag + " " + q.name + ">\nInfo " + q.name + "\nDeviceURI file://" +
                    OutputPath(q.name) + "\nState Idle\nAccepting Yes\nShared No\n</" + tag + ">\n";
    }
    ok = ok && WriteText(m_dir + "/root/printers.conf", printers);
    if (!ok) {
        m_error = "cannot write the server's configuration in " + m_dir;
        return false;
    }

    // These strings are built before the fork, so the child has little left to do before it
    // becomes cupsd.
    const std::string conf = m_dir + "/root/cupsd.conf", files = m_dir + "/root/cups-files.conf";
    const std::string out = m_dir + "/log/cupsd.out";
    m_pid = fork();
    if (m_pid < 0) {
        m_error = "fork failed";
        return false;
    }
    if (m_pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) { dup2(fd, 1); dup2(fd, 2); }
        // With -f cupsd stays in the foreground, so m_pid is the daemon itself and the later kill
        // and waitpid calls reach it.
        execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        // _exit skips the test process's exit handlers and buffered output, which the child
        // inherited as copies.
        _exit(127);
    }
    // The variable serves programs the test starts later; cupsSetServer serves libcups in this
    // process.
    setenv("CUPS_SERVER", m_socket.c_str(), 1);
    cupsSetServer(m_socket.c_str());
    return WaitUntilAnswering();
}

bool CupsTestServer::WaitUntilAnswering() {
    const auto deadline = std::chrono::steady_clock::now() + kStartWait;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looking for a dead child first ends the wait at once instead of after 30 seconds.
        // waitpid has reaped it here, so m_pid is reset to keep Stop from signalling that number.
        // The message shows the raw wait status: exit code 127 from a failed exec appears as
        // 32512.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "cupsd exited (status " + std::to_string(status) + "): " + LogTail();
            return false;
        }
        if (http_t* http = httpConnect2(m_socket.c_str(), ippPort(), nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1,
                                        1000, nullptr)) {
            // A full request proves more than an open connection does. cupsDoRequest frees the
            // request itself, so just the response is deleted below.
            ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
            // IPP success codes are the lowest values and errors start at 0x0400, so one
            // comparison accepts the whole success range.
            const bool answered = response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
            ippDelete(response);
            httpClose(http);
            if (answered) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_error = "cupsd did not answer within the wait: " + LogTail();
    return false;
}

// Can run twice, after a failed start and again from the destructor: once m_pid is -1 the first
// block is skipped, and restoring the environment again changes nothing.
void CupsTestServer::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + kStopWait;
        int status = 0;
        // waitpid gives 0 while the child still runs; its pid or an error ends the loop.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(m_pid, SIGKILL);
                // This wait may block because SIGKILL cannot be ignored, and it leaves no zombie
                // behind.
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    if (m_hadServerEnv)
        setenv("CUPS_SERVER", m_savedServerEnv.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    // Null drops the override, so libcups works out its server afresh.
    cupsSetServer(nullptr);
    m_running = false;
}

// Gives at most the last 2000 bytes of each log, the daemon's own output first: a log of 5000
// bytes starts at byte 3000. A log that does not exist adds nothing.
std::string CupsTestServer::LogTail() const {
    std::string text;
    for (const char* name : {"/log/cupsd.out", "/log/error_log"}) {
        std::ifstream in(m_dir + name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        const std::string s = all.str();
        text += s.size() > 2000 ? s.substr(s.size() - 2000) : s;
    }
    return text;
}
