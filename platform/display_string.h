// File names and other bytes from outside as the toolkit's text: the display
// form of utf16_text.h (well-formed UTF-8 as it is, any other byte as U+FFFD),
// where the toolkit's own conversion would give an empty text instead.
#pragma once

#include "utf16_text.h"

#include <wx/string.h>

#include <string>

inline wxString DisplayString(const std::string& bytes) { return wxString::FromUTF8(DisplayText(bytes)); }
