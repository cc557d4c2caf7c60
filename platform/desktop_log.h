// The program's log over the toolkit's logging (wxLog): each record one line on
// standard error, "ORVELImageEditor: error: text", and in the system log (the
// journal, where it runs) unless standard error already goes to the journal.
// Opens, saves, hand-overs and failures are logged with their result codes,
// never page contents; debug and trace records and status texts are not.
#pragma once

#include <wx/log.h>

#include <string>

class CDesktopLog : public wxLog {
public:
    // ident names the program in every line and in the system log.
    explicit CDesktopLog(std::string ident);
    ~CDesktopLog() override;
    CDesktopLog(const CDesktopLog&) = delete;
    CDesktopLog& operator=(const CDesktopLog&) = delete;

    // The line written to standard error for a record; empty for records that
    // are not logged.
    static std::string FormatLine(const std::string& ident, wxLogLevel level, const std::string& text);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::string m_ident;
    bool m_bSystemLog;  // false when standard error is the journal already
};

// Makes a CDesktopLog for ident the active log target (the toolkit owns it).
void InstallDesktopLog(const std::string& ident);

// True when standard error is the journal's stream: $JOURNAL_STREAM holds its
// "device:inode", which systemd sets for the processes it connects to the journal.
bool StderrIsJournal();
