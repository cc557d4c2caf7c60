// Registry store: parsing and writing the .reg text, the lock, each write an atomic replace.
// A store file that cannot be parsed is never overwritten: the first write after
// it moves it aside as <file>.bad (or .bad.1, .bad.2, ...) and starts a new store.
#include "registry_store.h"

#include "atomic_file.h"
#include "little_endian.h"
#include "unique_fd.h"
#include "utf16_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
// A settings file beyond this is not one of ours; it is treated as corrupt.
constexpr off_t kMaxStoreBytes = 16 << 20;

struct Section {
    std::string path;  // full key path including the root name, as written
    std::vector<std::pair<std::string, RegValue>> values;
};

struct Document {
    std::vector<Section> sections;
};

// Windows folds case over all of Unicode; ASCII covers every name this program uses.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// True when path names the key itself or one of its subkeys.
bool IsSameOrBelow(const std::string& path, const std::string& key) {
    if (path.size() < key.size() || !SameName(path.substr(0, key.size()), key)) return false;
    return path.size() == key.size() || path[key.size()] == '\\';
}

bool HasControlChar(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool ValidKey(const std::string& key) {
    if (key.empty() || key.front() == '\\' || key.back() == '\\' || HasControlChar(key)) return false;
    if (key.find("\\\\") != std::string::npos || !IsValidUtf8(key)) return false;
    return true;
}

bool ValidName(const std::string& name) { return !HasControlChar(name) && IsValidUtf8(name); }

// ---- parsing -------------------------------------------------------------

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at line[pos] (pos on the opening quote) with the escapes \\ and \".
bool ParseQuoted(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size() || (line[pos] != '\\' && line[pos] != '"')) return false;
        }
        out += line[pos];
    }
    return false;
}

bool ParseHexBytes(const std::string& list, std::string& out) {
    out.clear();
    size_t pos = 0;
    while (pos < list.size()) {
        if (pos + 2 > list.size()) return false;
        const int hi = HexDigit(list[pos]);
        const int lo = HexDigit(list[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        pos += 2;
        if (pos == list.size()) break;
        if (list[pos] != ',' || ++pos == list.size()) return false;
    }
    return true;
}

// The data after '=': "text", dword:xxxxxxxx, hex:.. or hex(N):..
bool ParseData(const std::string& data, RegValue& out) {
    if (!data.empty() && data[0] == '"') {
        size_t pos = 0;
        out.type = REG_SZ;
        return ParseQuoted(data, pos, out.bytes) && pos == data.size();
    }
    if (data.rfind("dword:", 0) == 0) {
        const std::string digits = data.substr(6);
        if (digits.empty() || digits.size() > 8) return false;
        uint32_t v = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + uint32_t(d);
        }
        out = RegValue::Dword(v);
        return true;
    }
    uint32_t type = REG_BINARY;
    size_t listStart;
    if (data.rfind("hex:", 0) == 0) {
        listStart = 4;
    } else if (data.rfind("hex(", 0) == 0) {
        const size_t close = data.find("):", 4);
        if (close == std::string::npos || close == 4 || close > 12) return false;
        type = 0;
        for (size_t i = 4; i < close; ++i) {
            const int d = HexDigit(data[i]);
            if (d < 0) return false;
            type = type * 16 + uint32_t(d);
        }
        listStart = close + 2;
    } else {
        return false;
    }
    std::string raw;
    if (!ParseHexBytes(data.substr(listStart), raw)) return false;
    if (type == REG_SZ) {
        // A text stored as UTF-16LE bytes, with or without its terminator.
        if (raw.size() % 2) return false;
        std::u16string units;
        for (size_t i = 0; i < raw.size(); i += 2)
            units += char16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8));
        if (!units.empty() && units.back() == 0) units.pop_back();
        if (units.find(char16_t(0)) != std::u16string::npos) return false;
        out.type = REG_SZ;
        return Utf16ToUtf8(units, out.bytes);
    }
    if (type == REG_DWORD && raw.size() == 4) {
        out = {REG_DWORD, raw};
        return true;
    }
    out = {type, raw};
    return true;
}

Section* FindSection(Document& doc, const std::string& path) {
    for (auto& s : doc.sections)
        if (SameName(s.path, path)) return &s;
    return nullptr;
}

RegValue* FindValue(Section& section, const std::string& name) {
    for (auto& [n, v] : section.values)
        if (SameName(n, name)) return &v;
    return nullptr;
}

void SetValue(Section& section, const std::string& name, const RegValue& value) {
    if (RegValue* existing = FindValue(section, name))
        *existing = value;  // the name keeps the letter case it was created with
    else
        section.values.emplace_back(name, value);
}

