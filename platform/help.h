// Context help: the help book whose file name is string 190, in the program's
// data folder, shown in the toolkit's HTML help viewer. Topic 0 opens the book's
// default page; the dialogs' topics (1034 to 1040) open their pages through
// the ids of the book's contents file.
#pragma once

#include <string>

class wxHtmlHelpController;

// The topics of the dialogs' Help buttons and F1.
inline constexpr int HELP_TOPIC_CONTENTS = 0;
inline constexpr int HELP_TOPIC_DESKEW_ANGLE = 1034;
inline constexpr int HELP_TOPIC_TONE = 1035;
inline constexpr int HELP_TOPIC_ERASER_SETTINGS = 1036;
inline constexpr int HELP_TOPIC_TRIM = 1037;
inline constexpr int HELP_TOPIC_SCENE = 1038;
inline constexpr int HELP_TOPIC_RESOLUTION = 1039;
inline constexpr int HELP_TOPIC_SHARPNESS = 1040;

// Opens topic in the book of the running program. 1 when shown; 0 when the
// book is missing or unreadable or has no such topic (nothing is shown).
int ShowHelpTopic(int topic);
// The same with the book at bookPath (UTF-8).
int ShowHelpTopicInBook(const std::string& bookPath, int topic);
// <dataFolder>/<string 190>.
std::string HelpBookPath(const std::string& dataFolder);

// The viewer's controller once a topic was shown, else null; it lives until
// the toolkit shuts down.
wxHtmlHelpController* CurrentHelpController();
