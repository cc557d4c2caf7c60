// What the page store needs of the application object: the temporary folder,
// the process id, and the working-copy flag it sets after a load-time
// conversion. The application object implements it; tests give their own.
#pragma once

#include <string>

class IPageStoreHost {
public:
    virtual ~IPageStoreHost() = default;
    virtual std::string GetTempPath() const = 0;  // folder for temporary files
    virtual int GetProcessId() const = 0;
    virtual void SetWorkCopyReady() = 0;          // m_bWorkCopyReady = 1
};
