// Registry store: parsing and writing the .reg text, the lock, each write an atomic replace.
// A damaged line is skipped and every other value kept; the first write after a
// damaged file moves it aside as <file>.bad (or .bad.1, .bad.2, ...) and writes
// what could be read. A parse is kept until the file changes (its identity, size
// or time), so a store of many keys is parsed once, not at every access.
#include "registry_store.h"

#include "atomic_file.h"
#include "little_endian.h"
#include "unique_fd.h"
#include "utf16_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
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
    std::unordered_map<std::string, size_t> index;  // folded path -> section
    int damagedLines = 0;                           // lines skipped by the parse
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
        // A text holds no NUL: it could not be written back as the text it reads as.
        if (c == '\0') return false;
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
        return Utf16ToFileText(units, out.bytes);
    }
    if (type == REG_DWORD && raw.size() == 4) {
        out = {REG_DWORD, raw};
        return true;
    }
    out = {type, raw};
    return true;
}

std::string Folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

Section* FindSection(Document& doc, const std::string& path) {
    const auto at = doc.index.find(Folded(path));
    return at == doc.index.end() ? nullptr : &doc.sections[at->second];
}

const Section* FindSection(const Document& doc, const std::string& path) {
    const auto at = doc.index.find(Folded(path));
    return at == doc.index.end() ? nullptr : &doc.sections[at->second];
}

Section& AddSection(Document& doc, const std::string& path) {
    doc.index.emplace(Folded(path), doc.sections.size());
    doc.sections.push_back({path, {}});
    return doc.sections.back();
}

void ReindexSections(Document& doc) {
    doc.index.clear();
    for (size_t i = 0; i < doc.sections.size(); ++i) doc.index.emplace(Folded(doc.sections[i].path), i);
}

RegValue* FindValue(Section& section, const std::string& name) {
    for (auto& [n, v] : section.values)
        if (SameName(n, name)) return &v;
    return nullptr;
}

const RegValue* FindValue(const Section& section, const std::string& name) {
    return FindValue(const_cast<Section&>(section), name);
}

void SetValue(Section& section, const std::string& name, const RegValue& value) {
    if (RegValue* existing = FindValue(section, name))
        *existing = value;  // the name keeps the letter case it was created with
    else
        section.values.emplace_back(name, value);
}

// Parses what can be parsed: a line that is not valid UTF-8 or not of the
// format is skipped and counted, as is a missing header; values under a
// damaged section line are skipped with it.
void ParseDocument(std::string text, Document& doc) {
    doc = Document{};
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // Lines as spans of the text, read into one reused buffer: no allocation a line.
    std::vector<std::pair<size_t, size_t>> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r') --length;
        lines.emplace_back(start, length);
        start = end + 1;
    }
    // About three lines a key: sized once, the index is not rehashed while it fills.
    doc.sections.reserve(lines.size() / 3 + 1);
    doc.index.reserve(lines.size() / 3 + 1);
    const auto lineAt = [&](size_t i, std::string& out) { out.assign(text, lines[i].first, lines[i].second); };
    bool headerSeen = false;
    Section* current = nullptr;
    bool inDamagedSection = false;
    std::string line, next;
    for (size_t i = 0; i < lines.size(); ++i) {
        lineAt(i, line);
        if (line.empty() || line[0] == ';') continue;
        if (!IsValidUtf8(line)) {
            ++doc.damagedLines;
            continue;
        }
        if (!headerSeen) {
            headerSeen = true;
            if (line == kHeader) continue;
            ++doc.damagedLines;  // the header is missing; the lines still count
        }
        if (line[0] == '[') {
            const std::string path = line.size() >= 3 && line.back() == ']' ? line.substr(1, line.size() - 2) : "";
            if (path.empty() || path[0] == '-' || !ValidKey(path)) {
                ++doc.damagedLines;
                current = nullptr;
                inDamagedSection = true;
                continue;
            }
            // One folding and one lookup: the section found, or made.
            const auto [at, made] = doc.index.try_emplace(Folded(path), doc.sections.size());
            if (made) doc.sections.push_back({path, {}});
            current = &doc.sections[at->second];
            inDamagedSection = false;
            continue;
        }
        std::string name;
        size_t pos = 0;
        const bool named = line[0] == '@' ? (pos = 1, true) : ParseQuoted(line, pos, name);
        std::string data = named && pos < line.size() && line[pos] == '=' ? line.substr(pos + 1) : std::string();
        // Long hex lists continue on the next lines after a trailing backslash.
        while (data.rfind("hex", 0) == 0 && !data.empty() && data.back() == '\\' && i + 1 < lines.size()) {
            data.pop_back();
            lineAt(++i, next);
            const size_t first = next.find_first_not_of(" \t");
            if (first != std::string::npos) data.append(next, first);
        }
        RegValue value;
        if (!current || data.empty() || !ParseData(data, value)) {
            if (!inDamagedSection || current) ++doc.damagedLines;
            continue;
        }
        SetValue(*current, name, value);
    }
    if (!headerSeen) ++doc.damagedLines;  // nothing at all: not a store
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
        if (!HasControlChar(v.bytes) && IsValidUtf8(v.bytes)) return Quote(v.bytes);
        // Line breaks and other control characters cannot stand in a quoted
        // text, nor can bytes that are not UTF-8 (a path is bytes) in a UTF-8
        // file; such a text is kept as its UTF-16LE bytes with the terminator.
        const std::u16string units = FileTextToUtf16(v.bytes);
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

