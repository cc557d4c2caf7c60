// Texts handed to the document-management suite: the document's base name,
// the hand-over text of Save As and PDF export (file path "?" base name), and
// the closing notification's list of the document number, folder and paths.
// Paths use '/' as the separator.
#pragma once

#include <string>
#include <vector>

// The document file's name (after the last '/') cut before its first '.';
// withDollarCut (Save As) also cuts before its first '$': scan$001.tif -> scan.
std::string DocumentBaseName(const std::string& documentPath, bool withDollarCut);

// The text of the 520-byte hand-over block: filePath "?" baseName.
std::string HandOverText(const std::string& filePath, const std::string& baseName);

// The closing notification: the document number in decimal; when it is -1 the
// folder of commandLinePath (before its last '/', empty without one) follows;
// then each path; every part is followed by "?".
// 1234, {"/Docs/scan.tif"} -> "1234?/Docs/scan.tif?"
std::string ClosingNotificationText(int docNumber, const std::string& commandLinePath,
                                    const std::vector<std::string>& paths);
