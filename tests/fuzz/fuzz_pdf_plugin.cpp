// Fuzz target: any byte string as the PDF plug-in's source file, converted
// through its one entry point. A conversion either succeeds with a PDF at the
// target or fails with one of the plug-in's codes and leaves no target behind.
#include "fuzz_input.h"
#include "mflib_pdfplugin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool IsPluginCode(int32_t rc) {
    switch (rc) {
        case MF_PDF_OK: case MF_PDF_BAD_CALL: case MF_PDF_SOURCE_UNREADABLE: case MF_PDF_TARGET_UNWRITABLE:
        case MF_PDF_SOURCE_CORRUPT: case MF_PDF_UNSUPPORTED_PAGE: case MF_PDF_WRITE_FAILED:
        case MF_PDF_NO_MEMORY: case MF_PDF_ENCODER_FAILED: return true;
        default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = MakeFuzzFolder("pdf");
    const std::string source = folder + "/source.tif", target = folder + "/target.pdf";
    unlink(target.c_str());
    if (!WriteFuzzInput(source, data, size)) return 0;
    const std::u16string paths = Wide(source + "?" + target + "?");
    const int32_t rc = ConvertToPDF1(paths.c_str(), 1);
    if (!IsPluginCode(rc)) std::abort();
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if ((rc == MF_PDF_OK) != exists) std::abort();
    if (exists) {
        char head[5] = {};
        const int in = open(target.c_str(), O_RDONLY);
        const bool pdf = in >= 0 && read(in, head, 5) == 5 && std::string(head, 5) == "%PDF-";
        if (in >= 0) close(in);
        if (!pdf) std::abort();
    }
    return 0;
}
