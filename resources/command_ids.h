// Command, control and resource identifiers shared by the menus, toolbars,
// accelerators and handlers. The values are the ones the resource bundle and
// the suite's documentation use; toolkit ids never collide with them (wx's own
// ids lie in 4999..5999).
#pragma once

// File.
inline constexpr int ID_FILE_EXPORT_PDF = 32775;
// 57600 is 0xE100, where MFC's standard command ids begin. Every command id in this header is
// above 32767, so it must stay in an int or an unsigned 16-bit value: held in a signed 16-bit one,
// 57600 turns into -7936 and no longer matches its handler.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_APP_EXIT = 57665;

// Edit.
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_DELETE_ITEM = 32907;
inline constexpr int ID_EDIT_CUT_PAGE = 32939;
inline constexpr int ID_EDIT_COPY_PAGE = 32940;
inline constexpr int ID_EDIT_PASTE_PAGE = 32941;
inline constexpr int ID_EDIT_SELECT_ALL_PAGES = 32942;
inline constexpr int ID_ERASE_SELECTION = 32874;
// The reach of an erase is carried by the id itself, with separate ids for the selected pages and
// for all pages. The numbers are not adjacent (32874, 32876, 32879), so a handler has to compare
// against the names and not count up from the first.
inline constexpr int ID_ERASE_SELECTION_SELECTED_PAGES = 32876;
inline constexpr int ID_ERASE_SELECTION_ALL_PAGES = 32879;

// View.
inline constexpr int ID_VIEW_STANDARD_TOOLBAR = 32794;
inline constexpr int ID_VIEW_ZOOM_TOOLBAR = 32795;
inline constexpr int ID_VIEW_SECONDARY_TOOLBAR = 32796;
inline constexpr int ID_VIEW_STATUS_PANE = 32797;
inline constexpr int ID_VIEW_THUMBNAILS = 32799;
inline constexpr int ID_VIEW_FIT_PAGE = 32800;
inline constexpr int ID_VIEW_FIT_WIDTH = 32801;
inline constexpr int ID_VIEW_ACTUAL_SIZE = 32802;
inline constexpr int ID_VIEW_SMOOTH_DISPLAY = 32935;
inline constexpr int ID_ZOOM_COMBO = 32915;

// Pages.
inline constexpr int ID_PAGE_MOVE_UP = 32787;
inline constexpr int ID_PAGE_MOVE_DOWN = 32789;
// The four navigation ids run backwards, from last (32808) through next and previous to first
// (32811). A range check over them works, but code that takes the offset as a direction gets it
// reversed.
inline constexpr int ID_PAGE_LAST = 32808;
inline constexpr int ID_PAGE_NEXT = 32809;
inline constexpr int ID_PAGE_PREVIOUS = 32810;
inline constexpr int ID_PAGE_FIRST = 32811;

// Tools.
inline constexpr int ID_TOOL_ZOOM_IN = 32806;
inline constexpr int ID_TOOL_ZOOM_OUT = 32807;
inline constexpr int ID_TOOL_PAN = 32813;
inline constexpr int ID_TOOL_NONE = 32815;
inline constexpr int ID_TOOL_SELECT = 32816;
inline constexpr int ID_TOOL_DESKEW_LINE = 32822;
inline constexpr int ID_TOOL_ERASER = 32881;
inline constexpr int ID_TOOL_ERASER_SETTINGS = 32933;

// Image.
inline constexpr int ID_IMAGE_AUTO_DESKEW = 32821;
inline constexpr int ID_IMAGE_DESKEW_ANGLE = 32823;
inline constexpr int ID_IMAGE_FILTER_A = 32824;
inline constexpr int ID_IMAGE_TONE = 32849;
inline constexpr int ID_IMAGE_SHARPNESS = 32850;
inline constexpr int ID_IMAGE_RESOLUTION = 32861;
inline constexpr int ID_IMAGE_FILTER_B = 32863;
inline constexpr int ID_IMAGE_FILTER_C = 32865;
inline constexpr int ID_IMAGE_FILTER_D = 32866;
inline constexpr int ID_IMAGE_TRIM = 32867;
inline constexpr int ID_PHOTO_AUTO_ENHANCE = 32869;
inline constexpr int ID_PHOTO_SCENE_ENHANCE = 32871;
inline constexpr int ID_ROTATE_RIGHT = 32886;
// Right, left and 180 degrees are consecutive but not ordered by angle, so an angle cannot be
// computed from the offset: offset 1 is the left turn, offset 2 the half turn.
inline constexpr int ID_ROTATE_LEFT = 32887;
inline constexpr int ID_ROTATE_180 = 32888;
// The colour depths lie two apart, so depth n (0 to 3) is 32853 + 2n. The bound matters: n = 4
// gives 32861, which is ID_IMAGE_RESOLUTION.
inline constexpr int ID_COLOR_BILEVEL = 32853;
inline constexpr int ID_COLOR_GRAY = 32855;
inline constexpr int ID_COLOR_PALETTE = 32857;
inline constexpr int ID_COLOR_FULL = 32859;
inline constexpr int ID_DOC_ENHANCE_B1 = 32837;
inline constexpr int ID_DOC_ENHANCE_B2 = 32838;
inline constexpr int ID_DOC_ENHANCE_B3 = 32839;
inline constexpr int ID_DOC_ENHANCE_C1 = 32843;
inline constexpr int ID_DOC_ENHANCE_C2 = 32844;
inline constexpr int ID_DOC_ENHANCE_C3 = 32845;
inline constexpr int ID_DOC_ENHANCE_COMBINED = 32847;
// Unlike the B and C groups, whose three ids are consecutive and ascending, this group is spaced
// by two and starts with A3. Adding 1 to ID_DOC_ENHANCE_A1 gives 32913, which names nothing here,
// so use the three names.
inline constexpr int ID_DOC_ENHANCE_A3 = 32910;
inline constexpr int ID_DOC_ENHANCE_A1 = 32912;
inline constexpr int ID_DOC_ENHANCE_A2 = 32914;

