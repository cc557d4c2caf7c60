// The printer selection: the print-mode settings file (applied or not), the
// copy count, the fields read back, and the blocks' binary layout.
#include "printer_settings.h"

#include "little_endian.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds device mode and device names blocks in memory, damages chosen bytes, and checks what
// CPrinterSelection makes of them. A selection gets its blocks either from a settings file written
// to a test folder or directly through SetBlocks, and is then read through its getters or as one
// set of job settings. Many cases start from the same office device mode and change a single
// property, so a failure points at that property. The byte offsets used here are those of the
// binary layout that the last test pins down.
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Needs four bytes from at onwards; the index itself is not checked.
uint32_t ReadLe32Of(const std::vector<uint8_t>& bytes, size_t at) { return ReadLe32(&bytes[at]); }
// Writes the lowest byte first whatever the host's byte order: 0x20 becomes 20 00 00 00.
void SetLe32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The common starting block. The values differ from the defaults where that matters (landscape,
// 1200 dpi), so a field that was not read cannot pass for one that was.
std::vector<uint8_t> OfficeDevMode() {
    CDevModeFields f;
    f.deviceName = "Office Laser";
    f.orientation = CPrintOrientation::Landscape;
    f.paperSize = DMPAPER_A4;
    f.copies = 1;
    f.yResolutionDpi = 1200;
    f.collate = true;
    return BuildDevModeBlock(f);
}

TEST(PrinterSettingsFile, GoodFileIsAppliedAndTakesTheCopyCount) {
    TestDir dir;
    const std::string path = dir.File("settings.bin");
    WriteFileBytes(path, AsString(BuildPrinterSettingsFile(OfficeDevMode(),
                                                           BuildDevNamesBlock("winspool", "Office Laser", "IP_10.0.0.7"))));
    CPrinterSelection selection;
    ASSERT_EQ(selection.LoadSettingsFile(path), PRINTER_SETTINGS_APPLIED);
    ASSERT_TRUE(selection.SetCopies(3));
    const CPrintJobSettings job = selection.GetJobSettings();
    EXPECT_EQ(selection.GetDeviceName(), "Office Laser");
    // The queue name is derived from the device name, with the space replaced by an underscore.
    EXPECT_EQ(job.queue, "Office_Laser");
    EXPECT_EQ(job.copies, 3);
    EXPECT_TRUE(job.collate);
    EXPECT_EQ(job.orientation, CPrintOrientation::Landscape);
    ASSERT_TRUE(job.paper.has_value());
    EXPECT_EQ(job.paper->media, "iso_a4_210x297mm");
    EXPECT_EQ(job.yResolutionDpi, 1200);
}

TEST(PrinterSettingsFile, BlocksAreTakenFromTheEndOfTheFile) {
    // Bytes between the header and the blocks belong to neither.
    std::vector<uint8_t> file = BuildPrinterSettingsFile(OfficeDevMode(), BuildDevNamesBlock("d", "Far End", "o"));
    // A reader that looked for the blocks right after the header would land in these 333 filler
    // bytes; counting back from the end of the file by the two lengths still finds them.
    file.insert(file.begin() + PRINTER_SETTINGS_HEADER_BYTES, 333, 0xAB);
    TestDir dir;
    WriteFileBytes(dir.File("s"), AsString(file));
    CPrinterSelection selection;
    ASSERT_EQ(selection.LoadSettingsFile(dir.File("s")), PRINTER_SETTINGS_APPLIED);
    EXPECT_EQ(selection.GetDeviceName(), "Far End");
    EXPECT_EQ(selection.GetYResolutionDpi(), 1200);
}

struct BadFile {
    const char* what;
    std::function<std::vector<uint8_t>()> make;  // empty result: no file at all
    int expected;
};

class UnusableSettingsFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(UnusableSettingsFile, IsNotAppliedAndTheSelectionStays) {
    const BadFile& c = GetParam();
    TestDir dir;
    const std::string path = dir.File("settings.bin");
    const std::vector<uint8_t> bytes = c.make();
    // The missing file case returns no bytes, so nothing is written and the path stays free.
    if (!bytes.empty()) WriteFileBytes(path, AsString(bytes));

    // The selection in force before (print setup chose "Before").
    CPrinterSelection selection;
    CDevModeFields before;
    before.deviceName = "Before";
    before.copies = 2;
    // With an empty names block the device name comes from the device mode, which is how "Before"
    // can be recognised afterwards. A load that failed after replacing only part of the selection
    // would change the name or the count.
    ASSERT_TRUE(selection.SetBlocks(BuildDevModeBlock(before), {}));
    EXPECT_EQ(selection.LoadSettingsFile(path), c.expected) << c.what;
    EXPECT_EQ(selection.GetDeviceName(), "Before") << c.what;
    EXPECT_EQ(selection.GetCopies(), 2) << c.what;
}

std::vector<uint8_t> GoodFile() {
    return BuildPrinterSettingsFile(OfficeDevMode(), BuildDevNamesBlock("winspool", "Office Laser", "LPT1:"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableSettingsFile,
    ::testing::Values(
        BadFile{"missing file", [] { return std::vector<uint8_t>{}; }, PRINTER_SETTINGS_CANNOT_OPEN},
        BadFile{"one byte short of the header", [] { return std::vector<uint8_t>(1815, 0); },
                PRINTER_SETTINGS_TOO_SHORT},
        BadFile{"blocks longer than the file",
                [] {
                    auto f = GoodFile();
                    // The block lengths sit at offsets 1800 and 1804. A first length equal to the
                    // whole file leaves no room for the header in front of it.
                    SetLe32(f, 1800, uint32_t(f.size()));
                    return f;
                },
                PRINTER_SETTINGS_BAD_LENGTHS},
        BadFile{"blocks reaching into the header",
                [] {
                    auto f = GoodFile();
                    // The blocks fill the file exactly behind the header, so one byte more makes
                    // them start on the header's last byte.
                    SetLe32(f, 1804, ReadLe32Of(f, 1804) + 1);
                    return f;
                },
                PRINTER_SETTINGS_BAD_LENGTHS},
        BadFile{"lengths whose sum wraps around",
                [] {
                    auto f = GoodFile();
                    // 0xFFFFFFF0 + 0x20 is 0x100000010, which is 0x10 when kept in 32 bits. A
                    // check on the wrapped sum would take these lengths for 16 bytes and accept
                    // them.
                    SetLe32(f, 1800, 0xFFFFFFF0u);
                    SetLe32(f, 1804, 0x20u);
                    return f;
                },
                PRINTER_SETTINGS_BAD_LENGTHS},
        BadFile{"device mode too short to hold the copy count",
                [] {
                    std::vector<uint8_t> devMode = OfficeDevMode();
                    // The lengths agree with the file here, so the length check passes and the
                    // block itself has to be refused: 40 bytes end inside the device name.
                    devMode.resize(40);
                    return BuildPrinterSettingsFile(devMode, {});
                },
                PRINTER_SETTINGS_BAD_BLOCKS}));

TEST(PrinterSelection, CopiesNeedADeviceModeAndASaneCount) {
    CPrinterSelection selection;
    EXPECT_FALSE(selection.SetCopies(2)) << "default printer settings have no device mode";
    EXPECT_EQ(selection.GetCopies(), 1);
    ASSERT_TRUE(selection.SetBlocks(OfficeDevMode(), {}));
    // The count is stored as a signed 16-bit number, so 32767 is the largest accepted. A refused
    // count leaves the earlier one in force.
    for (int bad : {0, -1, 32768}) EXPECT_FALSE(selection.SetCopies(bad)) << bad;
    EXPECT_EQ(selection.GetCopies(), 1);
    EXPECT_TRUE(selection.SetCopies(32767));
    EXPECT_EQ(selection.GetCopies(), 32767);
}

// A device mode whose declared public part (dmSize, offset 68) ends before
// dmCopies must still print the copy count the command line gives.
TEST(PrinterSelection, CopiesSetReachAShortDeclaredDeviceMode) {
    // dmCopies takes bytes 86 and 87. A size of 73 or 80 ends well before it, and 87 cuts it in
    // half. The block still has all its bytes; only the declared size is short.
    for (const uint16_t declared : {uint16_t(73), uint16_t(80), uint16_t(87)}) {
        SCOPED_TRACE(declared);
        std::vector<uint8_t> devMode = OfficeDevMode();
        devMode[68] = uint8_t(declared);
        devMode[69] = 0;
        CPrinterSelection selection;
        ASSERT_TRUE(selection.SetBlocks(devMode, {}));
        ASSERT_TRUE(selection.SetCopies(7));
        EXPECT_EQ(selection.GetCopies(), 7);
        // The job settings are checked apart from the getter, since they are what a print job is
        // made from.
        EXPECT_EQ(selection.GetJobSettings().copies, 7);
    }
}

TEST(PrinterSelection, DefaultsWithoutSettings) {
    const CPrintJobSettings job = CPrinterSelection().GetJobSettings();
    EXPECT_EQ(job.queue, "") << "the default destination";
    EXPECT_EQ(job.copies, 1);
    EXPECT_TRUE(job.collate) << "copies come out whole";
    EXPECT_EQ(job.orientation, CPrintOrientation::Portrait);
    EXPECT_FALSE(job.paper.has_value());
    EXPECT_EQ(job.yResolutionDpi, 0);
}

TEST(PrinterSelection, DeviceNameAndQueue) {
    // A name in the names block wins over the one in the device mode, which has room for only 31
    // characters and a terminator. The queue takes the part after the last backslash and replaces
    // blanks, '#' and '/' by underscores one for one, so " #" gives two; letters beyond ASCII
    // stay.
    struct Case { std::string devNamesDevice, devModeName, device, queue; };
    const std::string longName = "A printer whose name is longer than thirty-one";
    for (const Case& c : std::vector<Case>{
             {"", "Plain", "Plain", "Plain"},
             {longName, longName, longName, "A_printer_whose_name_is_longer_than_thirty-one"},
             {"\\\\printsrv\\Floor 2 #3", "Floor 2 #3", "\\\\printsrv\\Floor 2 #3", "Floor_2__3"},
             {"Ünïcode/Drucker", "", "Ünïcode/Drucker", "Ünïcode_Drucker"}}) {
        CDevModeFields f;
        f.deviceName = c.devModeName;
        CPrinterSelection selection;
        ASSERT_TRUE(selection.SetBlocks(BuildDevModeBlock(f), c.devNamesDevice.empty()
                                                                   ? std::vector<uint8_t>{}
                                                                   : BuildDevNamesBlock("drv", c.devNamesDevice, "out")));
        EXPECT_EQ(selection.GetDeviceName(), c.device);
        EXPECT_EQ(selection.GetQueueName(), c.queue);
    }
}

TEST(PrinterSelection, PaperTable) {
    // Sizes are in hundredths of a millimetre, so 21000 is 210 mm.
    struct Case { int code; const char* media; int widthHmm, lengthHmm; };
    for (const Case& c : {Case{9, "iso_a4_210x297mm", 21000, 29700}, Case{1, "na_letter_8.5x11in", 21590, 27940},
                          Case{5, "na_legal_8.5x14in", 21590, 35560}, Case{8, "iso_a3_297x420mm", 29700, 42000},
                          Case{11, "iso_a5_148x210mm", 14800, 21000}}) {
        CDevModeFields f;
        f.paperSize = c.code;
        CPrinterSelection selection;
        ASSERT_TRUE(selection.SetBlocks(BuildDevModeBlock(f), {}));
        EXPECT_EQ(selection.GetPaper(), (CPaperSize{c.media, c.widthHmm, c.lengthHmm})) << c.code;
    }
    CDevModeFields unknown;
    unknown.paperSize = 999;
    CPrinterSelection selection;
    ASSERT_TRUE(selection.SetBlocks(BuildDevModeBlock(unknown), {}));
    EXPECT_FALSE(selection.GetPaper().has_value()) << "unknown codes leave the queue's default";

    CDevModeFields custom;
    custom.paperWidthTenthsMm = 1000;
    custom.paperLengthTenthsMm = 1505;
    // The same selection takes new blocks, so the unknown code before must leave nothing behind.
    // The device mode counts in tenths of a millimetre: 1505 is 150.5 mm, or 15050 hundredths.
    ASSERT_TRUE(selection.SetBlocks(BuildDevModeBlock(custom), {}));
    EXPECT_EQ(selection.GetPaper(), (CPaperSize{"custom_100x150.5mm_100x150.5mm", 10000, 15050}));
}

TEST(PrinterSelection, FieldsNotFlaggedOrBeyondTheDeclaredSizeAreAbsent) {
    std::vector<uint8_t> devMode = OfficeDevMode();
    // dmFields (offset 72) without DM_YRESOLUTION and DM_ORIENTATION.
    devMode[72] &= uint8_t(~DM_ORIENTATION);
    // DM_YRESOLUTION lies in the second byte of the little-endian flags, so the mask is shifted
    // down by 8 before it is applied there.
    devMode[73] &= uint8_t(~(DM_YRESOLUTION >> 8));
    CPrinterSelection selection;
    ASSERT_TRUE(selection.SetBlocks(devMode, {}));
    EXPECT_EQ(selection.GetYResolutionDpi(), 0);
    EXPECT_EQ(selection.GetOrientation(), CPrintOrientation::Portrait);

    // An older, shorter device mode: dmSize (offset 68) ends before dmYResolution.
    devMode = OfficeDevMode();
    // dmYResolution starts at 96, so a size of 94 hides it although its flag and bytes are
    // present. The orientation at 76 is still inside and keeps its value.
    devMode[68] = 94;
    devMode[69] = 0;
    ASSERT_TRUE(selection.SetBlocks(devMode, {}));
    EXPECT_EQ(selection.GetYResolutionDpi(), 0);
    EXPECT_EQ(selection.GetOrientation(), CPrintOrientation::Landscape);
}

TEST(PrinterSelection, BlocksFollowTheWin32Layout) {
    const std::vector<uint8_t> devMode = OfficeDevMode();
    // The shift binds tighter than the or, and both bytes are widened to int first: B0 04 reads as
    // 0x04B0, which is 1200.
    auto le16 = [&](size_t at) { return devMode[at] | devMode[at + 1] << 8; };
    ASSERT_EQ(devMode.size(), 220u) << "sizeof(DEVMODEW)";
    EXPECT_EQ(le16(0), 'O');            // dmDeviceName, UTF-16LE
    EXPECT_EQ(le16(2), 'f');
    EXPECT_EQ(le16(64), 0x0401);        // dmSpecVersion
    EXPECT_EQ(le16(68), 220);           // dmSize
    EXPECT_EQ(le16(76), 2);             // dmOrientation: landscape
    EXPECT_EQ(le16(78), 9);             // dmPaperSize: A4
    EXPECT_EQ(le16(96), 1200);          // dmYResolution
    EXPECT_EQ(le16(100), 1);            // dmCollate
    // Only the fields that were filled in are flagged, so the paper width and length stay out.
    EXPECT_EQ(ReadLe32Of(devMode, 72), DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_YRESOLUTION | DM_COLLATE);

    // Offsets count characters from the start of the block, and the header takes four. "ab" with
    // its terminator fills 4 to 6, "c" 7 and 8, and the empty output name is the terminator at 9:
    // ten characters, 20 bytes.
    const std::vector<uint8_t> devNames = BuildDevNamesBlock("ab", "c", "");
    // wDriverOffset, wDeviceOffset, wOutputOffset in characters after the 8-byte header.
    EXPECT_EQ(devNames[0], 4);
    EXPECT_EQ(devNames[2], 7);
    EXPECT_EQ(devNames[4], 9);
    EXPECT_EQ(devNames[8], 'a');
    EXPECT_EQ(devNames[14], 'c');
    EXPECT_EQ(devNames.size(), 20u);
}

}  // namespace
