// Printer selection: loading the settings file, reading and writing the
// DEVMODEW and DEVNAMES fields the program uses, and the paper table.
#include "printer_settings.h"

#include "little_endian.h"
#include "utf16_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// DEVMODEW byte offsets (Unicode layout, the printer members of its union).
constexpr size_t kDmDeviceName = 0;      // WCHAR[32]
constexpr size_t kDmDeviceNameChars = 32;
constexpr size_t kDmSpecVersion = 64;
constexpr size_t kDmSize = 68;
constexpr size_t kDmFields = 72;
constexpr size_t kDmOrientation = 76;
constexpr size_t kDmPaperSize = 78;
constexpr size_t kDmPaperLength = 80;    // tenths of a millimetre
constexpr size_t kDmPaperWidth = 82;     // tenths of a millimetre
constexpr size_t kDmCopies = 86;
constexpr size_t kDmYResolution = 96;    // dots per inch
constexpr size_t kDmCollate = 100;
constexpr size_t kDevModeBytes = 220;    // sizeof(DEVMODEW)
constexpr uint16_t kDmSpecVersionValue = 0x0401;
// The shortest device mode taken: up to and including dmCopies.
constexpr size_t kDevModeMinBytes = kDmCopies + 2;
// DEVNAMES: four WORDs (driver, device and output offsets in characters, default flag).
constexpr size_t kDevNamesHeaderBytes = 8;
// Larger blocks than any driver writes are refused rather than read.
constexpr uint32_t kMaxBlockBytes = 1u << 20;

uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void WriteLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void WriteLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

bool BlocksUsable(const std::vector<uint8_t>& devMode, const std::vector<uint8_t>& devNames) {
    return devMode.size() >= kDevModeMinBytes && (devNames.empty() || devNames.size() >= kDevNamesHeaderBytes);
}

// The UTF-16LE text from byte offset at up to its NUL, the end of the block or maxChars.
std::string ReadUtf16z(const std::vector<uint8_t>& block, size_t at, size_t maxChars) {
    std::u16string text;
    for (size_t i = 0; i < maxChars && at + 2 * i + 1 < block.size(); ++i) {
        const char16_t c = char16_t(ReadLe16(&block[at + 2 * i]));
        if (c == 0) break;
        text.push_back(c);
    }
    std::string utf8;
    Utf16ToUtf8(text, utf8);  // a stray surrogate shows as U+FFFD, the name stays usable
    return utf8;
}

void AppendUtf16z(std::vector<uint8_t>& out, const std::string& utf8) {
    std::u16string text;
    if (!Utf8ToUtf16(utf8, text)) text.clear();
    for (char16_t c : text) { out.push_back(uint8_t(c)); out.push_back(uint8_t(c >> 8)); }
    out.push_back(0);
    out.push_back(0);
}

struct PaperEntry {
    int code;
    const char* media;
    int widthHmm;
    int lengthHmm;
};

// dmPaperSize codes and their media, portrait extents in hundredths of a millimetre.
constexpr std::array<PaperEntry, 15> kPapers{{
    {1, "na_letter_8.5x11in", 21590, 27940},
    {2, "na_letter_8.5x11in", 21590, 27940},      // letter small
    {3, "na_ledger_11x17in", 27940, 43180},       // tabloid
    {5, "na_legal_8.5x14in", 21590, 35560},
    {6, "na_invoice_5.5x8.5in", 13970, 21590},    // statement
    {7, "na_executive_7.25x10.5in", 18415, 26670},
    {8, "iso_a3_297x420mm", 29700, 42000},
    {9, "iso_a4_210x297mm", 21000, 29700},
    {10, "iso_a4_210x297mm", 21000, 29700},       // A4 small
    {11, "iso_a5_148x210mm", 14800, 21000},
    {13, "jis_b5_182x257mm", 18200, 25700},
    {20, "na_number-10_4.125x9.5in", 10478, 24130},
    {27, "iso_dl_110x220mm", 11000, 22000},
    {28, "iso_c5_162x229mm", 16200, 22900},
    {70, "iso_a6_105x148mm", 10500, 14800},
}};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<CPaperSize> PaperForDmPaperSize(int code) {
    for (const PaperEntry& p : kPapers)
        if (p.code == code) return CPaperSize{p.media, p.widthHmm, p.lengthHmm};
    return std::nullopt;
}

