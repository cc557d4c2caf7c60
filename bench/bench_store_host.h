// What the page store asks of its application, for the figures that drive a
// store without the editor: a temporary folder of the figure's own (made
// here) and this process's id.
#pragma once

#include "page_store_host.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

class BenchStoreHost : public IPageStoreHost {
public:
    explicit BenchStoreHost(std::string temp) : m_temp(std::move(temp)) { std::filesystem::create_directories(m_temp); }
    std::string GetTempPath() const override { return m_temp; }
    int GetProcessId() const override { return int(getpid()); }
    void SetWorkCopyReady() override {}

private:
    std::string m_temp;
};
