// Suite window: the document-management suite's message channel. The suite
// listens on a Unix stream socket named after its window class; the editor
// finds it by connecting and sends it copy-data messages: dwData (u32 LE),
// cbData (u32 LE), then the data, and waits for the suite's 4-byte reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* SUITE_WINDOW_CLASS = "NUVFrameClass";
// Fixed text block of dwData 0 and 2: 260 UTF-16 characters, terminator included.
inline constexpr uint32_t SUITE_BLOCK_BYTES = 520;
// Larger data blocks are refused by both ends.
inline constexpr uint32_t SUITE_MAX_DATA_BYTES = 16u << 20;
inline constexpr int SUITE_REPLY_TIMEOUT_MS = 30000;

enum class SuiteResult {
    Ok,            // delivered and answered (the reply holds the suite's answer); path ready
    NotFound,      // no suite is listening
    UnsafeFolder,  // the socket's folder is not a private folder of this user
    SendFailed,    // the connection broke while sending
    NoReply,       // no 4-byte answer within the timeout
    TooLarge,      // data above SUITE_MAX_DATA_BYTES
};

// The editor was started on its own (one argument, from a file manager or a
// shell), not by the suite: Save As then writes a file the user chooses, and
// nothing is sent to a suite.
void SetStandaloneMode(bool standalone);
bool IsStandaloneMode();

// The result's name for the log ("not found").
const char* SuiteResultName(SuiteResult result);

// The socket's path: $XDG_RUNTIME_DIR/NUVFrameClass, or without XDG_RUNTIME_DIR
// <system temp dir>/NUVFrameClass-<uid>/NUVFrameClass. The folder must be a real
// folder (not a link) owned by this user with no access for others;
// createFolder makes the temp-dir folder (mode 0700) when it is missing.
SuiteResult SuiteSocketPath(std::string& path, bool createFolder);

// True when a suite accepts a connection.
bool FindSuiteWindow();

// Sends one message and waits (at most timeoutMs milliseconds) for the reply.
SuiteResult SendCopyData(uint32_t dwData, const std::vector<uint8_t>& data, uint32_t* reply,
                         int timeoutMs = SUITE_REPLY_TIMEOUT_MS);

// The 520-byte block: the text in UTF-16LE, its terminator, zeros after it.
// False (block empty) when the text needs more than 259 characters: such a
// text is never sent cut. The texts hold paths, which are bytes: bytes that
// are not UTF-8 go as utf16_text.h's FileTextToUtf16 carries them.
bool MakeCopyDataBlock(const std::string& utf8, std::vector<uint8_t>& block);
// The text in UTF-16LE with its terminator: (characters + 1) x 2 bytes.
bool MakeCopyDataText(const std::string& utf8, std::vector<uint8_t>& data);
// UTF-16LE bytes up to the first terminator (or the end) as UTF-8, carried
// bytes back as they were; false when the bytes held another unpaired
// surrogate (shown as U+FFFD) or an odd byte.
bool DecodeCopyDataText(const std::vector<uint8_t>& data, std::string& utf8);