int CPrinterSelection::LoadSettingsFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return PRINTER_SETTINGS_CANNOT_OPEN;
    const long end = std::ftell(file.get());
    if (end < 0) return PRINTER_SETTINGS_CANNOT_OPEN;
    const uint64_t size = uint64_t(end);
    if (size < PRINTER_SETTINGS_HEADER_BYTES) return PRINTER_SETTINGS_TOO_SHORT;

    uint8_t lengths[8];
    if (std::fseek(file.get(), long(PRINTER_SETTINGS_LENGTHS_OFFSET), SEEK_SET) != 0 ||
        std::fread(lengths, 1, sizeof lengths, file.get()) != sizeof lengths)
        return PRINTER_SETTINGS_CANNOT_OPEN;
    const uint32_t m = ReadLe32(lengths), n = ReadLe32(lengths + 4);
    // The blocks lie after the header, never over it.
    if (m > kMaxBlockBytes || n > kMaxBlockBytes || uint64_t(m) + n > size - PRINTER_SETTINGS_HEADER_BYTES)
        return PRINTER_SETTINGS_BAD_LENGTHS;

    std::vector<uint8_t> devMode(m), devNames(n);
    if (std::fseek(file.get(), long(size - n - m), SEEK_SET) != 0 ||
        std::fread(devMode.data(), 1, m, file.get()) != m || std::fread(devNames.data(), 1, n, file.get()) != n)
        return PRINTER_SETTINGS_CANNOT_OPEN;
    return SetBlocks(std::move(devMode), std::move(devNames)) ? PRINTER_SETTINGS_APPLIED
                                                              : PRINTER_SETTINGS_BAD_BLOCKS;
}

bool CPrinterSelection::SetBlocks(std::vector<uint8_t> devMode, std::vector<uint8_t> devNames) {
    if (!BlocksUsable(devMode, devNames)) return false;
    m_devMode = std::move(devMode);
    m_devNames = std::move(devNames);
    return true;
}

bool CPrinterSelection::SetCopies(int copies) {
    if (!HasDeviceMode() || copies < 1 || copies > std::numeric_limits<int16_t>::max()) return false;
    WriteLe16(&m_devMode[kDmCopies], uint16_t(copies));
    WriteLe32(&m_devMode[kDmFields], ReadLe32(&m_devMode[kDmFields]) | DM_COPIES);
    // A device mode that declares a public part too short for dmCopies would
    // hide the count just written: the part now reaches it.
    if (ReadLe16(&m_devMode[kDmSize]) > kDmFields && ReadLe16(&m_devMode[kDmSize]) < kDmCopies + 2)
        WriteLe16(&m_devMode[kDmSize], uint16_t(kDmCopies + 2));
    return true;
}

std::optional<int> CPrinterSelection::ReadField(size_t offset, uint32_t flag) const {
    if (!HasDeviceMode()) return std::nullopt;
    // Fields beyond the public part the device mode declares (dmSize) are not there.
    const size_t declared = ReadLe16(&m_devMode[kDmSize]);
    const size_t extent = declared > kDmFields ? std::min(declared, m_devMode.size()) : m_devMode.size();
    if (offset + 2 > extent || !(ReadLe32(&m_devMode[kDmFields]) & flag)) return std::nullopt;
    return int(int16_t(ReadLe16(&m_devMode[offset])));
}

std::string CPrinterSelection::GetDeviceName() const {
    if (m_devNames.size() >= kDevNamesHeaderBytes) {
        const size_t at = size_t(ReadLe16(&m_devNames[2])) * 2;
        const std::string name = ReadUtf16z(m_devNames, at, m_devNames.size());
        if (!name.empty()) return name;
    }
    return HasDeviceMode() ? ReadUtf16z(m_devMode, kDmDeviceName, kDmDeviceNameChars) : std::string();
}

std::string CPrinterSelection::GetQueueName() const {
    const std::string device = GetDeviceName();
    const size_t slash = device.find_last_of('\\');
    std::string queue = slash == std::string::npos ? device : device.substr(slash + 1);
    // Characters CUPS refuses in a queue name.
    for (char& c : queue) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '/' || c == '?' || c == '\'' || c == '"' || c == '#') c = '_';
    }
    return queue;
}

int CPrinterSelection::GetCopies() const {
    const std::optional<int> copies = ReadField(kDmCopies, DM_COPIES);
    return copies && *copies >= 1 ? *copies : 1;
}

bool CPrinterSelection::GetCollate() const {
    // Copies of a document come out whole unless the settings ask for them
    // page by page: a device mode without the field is no such request.
    const std::optional<int> collate = ReadField(kDmCollate, DM_COLLATE);
    return !collate || *collate != 0;
}

