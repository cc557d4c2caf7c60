// The suite's closing notification (dwData 1): the document number, and the
// paths of the files the suite must take up. Without a listening suite the
// user is told (message 195).
#pragma once

#include <string>
#include <vector>

class ISaveHost;

class CSuiteNotice {
public:
    explicit CSuiteNotice(ISaveHost& host) : m_host(host) {}
    CSuiteNotice(const CSuiteNotice&) = delete;
    CSuiteNotice& operator=(const CSuiteNotice&) = delete;

    void NotifySuiteFiles(const std::vector<std::string>& paths);

private:
    ISaveHost& m_host;
};
