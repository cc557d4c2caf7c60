// Texts handed to the suite: base name, hand-over text, closing notification.
#include "suite_texts.h"

namespace {

// A document number of -1: the suite gave none.
constexpr int kNoDocNumber = -1;

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text without the mark comes back whole: find gives npos, which substr takes as its full
// length.
std::string CutBefore(const std::string& text, char mark) { return text.substr(0, text.find(mark)); }

}  // namespace

std::string DocumentBaseName(const std::string& documentPath, bool withDollarCut) {
    // The folder goes first, so a dot in its name cuts nothing: /a.b/scan.v2.tif gives scan, .tif
    // an empty name.
    const std::string base = CutBefore(FileNameOf(documentPath), '.');
    return withDollarCut ? CutBefore(base, '$') : base;
}

std::string HandOverText(const std::string& filePath, const std::string& baseName) {
    return filePath + "?" + baseName;
}

std::string ClosingNotificationText(int docNumber, const std::string& commandLinePath,
                                    const std::vector<std::string>& paths) {
    std::string text = std::to_string(docNumber);
    if (docNumber == kNoDocNumber) {
        const size_t slash = commandLinePath.find_last_of('/');
        text += '?';
        if (slash != std::string::npos) text.append(commandLinePath, 0, slash);
    }
    for (const std::string& path : paths) {
        text += '?';
        text += path;
    }
    // With no paths, 1234 gives 1234?.
    return text + '?';
}
