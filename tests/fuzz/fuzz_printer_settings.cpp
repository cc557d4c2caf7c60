// Fuzz target: any byte string as the print-mode printer-settings file, loaded
// and, when it applies, read back as a print job's settings; every value read
// stays within its documented range.
#include "printer_settings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("fuzz-printer", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    CPrinterSelection selection;
    if (selection.LoadSettingsFile(path) != PRINTER_SETTINGS_APPLIED) {
        if (selection.HasDeviceMode()) std::abort();  // a failed load leaves the selection as it was
        return 0;
    }
    const CPrintJobSettings job = selection.GetJobSettings();
    if (job.copies < 1 || job.copies > 32767) std::abort();
    if (job.queue.find('/') != std::string::npos) std::abort();
    selection.GetDeviceName();
    selection.GetYResolutionDpi();
    if (selection.SetCopies(7) && selection.GetCopies() != 7) std::abort();
    return 0;
}
