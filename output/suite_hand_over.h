// The hand-over of a file to the suite shared by Save As (dwData 2) and PDF
// export (dwData 0): the file path "?" base name in the 520-byte block, sent
// and logged. A text that does not fit the block is never sent cut.
#pragma once

#include <cstdint>
#include <string>

// Sends filePath and baseName as the block of kind dwData; what names the
// command in the log ("Save As"). A text that does not fit: message 240, nothing sent.
void HandOverToSuite(uint32_t dwData, const std::string& what, const std::string& filePath,
                     const std::string& baseName);
