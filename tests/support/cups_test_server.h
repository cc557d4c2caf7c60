// A private print server for one test: cupsd in a folder of its own, listening
// on a Unix socket there, with queues whose PPD passes PDF through pdftopdf
// to a file: device. libcups in this process (and CUPS_SERVER for programs it
// starts) points at it while it lives; it is stopped at the end of scope.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct CupsTestQueue {
    std::string name;
    bool isDefault = false;
    int defaultResolutionDpi = 300;  // the PPD's DefaultResolution
    bool failingFilter = false;      // the queue's filter fails every job
};

class CupsTestServer {
public:
    // Starts cupsd with the queues and waits (bounded) until it answers.
    explicit CupsTestServer(const std::vector<CupsTestQueue>& queues);
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    bool Running() const { return m_running; }
    const std::string& Error() const { return m_error; }  // why it is not running
    const std::string& SocketPath() const { return m_socket; }
    // The file the queue's jobs are written to (absent until a job has printed).
    std::string OutputPath(const std::string& queue) const { return m_dir + "/out-" + queue + ".pdf"; }

    // The server's paper for tests: A4 with the PPD's margins, points.
    static constexpr double kA4LeftMarginPt = 18;
    static constexpr double kA4TopMarginPt = 36;
    static constexpr double kA4RightMarginPt = 18;
    static constexpr double kA4BottomMarginPt = 36;

private:
    bool Start(const std::vector<CupsTestQueue>& queues);
    bool WaitUntilAnswering();
    void Stop();
    std::string LogTail() const;

    std::string m_dir;
    std::string m_socket;
    std::string m_error;
    std::string m_savedServerEnv;
    bool m_hadServerEnv = false;
    pid_t m_pid = -1;
    bool m_running = false;
};