// What identifies one version of the store file: a replace gives a new inode.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Reads the whole store file. Readers take no lock: the file is only ever
// replaced by rename, so a reader sees either the old or the new store whole.
// A file that is not a regular file (a FIFO would block the start) is unreadable.
ReadOutcome ReadStoreFile(const std::string& path, std::string& text, FileStamp& stamp) {
    text.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadOutcome::Unreadable;
    if (st.st_size > kMaxStoreBytes) return ReadOutcome::TooLarge;
    stamp = StampOf(st);
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadOutcome::Unreadable;
        if (n == 0) break;
        got += size_t(n);
    }
    text.resize(got);
    return ReadOutcome::Ok;
}

// The last parse of each store file, reused while the file is the same.
struct CachedParse {
    FileStamp stamp;
    std::shared_ptr<const Document> doc;
};

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, CachedParse>& ParseCache() {
    static std::map<std::string, CachedParse> cache;
    return cache;
}

// The store's parse: Ok (damaged lines skipped and counted), NotFound without a
// file, Unreadable, or Corrupt for a file beyond the size limit.
RegStoreResult LoadDocument(const std::string& path, std::shared_ptr<const Document>& doc) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const std::lock_guard<std::mutex> hold(CacheLock());
        const auto at = ParseCache().find(path);
        if (at != ParseCache().end() && at->second.stamp == StampOf(st)) {
            doc = at->second.doc;
            return RegStoreResult::Ok;
        }
    }
    std::string text;
    FileStamp stamp;
    switch (ReadStoreFile(path, text, stamp)) {
        case ReadOutcome::Missing: doc = std::make_shared<Document>(); return RegStoreResult::NotFound;
        case ReadOutcome::Unreadable: return RegStoreResult::Unreadable;
        case ReadOutcome::TooLarge: return RegStoreResult::Corrupt;
        case ReadOutcome::Ok: break;
    }
    auto parsed = std::make_shared<Document>();
    ParseDocument(std::move(text), *parsed);
    doc = parsed;
    const std::lock_guard<std::mutex> hold(CacheLock());
    ParseCache()[path] = {stamp, doc};
    return RegStoreResult::Ok;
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
    std::shared_ptr<const Document> loadedDoc;
    const RegStoreResult loaded = LoadDocument(path, loadedDoc);
    if (loaded == RegStoreResult::Unreadable) return RegStoreResult::WriteFailed;
    Document doc = loaded == RegStoreResult::Corrupt ? Document{} : *loadedDoc;
    const bool damaged = loaded == RegStoreResult::Corrupt || doc.damagedLines > 0;
    const RegStoreResult changed = change(doc);
    if (changed != RegStoreResult::Ok) return changed;
    // The damaged original is kept beside the store; what could be read is written back.
    if (damaged && !SetAside(path)) return RegStoreResult::WriteFailed;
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
    std::shared_ptr<const Document> doc;
    const RegStoreResult loaded = LoadDocument(m_filePath, doc);
    if (loaded != RegStoreResult::Ok) return loaded;
    const Section* section = FindSection(*doc, m_rootName + "\\" + key);
    const RegValue* value = section ? FindValue(*section, name) : nullptr;
    if (!value) return RegStoreResult::NotFound;
    out = *value;
    return RegStoreResult::Ok;
}

int RegistryStore::DamagedLines() const {
    std::shared_ptr<const Document> doc;
    return LoadDocument(m_filePath, doc) == RegStoreResult::Ok ? doc->damagedLines : 0;
}

RegStoreResult RegistryStore::KeyExists(const std::string& key) const {
    if (!ValidKey(key)) return RegStoreResult::InvalidArgument;
    std::shared_ptr<const Document> doc;
    const RegStoreResult loaded = LoadDocument(m_filePath, doc);
    if (loaded != RegStoreResult::Ok) return loaded;
    for (const auto& s : doc->sections)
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
        AddSection(doc, path);
        added = true;
        return RegStoreResult::Ok;
    });
    if (r == RegStoreResult::NotFound) return RegStoreResult::Ok;
    if (created) *created = added && r == RegStoreResult::Ok;
    return r;
}

RegStoreResult RegistryStore::WriteValue(const std::string& key, const std::string& name, const RegValue& value) {
    // A text value may be any bytes (a path is): what is not UTF-8 is written
    // in the UTF-16 form that carries it whole.
    if (!ValidKey(key) || !ValidName(name)) return RegStoreResult::InvalidArgument;
    const std::string path = m_rootName + "\\" + key;
    return Modify(m_filePath, [&](Document& doc) {
        Section* section = FindSection(doc, path);
        if (!section) section = &AddSection(doc, path);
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
        ReindexSections(doc);
        return doc.sections.size() == before ? RegStoreResult::NotFound : RegStoreResult::Ok;
    });
}