bool ParseDocument(std::string text, Document& doc) {
    doc.sections.clear();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (!IsValidUtf8(text)) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    bool headerSeen = false;
    Section* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty() || line[0] == ';') continue;
        if (!headerSeen) {
            if (line != kHeader) return false;
            headerSeen = true;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3 || line[1] == '-') return false;
            const std::string path = line.substr(1, line.size() - 2);
            if (!ValidKey(path)) return false;
            current = FindSection(doc, path);
            if (!current) {
                doc.sections.push_back({path, {}});
                current = &doc.sections.back();
            }
            continue;
        }
        if (!current) return false;
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, name)) {
            return false;
        }
        if (pos >= line.size() || line[pos] != '=') return false;
        std::string data = line.substr(pos + 1);
        // Long hex lists continue on the next lines after a trailing backslash.
        while (data.rfind("hex", 0) == 0 && !data.empty() && data.back() == '\\') {
            data.pop_back();
            if (++i >= lines.size()) return false;
            const size_t first = lines[i].find_first_not_of(" \t");
            if (first != std::string::npos) data += lines[i].substr(first);
        }
        RegValue value;
        if (!ParseData(data, value)) return false;
        SetValue(*current, name, value);
    }
    return headerSeen;
}

// ---- writing -------------------------------------------------------------

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string HexList(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        out += digits[uint8_t(bytes[i]) >> 4];
        out += digits[uint8_t(bytes[i]) & 15];
    }
    return out;
}

std::string FormatData(const RegValue& v) {
    char buf[32];
    if (v.type == REG_SZ) {
        if (!HasControlChar(v.bytes)) return Quote(v.bytes);
        // Line breaks and other control characters cannot stand in a quoted
        // text; such a text is kept as its UTF-16LE bytes with the terminator.
        std::u16string units;
        Utf8ToUtf16(v.bytes, units);
        std::string raw;
        for (char16_t u : units) {
            raw += char(u & 0xFF);
            raw += char(u >> 8);
        }
        return "hex(1):" + HexList(raw + std::string(2, '\0'));
    }
    if (v.type == REG_DWORD && v.bytes.size() == 4) {
        std::snprintf(buf, sizeof buf, "dword:%08x", ReadLe32(v.bytes.data()));
        return buf;
    }
    if (v.type == REG_BINARY) return "hex:" + HexList(v.bytes);
    std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
    return buf + HexList(v.bytes);
}

std::string FormatDocument(const Document& doc) {
    std::string out = std::string(kHeader) + "\n\n";
    for (const auto& s : doc.sections) {
        out += "[" + s.path + "]\n";
        for (const auto& [name, value] : s.values)
            out += (name.empty() ? std::string("@") : Quote(name)) + "=" + FormatData(value) + "\n";
        out += "\n";
    }
    return out;
}

// ---- files ---------------------------------------------------------------

// Exclusive advisory lock on <store>.lock, held for one read-modify-write.
class StoreLock {
public:
    explicit StoreLock(const std::string& storePath)
        : m_fd(::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (m_fd.get() >= 0) {
            int r;
            do r = ::flock(m_fd.get(), LOCK_EX);
            while (r != 0 && errno == EINTR);
            m_locked = r == 0;
        }
    }
    bool Locked() const { return m_locked; }  // released by closing the descriptor

private:
    UniqueFd m_fd;
    bool m_locked = false;
};

bool MakeFolders(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder != "/" && folder != "." && !MakeFolders(FolderOf(folder))) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

enum class ReadOutcome { Ok, Missing, Unreadable, TooLarge };

// Reads the whole store file. Readers take no lock: the file is only ever
// replaced by rename, so a reader sees either the old or the new store whole.
ReadOutcome ReadStoreFile(const std::string& path, std::string& text) {
    text.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadOutcome::Unreadable;
    if (st.st_size > kMaxStoreBytes) return ReadOutcome::TooLarge;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadOutcome::Unreadable;
        if (n == 0) break;
        text.append(buf, size_t(n));
        if (text.size() > size_t(kMaxStoreBytes)) return ReadOutcome::TooLarge;
    }
    return ReadOutcome::Ok;
}

RegStoreResult LoadDocument(const std::string& path, Document& doc) {
    std::string text;
    switch (ReadStoreFile(path, text)) {
        case ReadOutcome::Missing: doc.sections.clear(); return RegStoreResult::NotFound;
        case ReadOutcome::Unreadable: return RegStoreResult::Unreadable;
        case ReadOutcome::TooLarge: return RegStoreResult::Corrupt;
        case ReadOutcome::Ok: break;
    }
    return ParseDocument(std::move(text), doc) ? RegStoreResult::Ok : RegStoreResult::Corrupt;
}

// Moves an unreadable store aside under the first free name <path>.bad, .bad.1, ...
bool SetAside(const std::string& path) {
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + ".bad";
        if (n) target += '.' + std::to_string(n);
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0) continue;
        return ::rename(path.c_str(), target.c_str()) == 0;
    }
    return false;
}

