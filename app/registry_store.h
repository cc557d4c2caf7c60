// Registry store: the typed settings of one registry root kept in one text file
// in the .reg format (UTF-8), e.g. $XDG_CONFIG_HOME/registry/HKEY_CURRENT_USER.reg.
// Every change is a read-modify-write under an advisory lock with an atomic
// replace, so the suite's settings writer and the editor never clobber each other.
#pragma once

#include <cstdint>
#include <string>

// Value types with the registry's own numbers; any other number is kept as it is.
enum RegValueType : uint32_t {
    REG_SZ = 1,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

struct RegValue {
    uint32_t type = REG_SZ;
    // REG_SZ: the text in UTF-8, no terminator; REG_DWORD: 4 bytes little-endian;
    // every other type: the raw bytes.
    std::string bytes;

    static RegValue String(std::string text) { return {REG_SZ, std::move(text)}; }
    static RegValue Dword(uint32_t value);
    static RegValue Binary(std::string rawBytes) { return {REG_BINARY, std::move(rawBytes)}; }
    bool operator==(const RegValue&) const = default;
};

enum class RegStoreResult {
    Ok,
    NotFound,         // no such key or value (also: no store file yet)
    Unreadable,       // the store file exists but cannot be read (not a file, I/O error)
    Corrupt,          // the store file is larger than any store of ours
    WriteFailed,      // the change could not be written; the old store is intact
    InvalidArgument,  // empty or malformed key or value name
};

class RegistryStore {
public:
    // rootName: "HKEY_CURRENT_USER" and the like; the file is <folder>/<rootName>.reg
    // with the folder taken from the environment now (see RegistryFolder).
    explicit RegistryStore(std::string rootName);

    // $XDG_CONFIG_HOME/registry, with XDG_CONFIG_HOME defaulting to ~/.config.
    static std::string RegistryFolder();

    const std::string& FilePath() const { return m_filePath; }

    // Key paths are relative to the root, segments separated by '\'; key and
    // value names compare without regard to ASCII letter case. An empty value
    // name is the key's default value.
    RegStoreResult ReadValue(const std::string& key, const std::string& name, RegValue& out) const;
    RegStoreResult KeyExists(const std::string& key) const;
    // Lines of the store file that could not be read and are skipped (0 for a
    // sound or missing file); the next change keeps the file as it was beside
    // it as .bad and writes every value that was read.
    int DamagedLines() const;
    // Creates the key when missing; *created tells whether it was missing.
    RegStoreResult CreateKey(const std::string& key, bool* created);
    RegStoreResult WriteValue(const std::string& key, const std::string& name, const RegValue& value);
    RegStoreResult DeleteValue(const std::string& key, const std::string& name);
    // Deletes the key with all its subkeys.
    RegStoreResult DeleteKey(const std::string& key);

private:
    std::string m_rootName;
    std::string m_filePath;
};
