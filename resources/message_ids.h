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

// Settings and the suite.
inline constexpr int MSG_SETTING_KEY_FAILED = 149;
inline constexpr int MSG_SETTING_VALUE_FAILED = 172;
inline constexpr int MSG_NO_SUITE = 195;
inline constexpr int MSG_DOCUMENT_GONE = 197;
inline constexpr int MSG_HAND_OVER_TOO_LONG = 240;
// Save As without the suite: the save dialog's title and the failure.
inline constexpr int CAPTION_SAVE_AS_FILE = 241;
inline constexpr int MSG_SAVE_AS_FILE_FAILED = 242;

// Page commands.
inline constexpr int MSG_PASTE_STEP_LOST = 156;
inline constexpr int MSG_RESOLUTION_BELOW_100 = 164;
inline constexpr int MSG_RESOLUTION_BELOW_200 = 179;
inline constexpr int MSG_MERGE_BEFORE_ROTATE = 187;
inline constexpr int MSG_LEAVE_PASTE_WINDOWS = 198;
inline constexpr int MSG_THUMBNAILS_FAILED = 208;
inline constexpr int MSG_FILTER_A_FAILED = 213;
inline constexpr int MSG_COLOR_DEPTH_FAILED = 215;
inline constexpr int MSG_FILTER_B_FAILED = 216;
inline constexpr int MSG_FILTER_C_FAILED = 217;
inline constexpr int MSG_FILTER_D_FAILED = 218;
inline constexpr int MSG_ROTATE_FAILED = 221;
inline constexpr int MSG_HISTORY_PAGE_FAILED = 230;
inline constexpr int MSG_PAGE_NOT_DELETED = 231;
inline constexpr int MSG_PAGE_NOT_WRITTEN = 232;
inline constexpr int MSG_PAGE_NOT_READ = 233;