// Read-modify-write under the lock. change() returns Ok to have the store
// written, anything else to leave it as it is.
RegStoreResult Modify(const std::string& path, const std::function<RegStoreResult(Document&)>& change) {
    if (!MakeFolders(FolderOf(path))) return RegStoreResult::WriteFailed;
    StoreLock lock(path);
    if (!lock.Locked()) return RegStoreResult::WriteFailed;
    Document doc;
    const RegStoreResult loaded = LoadDocument(path, doc);
    if (loaded == RegStoreResult::Unreadable) return RegStoreResult::WriteFailed;
    if (loaded == RegStoreResult::Corrupt) doc.sections.clear();
    const RegStoreResult changed = change(doc);
    if (changed != RegStoreResult::Ok) return changed;
    if (loaded == RegStoreResult::Corrupt && !SetAside(path)) return RegStoreResult::WriteFailed;
    const std::string bytes = FormatDocument(doc);
    return WriteFileAtomically(path, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); })
               ? RegStoreResult::Ok : RegStoreResult::WriteFailed;
}

}  // namespace

RegValue RegValue::Dword(uint32_t value) {
    std::vector<uint8_t> b;
    AppendLe32(b, value);
    return {REG_DWORD, std::string(b.begin(), b.end())};
}

RegistryStore::RegistryStore(std::string rootName)
    : m_rootName(std::move(rootName)), m_filePath(RegistryFolder() + "/" + m_rootName + ".reg") {}

std::string RegistryStore::RegistryFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (config && config[0] == '/') return std::string(config) + "/registry";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return std::string(home) + "/.config/registry";
}

RegStoreResult RegistryStore::ReadValue(const std::string& key, const std::string& name, RegValue& out) const {
    if (!ValidKey(key) || !ValidName(name)) return RegStoreResult::InvalidArgument;
    Document doc;
    const RegStoreResult loaded = LoadDocument(m_filePath, doc);
    if (loaded != RegStoreResult::Ok) return loaded;
    Section* section = FindSection(doc, m_rootName + "\\" + key);
    const RegValue* value = section ? FindValue(*section, name) : nullptr;
    if (!value) return RegStoreResult::NotFound;
    out = *value;
    return RegStoreResult::Ok;
}

RegStoreResult RegistryStore::KeyExists(const std::string& key) const {
    if (!ValidKey(key)) return RegStoreResult::InvalidArgument;
    Document doc;
    const RegStoreResult loaded = LoadDocument(m_filePath, doc);
    if (loaded != RegStoreResult::Ok) return loaded;
    for (const auto& s : doc.sections)
        if (IsSameOrBelow(s.path, m_rootName + "\\" + key)) return RegStoreResult::Ok;
    return RegStoreResult::NotFound;
}

RegStoreResult RegistryStore::CreateKey(const std::string& key, bool* created) {
    if (created) *created = false;
    if (!ValidKey(key)) return RegStoreResult::InvalidArgument;
    if (KeyExists(key) == RegStoreResult::Ok) return RegStoreResult::Ok;
    const std::string path = m_rootName + "\\" + key;
    bool added = false;
    const RegStoreResult r = Modify(m_filePath, [&](Document& doc) {
        for (const auto& s : doc.sections)
            if (IsSameOrBelow(s.path, path)) return RegStoreResult::NotFound;  // appeared meanwhile
        doc.sections.push_back({path, {}});
        added = true;
        return RegStoreResult::Ok;
    });
    if (r == RegStoreResult::NotFound) return RegStoreResult::Ok;
    if (created) *created = added && r == RegStoreResult::Ok;
    return r;
}

RegStoreResult RegistryStore::WriteValue(const std::string& key, const std::string& name, const RegValue& value) {
    if (!ValidKey(key) || !ValidName(name) || (value.type == REG_SZ && !IsValidUtf8(value.bytes)))
        return RegStoreResult::InvalidArgument;
    const std::string path = m_rootName + "\\" + key;
    return Modify(m_filePath, [&](Document& doc) {
        Section* section = FindSection(doc, path);
        if (!section) {
            doc.sections.push_back({path, {}});
            section = &doc.sections.back();
        }
        SetValue(*section, name, value);
        return RegStoreResult::Ok;
    });
}

RegStoreResult RegistryStore::DeleteValue(const std::string& key, const std::string& name) {
    if (!ValidKey(key) || !ValidName(name)) return RegStoreResult::InvalidArgument;
    const std::string path = m_rootName + "\\" + key;
    return Modify(m_filePath, [&](Document& doc) {
        Section* section = FindSection(doc, path);
        if (!section) return RegStoreResult::NotFound;
        auto& values = section->values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (SameName(it->first, name)) {
                values.erase(it);
                return RegStoreResult::Ok;
            }
        }
        return RegStoreResult::NotFound;
    });
}

RegStoreResult RegistryStore::DeleteKey(const std::string& key) {
    if (!ValidKey(key)) return RegStoreResult::InvalidArgument;
    const std::string path = m_rootName + "\\" + key;
    return Modify(m_filePath, [&](Document& doc) {
        const size_t before = doc.sections.size();
        std::erase_if(doc.sections, [&](const Section& s) { return IsSameOrBelow(s.path, path); });
        return doc.sections.size() == before ? RegStoreResult::NotFound : RegStoreResult::Ok;
    });
}
