// UTF-8 <-> UTF-16 conversion for the few places that still speak UTF-16:
// the suite's message blocks, the registry's character limits and the PDF
// plug-in's path argument. Invalid input is refused, never guessed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-16 code units of valid UTF-8 text; false for invalid UTF-8 (overlong
// forms, surrogates, code points above U+10FFFF, truncated sequences).
bool Utf8ToUtf16(const std::string& utf8, std::u16string& out);

// Valid UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD and the result
// is false, so a caller can tell a clean text from a repaired one.
bool Utf16ToUtf8(const std::u16string& utf16, std::string& out);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);

// Number of UTF-16 code units the UTF-8 text needs (the "characters" of a
// Windows buffer), or SIZE_MAX for invalid UTF-8.
size_t Utf16Length(const std::string& utf8);
