// Test environment of the shell tests: each test gets its own settings folder
// (XDG_CONFIG_HOME), runtime folder (XDG_RUNTIME_DIR) and temporary folder
// (TMPDIR), restored afterwards, so no test sees another's store or socket.
#pragma once

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <optional>
#include <string>
#include <vector>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    std::string StorePath() const { return m_dir.File("config/registry/HKEY_CURRENT_USER.reg"); }
    // Names in the store's folder, sorted.
    std::vector<std::string> StoreFolderEntries() const;

    TestDir m_dir;
    ScopedEnv m_config;
    ScopedEnv m_runtime;
    ScopedEnv m_tmp;
};

// The signed little-endian 32-bit field at a byte offset of a record.
int32_t FieldAt(const std::vector<uint8_t>& record, size_t offset);

// count copies of unit, one after another.
std::string Repeat(const std::string& unit, size_t count);
