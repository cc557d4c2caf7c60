// String table: every user-visible text by its numeric ID, loaded from the
// satellite resource bundle in the program's data folder (ORVELImageEditor_Sat/strings.txt,
// UTF-8 lines "id<TAB>text"). Without the bundle each text is its number.
#pragma once

#include "program_paths.h"

#include <map>
#include <string>
#include <vector>

inline constexpr const char* STRING_TABLE_FILE = "strings.txt";

enum class StringTableResult {
    Loaded,
    Missing,    // no bundle file (or it cannot be opened)
    Malformed,  // a line that is not "id<TAB>text", a duplicate ID or invalid UTF-8
};

class CStringTable {
public:
    // Replaces the table with the file's entries; on failure the table is left
    // empty and *badLine (1-based, 0 when not about a line) says where.
    // Blank lines and lines starting with '#' are skipped; in a text, \n, \t
    // and \\ stand for a line break, a tab and a backslash.
    StringTableResult LoadFile(const std::string& path, int* badLine = nullptr);
    const std::string* Find(int id) const;
    size_t Size() const { return m_texts.size(); }

private:
    std::map<int, std::string> m_texts;
};

// Loads the process-wide table from <folder>/ORVELImageEditor_Sat/strings.txt;
// the program passes ProgramDataFolder() and never any other place.
StringTableResult LoadResourceBundle(const std::string& dataFolder);

// The text of string id, or its decimal number when the table has none.
std::string LoadStringText(int id);
// The text of string id with %1, %2, ... replaced by the arguments in order.
std::string FormatStringText(int id, const std::vector<std::string>& arguments);
