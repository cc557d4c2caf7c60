// UTF-8 <-> UTF-16 conversion for the few places that still speak UTF-16:
// the suite's message blocks, the registry's character limits and the PDF
// plug-in's path argument. Strict conversions refuse invalid input; the file
// text ones carry a file name's bytes whole, UTF-8 or not; the display form
// shows such bytes as text.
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

// File names are bytes. Bytes that are not part of well-formed UTF-8 travel in
// UTF-16 as lone low surrogates, U+DC80 to U+DCFF for the bytes 0x80 to 0xFF
// (the way other systems carry undecodable file names), so a name goes there
// and back unchanged; well-formed UTF-8 converts as usual.
std::u16string FileTextToUtf16(const std::string& bytes);
// The way back: U+DC80 to U+DCFF become their bytes again; any other unpaired
// surrogate becomes U+FFFD and the result is false.
bool Utf16ToFileText(const std::u16string& utf16, std::string& out);

// Number of UTF-16 code units FileTextToUtf16 makes of the bytes (the
// "characters" of a Windows buffer).
size_t Utf16Length(const std::string& bytes);

// The bytes as text to show (a title, a log line): well-formed UTF-8 as it
// is, every other byte as U+FFFD.
std::string DisplayText(const std::string& bytes);
