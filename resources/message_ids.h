// Ids of the string table's messages and captions (strings.txt beside this
// file), named once for every place that shows one. The values are the
// bundle's; a text is looked up by its id at the moment it is shown.
#pragma once

// Captions.
inline constexpr int CAPTION_APP = 184;                 // the program's name
inline constexpr int CAPTION_CANNOT_OPEN = 201;

// Opening, the working copy, closing.
inline constexpr int MSG_CONFIRM_DELETE_PAGE = 135;
inline constexpr int MSG_SAVE_CHANGES = 146;
inline constexpr int MSG_PROCESSING_FAULT = 174;
inline constexpr int MSG_NO_MEMORY = 177;
inline constexpr int MSG_CANNOT_OPEN = 183;
inline constexpr int MSG_WORK_COPY_NOT_READY = 191;
inline constexpr int MSG_WORK_COPY_FAILED = 192;
inline constexpr int MSG_CANNOT_OPEN_SUITE = 196;
// The temporary folder of the settings cannot be used: %1 the folder, %2 why.
inline constexpr int MSG_TEMP_FOLDER_UNUSABLE = 340;

// Settings and the suite.
inline constexpr int MSG_SETTING_KEY_FAILED = 149;
inline constexpr int MSG_SETTING_VALUE_FAILED = 172;
inline constexpr int MSG_NO_SUITE = 195;
inline constexpr int MSG_DOCUMENT_GONE = 197;
inline constexpr int MSG_HAND_OVER_TOO_LONG = 240;
inline constexpr int MSG_SETTINGS_DAMAGED = 260;
// A save, a hand-over or an undo copy that could not be written (%1: what
// failed, one of the STR_FAILED_ texts or the folder; %2: the system's reason).
// The session stays open with every change.
inline constexpr int MSG_SAVE_FAILED = 350;
inline constexpr int MSG_SAVE_AS_FAILED = 351;
inline constexpr int MSG_UNDO_COPY_FAILED = 352;
// The working copy at start-up could not be made because its folder is full (%1: the folder).
inline constexpr int MSG_TEMP_FOLDER_FULL = 353;
inline constexpr int STR_FAILED_PAGE_WRITE_BACK = 354;
inline constexpr int STR_FAILED_DOCUMENT_FILE = 355;
inline constexpr int STR_FAILED_WORKING_FILE = 356;
// Save As without the suite: the save dialog's title and the failure.
inline constexpr int CAPTION_SAVE_AS_FILE = 262;
inline constexpr int MSG_SAVE_AS_FILE_FAILED = 263;

// PDF export: the checks of the target and the progress.
inline constexpr int MSG_PDF_SOURCE_UNREADABLE = 137;
inline constexpr int MSG_PDF_PATH_TOO_LONG = 189;
inline constexpr int MSG_PDF_NO_DISK_SPACE = 193;
inline constexpr int MSG_PDF_NAME_TOO_LONG = 194;
inline constexpr int MSG_PDF_FILE_EXISTS = 202;
inline constexpr int MSG_PDF_FOLDER_MISSING = 203;
inline constexpr int MSG_PDF_NAME_REFUSED = 204;
inline constexpr int MSG_PDF_FOLDER_NOT_CREATED = 205;
inline constexpr int MSG_PDF_EXPORT_PROGRESS = 320;     // status bar: %1 page, %2 pages
// Page commands.
inline constexpr int MSG_PASTE_STEP_LOST = 156;
inline constexpr int MSG_PAGE_SET_STEP_LOST = 360;
inline constexpr int MSG_RESOLUTION_BELOW_100 = 164;
inline constexpr int MSG_RESOLUTION_BELOW_200 = 179;
inline constexpr int MSG_MERGE_BEFORE_ROTATE = 187;
inline constexpr int MSG_LEAVE_PASTE_WINDOWS = 198;
inline constexpr int MSG_CONFIRM_MOVE_PAGE = 160;
inline constexpr int MSG_THUMBNAILS_FAILED = 208;
inline constexpr int MSG_FILTER_A_FAILED = 213;
inline constexpr int MSG_COLOR_DEPTH_FAILED = 215;
inline constexpr int MSG_FILTER_B_FAILED = 216;
inline constexpr int MSG_FILTER_C_FAILED = 217;
inline constexpr int MSG_FILTER_D_FAILED = 218;
inline constexpr int MSG_ROTATE_FAILED = 221;
inline constexpr int MSG_HISTORY_PAGE_FAILED = 230;

// The region and page clipboards.
inline constexpr int MSG_PASTE_PAGE_TO_TIFF = 206;
inline constexpr int MSG_PAGE_CLIPBOARD_UNREADABLE = 207;
inline constexpr int MSG_MERGE_BEFORE_PASTE_PAGE = 222;
inline constexpr int MSG_CLIPBOARD_UNAVAILABLE = 300;
inline constexpr int MSG_PAGE_CLIPBOARD_NOT_WRITTEN = 301;

