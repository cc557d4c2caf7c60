// PDF plug-in loader: dlopen of an absolute path in the program's library folder, the
// argument built as UTF-16 "source?target?", dlclose right after the call.
#include "mf_pdfplugin.h"

#include "mflib_pdfplugin.h"

#include <dlfcn.h>

#include <memory>

namespace {

// UTF-8 to UTF-16; false for malformed UTF-8 (overlong forms, surrogates and
// values beyond U+10FFFF included).
bool AppendUtf16(const std::string& in, std::u16string& out) {
    for (size_t i = 0; i < in.size();) {
        const auto b = uint8_t(in[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character, such as a stray continuation byte. The bounds test below then refuses
        // a sequence cut off by the end of the string.
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= in.size()) return false;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto t = uint8_t(in[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Indexed by extra: the smallest value that needs that length. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr uint32_t MIN_OF_LENGTH[4] = {0, 0x80, 0x800, 0x10000};
        if (c < MIN_OF_LENGTH[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives 0xD83D and
        // 0xDE00.
        if (c >= 0x10000) {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += size_t(extra) + 1;
    }
    return true;
}

// unique_ptr calls this only for a non-null handle, so a failed dlopen never reaches dlclose.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

// The plug-in of folder (an absolute path only); null when it does not load.
LibraryHandle OpenPlugin(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return nullptr;
    // RTLD_NOW makes unresolved symbols fail the load here, not later in the middle of a
    // conversion.
    return LibraryHandle(dlopen((folder + "/" + MF_PDF_PLUGIN_FILE).c_str(), RTLD_NOW | RTLD_LOCAL));
}

ConvertToPDF1Fn ConvertEntry(const LibraryHandle& library) {
    return reinterpret_cast<ConvertToPDF1Fn>(dlsym(library.get(), "ConvertToPDF1"));
}

// context is the address of the caller's MfPdfProgress, handed through the plug-in; the const cast
// away for that trip is restored here.
void ReportProgress(void* context, int32_t page, int32_t pageCount) {
    (*static_cast<const MfPdfProgress*>(context))(int(page), int(pageCount));
}

}  // namespace

std::string MfPluginFolder() { return ProgramLibraryFolder(); }

bool MfProbePdfPlugin(const std::string& folder) {
    const LibraryHandle library = OpenPlugin(folder);
    return library && ConvertEntry(library);
}

bool MfRunPdfPlugin(const std::string& folder, const std::string& sourcePath, const std::string& targetPath,
                    int& result, const MfPdfProgress& progress) {
    // Holds the library loaded until return; the entry pointers looked up below are valid only
    // that long.
    const LibraryHandle library = OpenPlugin(folder);
    if (!library) return false;
    const ConvertToPDF1Fn convert = ConvertEntry(library);
    if (!convert) {
        result = MF_PDF_ENTRY_MISSING;
        return true;
    }
    std::u16string source, target;
    // In UTF-8 the byte '?' never occurs inside a longer character, so a plain byte search is
    // exact.
    if (sourcePath.find('?') != std::string::npos || targetPath.find('?') != std::string::npos ||
        !AppendUtf16(sourcePath, source) || !AppendUtf16(targetPath, target)) {
        result = MF_PDF_PATHS_NOT_PASSABLE;
        return true;
    }
    // "/a.tif" and "/b.pdf" become "/a.tif?/b.pdf?".
    const std::u16string argument = source + u'?' + target + u'?';
    const auto withProgress =
        reinterpret_cast<ConvertToPDF1ProgressFn>(dlsym(library.get(), "ConvertToPDF1Progress"));
    // An empty progress must not reach ReportProgress, where calling it would throw.
    if (progress && withProgress)
        result = withProgress(argument.c_str(), 1, ReportProgress, const_cast<MfPdfProgress*>(&progress));
    else
        result = convert(argument.c_str(), 1);
    return true;
}
