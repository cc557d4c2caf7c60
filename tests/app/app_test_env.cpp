// Test environment of the shell tests.
#include "app_test_env.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// The old value is copied before the change, because setenv may invalidate the pointer getenv
// returned. An unset variable leaves m_old empty, which keeps it distinct from one set to "".
ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// Mode 0700 gives access to the owner alone, as XDG_RUNTIME_DIR requires.
static std::string MakePrivateFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
    return path;
}

// m_dir is declared first, so it exists when these initialisers use it and outlives the restoring
// of the variables.
ShellTest::ShellTest()
    : m_config("XDG_CONFIG_HOME", m_dir.File("config")),
      m_runtime("XDG_RUNTIME_DIR", MakePrivateFolder(m_dir.File("run"))),
      m_tmp("TMPDIR", MakePrivateFolder(m_dir.File("tmp"))) {}

std::vector<std::string> ShellTest::StoreFolderEntries() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.File("config/registry"), ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes are widened to unsigned before shifting; FD FF FF FF gives -3. The caller must guarantee
// four bytes from offset.
int32_t FieldAt(const std::vector<uint8_t>& b, size_t offset) {
    return int32_t(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
                   uint32_t(b[offset + 3]) << 24);
}

std::string Repeat(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}