CPrintOrientation CPrinterSelection::GetOrientation() const {
    const std::optional<int> orientation = ReadField(kDmOrientation, DM_ORIENTATION);
    return orientation && *orientation == 2 ? CPrintOrientation::Landscape : CPrintOrientation::Portrait;
}

std::optional<CPaperSize> CPrinterSelection::GetPaper() const {
    if (const std::optional<int> code = ReadField(kDmPaperSize, DM_PAPERSIZE)) {
        if (std::optional<CPaperSize> paper = PaperForDmPaperSize(*code)) return paper;
    }
    const std::optional<int> width = ReadField(kDmPaperWidth, DM_PAPERWIDTH);
    const std::optional<int> length = ReadField(kDmPaperLength, DM_PAPERLENGTH);
    if (!width || !length || *width <= 0 || *length <= 0) return std::nullopt;
    // A custom size names itself in millimetres, the way CUPS names custom media.
    char mm[64];
    std::snprintf(mm, sizeof mm, "%gx%gmm", *width / 10.0, *length / 10.0);
    return CPaperSize{std::string("custom_") + mm + "_" + mm, *width * 10, *length * 10};
}

int CPrinterSelection::GetYResolutionDpi() const {
    const std::optional<int> dpi = ReadField(kDmYResolution, DM_YRESOLUTION);
    return dpi && *dpi > 0 ? *dpi : 0;
}

CPrintJobSettings CPrinterSelection::GetJobSettings() const {
    CPrintJobSettings job;
    job.queue = GetQueueName();
    job.copies = GetCopies();
    job.collate = GetCollate();
    job.orientation = GetOrientation();
    job.paper = GetPaper();
    job.yResolutionDpi = GetYResolutionDpi();
    return job;
}

std::vector<uint8_t> BuildDevModeBlock(const CDevModeFields& fields) {
    std::vector<uint8_t> block(kDevModeBytes, 0);
    std::u16string name;
    if (!Utf8ToUtf16(fields.deviceName, name)) name.clear();
    name.resize(std::min(name.size(), kDmDeviceNameChars - 1));
    for (size_t i = 0; i < name.size(); ++i) WriteLe16(&block[kDmDeviceName + 2 * i], uint16_t(name[i]));
    WriteLe16(&block[kDmSpecVersion], kDmSpecVersionValue);
    WriteLe16(&block[kDmSize], uint16_t(kDevModeBytes));
    uint32_t flags = 0;
    const auto put = [&](size_t offset, uint32_t flag, const std::optional<int>& value) {
        if (!value) return;
        WriteLe16(&block[offset], uint16_t(int16_t(*value)));
        flags |= flag;
    };
    if (fields.orientation)
        put(kDmOrientation, DM_ORIENTATION, fields.orientation == CPrintOrientation::Landscape ? 2 : 1);
    put(kDmPaperSize, DM_PAPERSIZE, fields.paperSize);
    put(kDmPaperWidth, DM_PAPERWIDTH, fields.paperWidthTenthsMm);
    put(kDmPaperLength, DM_PAPERLENGTH, fields.paperLengthTenthsMm);
    put(kDmCopies, DM_COPIES, fields.copies);
    put(kDmYResolution, DM_YRESOLUTION, fields.yResolutionDpi);
    if (fields.collate) put(kDmCollate, DM_COLLATE, *fields.collate ? 1 : 0);
    WriteLe32(&block[kDmFields], flags);
    return block;
}

std::vector<uint8_t> BuildDevNamesBlock(const std::string& driver, const std::string& device,
                                        const std::string& output) {
    std::vector<uint8_t> block(kDevNamesHeaderBytes, 0);
    size_t header = 0;
    for (const std::string* text : {&driver, &device, &output}) {
        WriteLe16(&block[header], uint16_t(block.size() / 2));  // offset in characters
        header += 2;
        AppendUtf16z(block, *text);
    }
    return block;
}

std::vector<uint8_t> BuildPrinterSettingsFile(const std::vector<uint8_t>& devMode,
                                              const std::vector<uint8_t>& devNames) {
    std::vector<uint8_t> file(PRINTER_SETTINGS_HEADER_BYTES + devMode.size() + devNames.size(), 0);
    WriteLe32(&file[PRINTER_SETTINGS_LENGTHS_OFFSET], uint32_t(devMode.size()));
    WriteLe32(&file[PRINTER_SETTINGS_LENGTHS_OFFSET + 4], uint32_t(devNames.size()));
    std::copy(devNames.begin(), devNames.end(),
              std::copy(devMode.begin(), devMode.end(), file.begin() + PRINTER_SETTINGS_HEADER_BYTES));
    return file;
}
