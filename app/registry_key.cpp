// CRegistryKey over the registry store: typed reads with the buffer rules of
// the registry's own calls, so values behave as they did there.
#include "registry_key.h"

#include "little_endian.h"
#include "utf16_text.h"

// Holds a single key, so an Open by one user closes whatever key another left open.
CRegistryKey theRegistry;

namespace {

// The array order must match RegRootIndex, since the index is used directly. The name goes on to
// the RegistryStore, where it picks the .reg file and heads each key path.
const char* RootName(int rootIndex) {
    static const char* const names[] = {
        "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG",    "HKEY_CURRENT_USER", "HKEY_DYN_DATA",
        "HKEY_LOCAL_MACHINE", "HKEY_PERFORMANCE_DATA", "HKEY_USERS",
    };
    return rootIndex >= 0 && rootIndex < 7 ? names[rootIndex] : nullptr;
}

}  // namespace

// The old key is closed before anything is checked, so a failed Open leaves no key open. The new
// one becomes m_hKey only once CreateKey has succeeded.
int CRegistryKey::Open(int rootIndex, const std::string& subkey, bool* created) {
    Close();
    if (created) *created = false;
    const char* root = RootName(rootIndex);
    if (!root) return 0;
    auto key = std::make_unique<OpenKey>(OpenKey{RegistryStore(root), subkey});
    if (key->store.CreateKey(subkey, created) != RegStoreResult::Ok) return 0;
    m_hKey = std::move(key);
    return 1;
}

void CRegistryKey::Close() {
    // Every write is already on disk when it returns: closing only forgets the key.
    m_hKey.reset();
}

// A failed call leaves the key open even with close set, so the caller can still try another
// value.
int CRegistryKey::Finish(bool ok, bool close) {
    if (ok && close) Close();
    return ok ? 1 : 0;
}

// On a type mismatch out has already been filled, so callers copy from it only after true.
bool CRegistryKey::ReadTyped(uint32_t type, const std::string& name, RegValue& out) {
    return m_hKey && m_hKey->store.ReadValue(m_hKey->path, name, out) == RegStoreResult::Ok && out.type == type;
}

int CRegistryKey::ReadDword(uint32_t& out, const std::string& name, bool close) {
    out = 0;
    RegValue v;
    // The type alone does not prove the size: a stored hex(4) list of two bytes also comes back as
    // REG_DWORD.
    const bool ok = ReadTyped(REG_DWORD, name, v) && v.bytes.size() == 4;
    if (ok) out = ReadLe32(v.bytes.data());
    return Finish(ok, close);
}

int CRegistryKey::WriteDword(uint32_t value, const std::string& name, bool close) {
    const bool ok = m_hKey && m_hKey->store.WriteValue(m_hKey->path, name, RegValue::Dword(value)) == RegStoreResult::Ok;
    return Finish(ok, close);
}

// With the default buffer of 256, a text of 255 UTF-16 units passes and one of 256 fails, leaving
// out empty.
int CRegistryKey::ReadString(std::string& out, const std::string& name, bool close, size_t bufferChars) {
    out.clear();
    RegValue v;
    // The text and its terminator must fit the buffer, else the read fails whole.
    const bool ok = ReadTyped(REG_SZ, name, v) && Utf16Length(v.bytes) < bufferChars;
    if (ok) out = v.bytes;
    return Finish(ok, close);
}

int CRegistryKey::ReadBinary(std::vector<uint8_t>& out, const std::string& name, bool close) {
    out.clear();
    RegValue v;
    const bool ok = ReadTyped(REG_BINARY, name, v);
    if (ok) out.assign(v.bytes.begin(), v.bytes.end());
    return Finish(ok, close);
}

int CRegistryKey::WriteBinary(const void* data, size_t sizeBytes, const std::string& name, bool close) {
    // Null data is accepted only with size 0, which stores an empty value; the string is then
    // built without touching the pointer.
    if (!data && sizeBytes) return 0;
    const std::string bytes = sizeBytes ? std::string(static_cast<const char*>(data), sizeBytes) : std::string();
    const bool ok = m_hKey && m_hKey->store.WriteValue(m_hKey->path, name, RegValue::Binary(bytes)) == RegStoreResult::Ok;
    return Finish(ok, close);
}