// Help.
inline constexpr int ID_HELP_CONTENTS = 32934;
inline constexpr int ID_HELP = 57670;

// Dialog templates of the resource bundle (named "dialog<id>" in its layouts).
inline constexpr int IDD_TRIM = 133;
inline constexpr int IDD_DESKEW_ANGLE = 136;
inline constexpr int IDD_TONE = 144;
inline constexpr int IDD_SCENE = 148;
inline constexpr int IDD_RESOLUTION = 149;
inline constexpr int IDD_SHARPNESS = 150;
inline constexpr int IDD_SAVE_AS_COMPACT_PDF = 171;

// Dialog controls. The numbers repeat between dialogs; within one they are unique.
// Straighten by angle.
inline constexpr int IDC_DESKEW_APPLY = 1014;
inline constexpr int IDC_DESKEW_DIR_NEGATIVE = 1015;
inline constexpr int IDC_DESKEW_DIR_POSITIVE = 1016;
inline constexpr int IDC_DESKEW_ANGLE = 1039;
inline constexpr int IDC_DESKEW_SPIN = 1040;
// Tone and scene: the two previews, the Preview button, the sliders, the scenes.
inline constexpr int IDC_ENH_BEFORE = 1000;
inline constexpr int IDC_ENH_AFTER = 1001;
// Levels A to D are consecutive, so level i (0 to 3) can be reached as 1002 + i.
inline constexpr int IDC_ENH_LEVEL_A = 1002;
inline constexpr int IDC_ENH_LEVEL_B = 1003;
inline constexpr int IDC_ENH_LEVEL_C = 1004;
inline constexpr int IDC_ENH_LEVEL_D = 1005;
inline constexpr int IDC_ENH_FACTOR_1 = 1006;
// 1007 is skipped between the first and second factor. A loop from IDC_ENH_FACTOR_1 with step 1
// would therefore address a control that has no name here and miss the third factor.
inline constexpr int IDC_ENH_FACTOR_2 = 1008;
inline constexpr int IDC_ENH_FACTOR_3 = 1009;
inline constexpr int IDC_ENH_PREVIEW = 1010;
// The scenes are consecutive, so id - IDC_SCENE_1 gives a zero-based index: 1026 - 1023 = 3, the
// fourth scene.
inline constexpr int IDC_SCENE_1 = 1023;
inline constexpr int IDC_SCENE_2 = 1024;
inline constexpr int IDC_SCENE_3 = 1025;
inline constexpr int IDC_SCENE_4 = 1026;
inline constexpr int IDC_SCENE_5 = 1027;
// Size and resolution.
inline constexpr int IDC_RES_WIDTH = 1030;
inline constexpr int IDC_RES_HEIGHT = 1031;
inline constexpr int IDC_RES_DPI = 1032;
inline constexpr int IDC_RES_WIDTH_UNIT = 1033;
inline constexpr int IDC_RES_HEIGHT_UNIT = 1034;
inline constexpr int IDC_RES_WIDTH_PX = 1035;
inline constexpr int IDC_RES_HEIGHT_PX = 1036;
// Sharpness.
inline constexpr int IDC_SHARP_BEFORE = 1000;
// Both sharpness previews and the Preview button reuse the numbers of the tone and scene dialogs
// (1000, 1001, 1010). One switch that names both sets does not compile, because its case labels
// would be duplicates.
inline constexpr int IDC_SHARP_AFTER = 1001;
inline constexpr int IDC_SHARP_PREVIEW = 1010;
inline constexpr int IDC_SHARP_SLIDER = 1014;
// 1056 to 1058 are used again by the folder, compact and new-folder controls of the compact PDF
// dialog, so an id identifies a control only together with its dialog.
inline constexpr int IDC_SHARP_VIEWMODE = 1056;
inline constexpr int IDC_SHARP_HSCROLL = 1057;
inline constexpr int IDC_SHARP_VSCROLL = 1058;
// Trim to paper size.
inline constexpr int IDC_TRIM_PAPER = 1011;
inline constexpr int IDC_TRIM_PREVIEW = 1041;
// Save as compact PDF.
inline constexpr int IDC_PDF_FOLDER = 1056;
inline constexpr int IDC_PDF_COMPACT = 1057;
inline constexpr int IDC_PDF_NEW_FOLDER = 1058;
inline constexpr int IDC_PDF_NAME = 1059;
inline constexpr int IDC_PDF_TYPE = 1060;

// Resources: the document template, icon and menu share 101; toolbars and
// their bitmaps (normal, hot, disabled).
inline constexpr int IDR_MAINFRAME = 101;
inline constexpr int IDR_TOOLBAR_STANDARD = 135;
inline constexpr int IDR_TOOLBAR_ZOOM = 137;
// 133 is also IDD_TRIM. Such sharing works because resources are looked up by type as well as
// number, so a lookup by number alone would be ambiguous.
inline constexpr int IDR_TOOLBAR_SECONDARY = 133;
inline constexpr int AFX_IDW_STATUS_BAR = 59393;
