// Temporary names: "<folder>/<process id>ORVELIE<n>" with the smallest n from 0
// whose name is free. Working copies, undo copies and export files all take
// their names here; CreateTempFile also creates the file exclusively.
#pragma once

#include <string>

// The mark between the process id and the counter.
inline constexpr const char* TEMP_NAME_MARK = "ORVELIE";

// The first free name; nothing is created, so two calls in a row give the same
// name. A dangling symbolic link counts as taken.
std::string MakeTempName(const std::string& folder, int processId);

// Creates the first free name exclusively (never following a link, never
// reusing a name that appeared meanwhile) and returns its open descriptor,
// or -1 with errno set. path receives the name.
int CreateTempFile(const std::string& folder, int processId, std::string& path);
