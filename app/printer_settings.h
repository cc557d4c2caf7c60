// Printer selection: the application's device-mode and device-names blocks
// (DEVMODEW and DEVNAMES layouts, UTF-16LE), loaded from the print-mode
// settings file or set by print setup, and read back as the settings of a
// print job (CUPS queue, copies, orientation, paper, vertical resolution).
#pragma once

#include "print_job_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Result of loading the print-mode settings file. Anything but APPLIED leaves
// the selection as it was.
enum CPrinterSettingsResult : int {
    PRINTER_SETTINGS_APPLIED = 0,
    PRINTER_SETTINGS_CANNOT_OPEN = -1,  // missing or unreadable file
    PRINTER_SETTINGS_TOO_SHORT = -2,    // shorter than the 1816-byte header
    PRINTER_SETTINGS_BAD_LENGTHS = -3,  // the two blocks do not fit after the header
    PRINTER_SETTINGS_BAD_BLOCKS = -4,   // a block too small to be a device mode or device names
};

// The settings file: 1800 unused bytes, the device-mode length M and the
// device-names length N (u32 LE), 8 unused bytes, then the two blocks at the
// end of the file (device mode at size - N - M, device names at size - N).
inline constexpr size_t PRINTER_SETTINGS_HEADER_BYTES = 1816;
inline constexpr size_t PRINTER_SETTINGS_LENGTHS_OFFSET = 1800;

// DEVMODEW dmFields flags the selection reads or writes.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;
inline constexpr uint32_t DM_COLLATE = 0x00008000;

// dmPaperSize codes of the paper table (others read as "the queue's default").
inline constexpr int DMPAPER_LETTER = 1;
inline constexpr int DMPAPER_LEGAL = 5;
inline constexpr int DMPAPER_A3 = 8;
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_A5 = 11;

class CPrinterSelection {
public:
    // Replaces the selection with the blocks of the settings file at path
    // (UTF-8); on any failure the selection stays as it was.
    int LoadSettingsFile(const std::string& path);

    // Replaces the selection (print setup). False, selection unchanged, when
    // the device mode is shorter than a DEVMODEW up to dmCopies or the device
    // names are neither empty nor a whole DEVNAMES header.
    bool SetBlocks(std::vector<uint8_t> devMode, std::vector<uint8_t> devNames);

    // Writes dmCopies (and its dmFields flag) into the device mode. False,
    // nothing changed, without a device mode or for copies outside 1..32767.
    bool SetCopies(int copies);

    bool HasDeviceMode() const { return !m_devMode.empty(); }
    const std::vector<uint8_t>& GetDevModeBlock() const { return m_devMode; }
    const std::vector<uint8_t>& GetDevNamesBlock() const { return m_devNames; }

    // The printer's name (UTF-8): the device string of the device names, else
    // dmDeviceName; empty for the default printer.
    std::string GetDeviceName() const;
    // The CUPS queue the device name selects: the part after the last '\'
    // (network printers), characters a queue name cannot hold as '_'.
    std::string GetQueueName() const;
    int GetCopies() const;                      // 1 unless the device mode says otherwise
    bool GetCollate() const;                    // true unless the device mode's dmCollate is 0
    CPrintOrientation GetOrientation() const;   // dmOrientation 2 is landscape
    // dmPaperSize from the paper table, else dmPaperWidth x dmPaperLength;
    // none for the queue's default.
    std::optional<CPaperSize> GetPaper() const;
    int GetYResolutionDpi() const;              // dmYResolution; 0 when absent

    CPrintJobSettings GetJobSettings() const;

private:
    std::optional<int> ReadField(size_t offset, uint32_t flag) const;  // signed 16-bit field

    std::vector<uint8_t> m_devMode;   // DEVMODEW with its driver data
    std::vector<uint8_t> m_devNames;  // DEVNAMES with its strings
};

// The paper of a dmPaperSize code; none for codes outside the table.
std::optional<CPaperSize> PaperForDmPaperSize(int code);

// Building blocks (print setup, the settings writer, tests).
struct CDevModeFields {
    std::string deviceName;                     // UTF-8; the first 31 UTF-16 units are kept
    std::optional<CPrintOrientation> orientation;
    std::optional<int> paperSize;               // dmPaperSize code
    std::optional<int> paperWidthTenthsMm;      // custom paper, tenths of a millimetre
    std::optional<int> paperLengthTenthsMm;
    std::optional<int> copies;
    std::optional<int> yResolutionDpi;
    std::optional<bool> collate;
};
// A 220-byte DEVMODEW (dmSpecVersion 0x0401) with dmFields for the given fields.
std::vector<uint8_t> BuildDevModeBlock(const CDevModeFields& fields);
// A DEVNAMES with the three strings (UTF-8 in, UTF-16LE out) after its header.
std::vector<uint8_t> BuildDevNamesBlock(const std::string& driver, const std::string& device,
                                        const std::string& output);
// The whole settings file: the header with both lengths, then the blocks.
std::vector<uint8_t> BuildPrinterSettingsFile(const std::vector<uint8_t>& devMode,
                                              const std::vector<uint8_t>& devNames);
