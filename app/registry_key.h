// CRegistryKey: one open registry key at a time with typed reads and writes,
// over the file-backed store of registry_store.h. theRegistry is the one
// instance that start-up, the main frame and the control-bar state share.
// Every call answers 1 for success and 0 for failure; failures are silent.
#pragma once

#include "registry_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Root indices of Open, in the registry's order.
enum RegRootIndex : int {
    REG_ROOT_CLASSES_ROOT = 0,
    REG_ROOT_CURRENT_CONFIG = 1,
    REG_ROOT_CURRENT_USER = 2,  // the only root the editor uses
    REG_ROOT_DYN_DATA = 3,
    REG_ROOT_LOCAL_MACHINE = 4,
    REG_ROOT_PERFORMANCE_DATA = 5,
    REG_ROOT_USERS = 6,
};

// Text buffer of ReadString in UTF-16 characters, terminator included: values
// of up to 255 characters are read, longer ones are not read at all.
inline constexpr size_t REG_STRING_BUFFER_CHARS = 256;

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Closes any open key, then creates or opens subkey under the root;
    // *created (optional) tells whether the key was missing before.
    int Open(int rootIndex, const std::string& subkey, bool* created = nullptr);
    void Close();
    bool IsOpen() const { return m_hKey != nullptr; }

    // With close set, a successful call closes the key afterwards.
    // out = 0 first; reads only a value of type REG_DWORD.
    int ReadDword(uint32_t& out, const std::string& name, bool close);
    int WriteDword(uint32_t value, const std::string& name, bool close);
    // out emptied first; reads only REG_SZ, and only a text that fits a buffer
    // of bufferChars UTF-16 characters with its terminator.
    int ReadString(std::string& out, const std::string& name, bool close,
                   size_t bufferChars = REG_STRING_BUFFER_CHARS);
    // out cleared first; reads only REG_BINARY, exactly as many bytes as stored.
    int ReadBinary(std::vector<uint8_t>& out, const std::string& name, bool close);
    int WriteBinary(const void* data, size_t sizeBytes, const std::string& name, bool close);

private:
    struct OpenKey {
        RegistryStore store;
        std::string path;
    };
    // Reads a value when a key is open and the value has the wanted type.
    bool ReadTyped(uint32_t type, const std::string& name, RegValue& out);
    // The call's answer; closes the key after a success when asked.
    int Finish(bool ok, bool close);

    std::unique_ptr<OpenKey> m_hKey;  // null when no key is open
};

extern CRegistryKey theRegistry;