// Mouse tools, the straightening line and erasing the selection.
inline constexpr int MSG_CONFIRM_STRAIGHTEN_LINE = 136;
inline constexpr int MSG_CONFIRM_ERASE_SELECTED_PAGES = 154;
inline constexpr int MSG_CONFIRM_ERASE_ALL_PAGES = 155;
inline constexpr int MSG_CONFIRM_ERASE_SELECTION = 170;
inline constexpr int MSG_NO_SELECTION_TO_ERASE = 171;
inline constexpr int MSG_SETTINGS_REFUSED = 173;
inline constexpr int MSG_PAGE_KIND_REFUSED = 178;
inline constexpr int MSG_PAGE_DATA_UNSUPPORTED = 181;
inline constexpr int MSG_NOTHING_TO_STRAIGHTEN = 199;
inline constexpr int MSG_ERASE_PROGRESS = 261;          // status bar: %1 page, %2 pages
inline constexpr int MSG_SAVE_PROGRESS = 338;           // status bar: %1 pages
// The toolkit's own check of a whole number in a dialog: %1 lowest, %2 highest.
inline constexpr int MSG_ENTER_NUMBER_IN_RANGE = 61715;
inline constexpr int MSG_PAGE_NOT_DELETED = 231;
inline constexpr int MSG_PAGE_NOT_WRITTEN = 232;
inline constexpr int MSG_PAGE_NOT_READ = 233;

// Printing.
inline constexpr int MSG_PRINT_FAILED_REASON = 241;   // "%1": the print system's reason
inline constexpr int MSG_PRINT_FAILED = 242;

// The print setup dialog: title, labels and choices.
inline constexpr int TEXT_PRINT_SETUP_TITLE = 243;
inline constexpr int TEXT_PRINT_SETUP_PRINTER = 244;
inline constexpr int TEXT_PRINT_SETUP_PAPER = 245;
inline constexpr int TEXT_PRINT_SETUP_ORIENTATION = 246;
inline constexpr int TEXT_PRINT_SETUP_PORTRAIT = 247;
inline constexpr int TEXT_PRINT_SETUP_LANDSCAPE = 248;
inline constexpr int TEXT_PRINT_SETUP_DEFAULT_PRINTER = 249;
inline constexpr int TEXT_PRINT_SETUP_PRINTER_PAPER = 250;
inline constexpr int TEXT_PAPER_A4 = 251;
inline constexpr int TEXT_PAPER_LETTER = 252;
inline constexpr int TEXT_PAPER_LEGAL = 253;
inline constexpr int TEXT_PAPER_A3 = 254;
inline constexpr int TEXT_PAPER_A5 = 255;
inline constexpr int TEXT_PRINT_SETUP_NO_PRINTER = 256;

// Adjustment commands and their dialogs.
inline constexpr int MSG_ANGLE_ZERO = 199;
inline constexpr int MSG_SHARPEN_FAILED = 214;
inline constexpr int MSG_RESIZE_FAILED = 219;
inline constexpr int MSG_TRIM_FAILED = 220;
inline constexpr int STR_UNIT_MILLIMETRES = 143;
inline constexpr int STR_UNIT_INCHES = 144;
inline constexpr int STR_UNIT_PIXELS = 145;
inline constexpr int MSG_RES_WIDTH_PIXELS_RANGE = 157;
inline constexpr int MSG_RES_HEIGHT_PIXELS_RANGE = 158;
inline constexpr int MSG_RES_DPI_RANGE = 159;
inline constexpr int MSG_RES_HEIGHT_INCHES_RANGE = 166;
inline constexpr int MSG_RES_HEIGHT_MM_RANGE = 167;
inline constexpr int MSG_RES_WIDTH_INCHES_RANGE = 168;
inline constexpr int MSG_RES_WIDTH_MM_RANGE = 169;

// The data exchange's own refusals of a dialog's typed values (%1, %2: the range).
inline constexpr int MSG_DDX_NOT_A_NUMBER = 61700;
inline constexpr int MSG_DDX_NUMBER_RANGE = 61701;

// The status bar's page fields.
inline constexpr int TEXT_STATUS_PAGE = 330;              // %1 position, %2 pages
inline constexpr int TEXT_STATUS_ZOOM = 331;              // %1 the zoom box's text
inline constexpr int TEXT_STATUS_SIZE = 332;              // %1 width, %2 height in pixels
inline constexpr int TEXT_STATUS_RESOLUTION = 333;        // %1 dpi on both axes
inline constexpr int TEXT_STATUS_RESOLUTION_XY = 334;     // %1 horizontal, %2 vertical dpi
inline constexpr int TEXT_STATUS_DEPTH_BILEVEL = 335;     // %1 bits per pixel
inline constexpr int TEXT_STATUS_DEPTH_GREY = 336;
inline constexpr int TEXT_STATUS_DEPTH_COLOUR = 337;
