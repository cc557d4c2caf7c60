// orvel-settings: sets, reads and deletes values of the settings store the way
// the suite's installation does, e.g.
//   orvel-settings set 'SOFTWARE\TALVERIN\Harrowdene\HRD\User Settings' 'ORLIX Temp Path' string /tmp/x
// Exit status: 0 done, 1 no such key or value, 2 wrong use, 3 the store failed.
#include "little_endian.h"
#include "registry_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: orvel-settings set KEY NAME string|dword|binary VALUE\n"
                 "       orvel-settings get KEY NAME\n"
                 "       orvel-settings delete KEY NAME\n"
                 "       orvel-settings delete-key KEY\n"
                 "KEY is below HKEY_CURRENT_USER unless it starts with another root (HKEY_...\\).\n"
                 "dword: decimal or 0x-prefixed hex; binary: hex bytes, e.g. 2c,00,ff (or empty).\n"
                 "An empty NAME is the key's default value.\n");
    return 2;
}

// Turns a store result into a message on stderr and the exit status. The store is passed by
// reference and asked for its damaged lines here, after the operation has run, so the notice
// appears whatever the result, even before a status of 0.
int Report(RegStoreResult r, const RegistryStore& store, const std::string& what) {
    if (const int damaged = store.DamagedLines(); damaged > 0)
        std::fprintf(stderr,
                     "orvel-settings: %d damaged line(s) of the store %s were skipped; the next change keeps the "
                     "file as it was beside it as .bad\n",
                     damaged, store.FilePath().c_str());
    switch (r) {
        case RegStoreResult::Ok: return 0;
        case RegStoreResult::NotFound:
            std::fprintf(stderr, "orvel-settings: %s does not exist\n", what.c_str());
            return 1;
        case RegStoreResult::InvalidArgument:
            std::fprintf(stderr, "orvel-settings: %s is not a valid key or value name\n", what.c_str());
            return 2;
        case RegStoreResult::Unreadable:
            std::fprintf(stderr, "orvel-settings: cannot read the store %s\n", store.FilePath().c_str());
            return 3;
        case RegStoreResult::Corrupt:
            std::fprintf(stderr, "orvel-settings: the store %s is too large to be a settings store\n",
                         store.FilePath().c_str());
            return 3;
        case RegStoreResult::WriteFailed:
            std::fprintf(stderr, "orvel-settings: could not write the store %s (is its folder writable?)\n",
                         store.FilePath().c_str());
            return 3;
    }
    // Reached only when r holds none of the listed values; that counts as a store failure.
    return 3;
}

// Reads a whole string as a 32-bit number; out is written only on success. Empty text is refused
// here because strtoull would give 0 for it, and a leading minus because strtoull would wrap the
// number round to a large unsigned one.
bool ParseDword(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    // The base is chosen here, not by strtoull, so a leading zero does not mean octal: "010" is 10
    // and "0x10" is 16.
    const unsigned long long v = std::strtoull(text.c_str(), &end, text.rfind("0x", 0) == 0 ? 16 : 10);
    // Three separate failures: more than 64 bits (errno), characters left after the number as in
    // "12a", and a value that fits 64 bits but not 32.
    if (errno || *end || v > 0xFFFFFFFFull) return false;
    out = uint32_t(v);
    return true;
}

// Commas and spaces are dropped before the digits are paired, so "2c,00,ff" and "2c00ff" give the
// same three bytes. Empty text succeeds with no bytes. When a later pair fails, out keeps the
// bytes before it, so use it only after true.
bool ParseHex(const std::string& text, std::string& out) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ') digits += c;
    if (digits.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end) return false;
        out += char(v);
    }
    return true;
}

std::string HexText(const std::string& bytes) {
    std::string out;
    // Room for a comma, two digits and the terminator.
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Without the uint8_t cast a byte such as ff could be sign-extended and print as ffffffff
        // where char is signed.
        std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", unsigned(uint8_t(bytes[i])));
        out += buf;
    }
    return out;
}

void PrintValue(const RegValue& v) {
    if (v.type == REG_SZ) {
        std::printf("%s\n", v.bytes.c_str());
    } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
        std::printf("%u\n", ReadLe32(v.bytes.data()));
    } else if (v.type == REG_BINARY) {
        std::printf("%s\n", HexText(v.bytes).c_str());
    } else {
        std::printf("hex(%x):%s\n", v.type, HexText(v.bytes).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    std::string key = argv[2];
    std::string root = "HKEY_CURRENT_USER";
    // Only the first backslash splits: 'HKEY_X\A\B' gives the root HKEY_X and the key 'A\B'. A
    // root with no backslash after it names no key and is wrong use.
    if (key.rfind("HKEY_", 0) == 0) {
        const size_t slash = key.find('\\');
        if (slash == std::string::npos) return Usage();
        root = key.substr(0, slash);
        key = key.substr(slash + 1);
    }
    RegistryStore store(root);
    // Built after the root is cut off, so messages show the key without it.
    const std::string where = key + (argc > 3 ? std::string("\\") + argv[3] : std::string());

    if (command == "set" && argc == 6) {
        const std::string type = argv[4];
        const std::string text = argv[5];
        RegValue value;
        if (type == "string") {
            value = RegValue::String(text);
        } else if (type == "dword") {
            uint32_t d;
            // Bad text ends the command before the store is written.
            if (!ParseDword(text, d)) return Usage();
            value = RegValue::Dword(d);
        } else if (type == "binary") {
            std::string bytes;
            if (!ParseHex(text, bytes)) return Usage();
            value = RegValue::Binary(bytes);
        } else {
            return Usage();
        }
        return Report(store.WriteValue(key, argv[3], value), store, where);
    }
    if (command == "get" && argc == 4) {
        RegValue value;
        const RegStoreResult r = store.ReadValue(key, argv[3], value);
        // The value goes to stdout and Report writes only to stderr, so a script can capture the
        // value alone.
        if (r == RegStoreResult::Ok) PrintValue(value);
        return Report(r, store, where);
    }
    if (command == "delete" && argc == 4) return Report(store.DeleteValue(key, argv[3]), store, where);
    if (command == "delete-key" && argc == 3) return Report(store.DeleteKey(key), store, where);
    return Usage();
}
