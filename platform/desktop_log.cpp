// The desktop log target: one line a record on standard error, and syslog(3),
// which reaches the journal wherever the journal owns the system log socket.
#include "desktop_log.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

bool IsLogged(wxLogLevel level) { return level <= wxLOG_Info && level != wxLOG_Status; }

int SyslogPriority(wxLogLevel level) {
    if (level <= wxLOG_Error) return LOG_ERR;
    return level == wxLOG_Warning ? LOG_WARNING : LOG_INFO;
}

}  // namespace

bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream) return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat st;
    return fstat(STDERR_FILENO, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

CDesktopLog::CDesktopLog(std::string ident) : m_ident(std::move(ident)), m_bSystemLog(!StderrIsJournal()) {
    if (m_bSystemLog) openlog(m_ident.c_str(), LOG_PID, LOG_USER);
}

CDesktopLog::~CDesktopLog() {
    if (m_bSystemLog) closelog();
}

std::string CDesktopLog::FormatLine(const std::string& ident, wxLogLevel level, const std::string& text) {
    if (!IsLogged(level)) return {};
    // One record, one line: a line break inside a text would split it.
    std::string flat = text;
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    const char* kind = level <= wxLOG_Error ? "error: " : level == wxLOG_Warning ? "warning: " : "";
    return ident + ": " + kind + flat + "\n";
}

void CDesktopLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) {
    const std::string text = msg.utf8_string();
    const std::string line = FormatLine(m_ident, level, text);
    if (line.empty()) return;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (m_bSystemLog) syslog(SyslogPriority(level), "%s", line.substr(m_ident.size() + 2).c_str());
}

void InstallDesktopLog(const std::string& ident) { delete wxLog::SetActiveTarget(new CDesktopLog(ident)); }
