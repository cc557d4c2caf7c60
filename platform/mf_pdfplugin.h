// Loader of the PDF plug-in: the shared library is opened from one given
// folder only (the program's own, never a search path), asked to convert a
// file with ConvertToPDF1 and unloaded again.
#pragma once

#include <string>

// File name of the plug-in in the program's folder.
inline constexpr const char* MF_PDF_PLUGIN_FILE = "libpdfplugin.so";
// Result when the plug-in loads but has no ConvertToPDF1.
inline constexpr int MF_PDF_ENTRY_MISSING = -1;
// Result, without loading anything, for paths that cannot be handed over
// (not UTF-8, or holding the '?' that separates them): the plug-in's own
// code for a malformed call.
inline constexpr int MF_PDF_PATHS_NOT_PASSABLE = 1003;

// Folder of the running program (of /proc/self/exe), empty when unknown.
std::string MfProgramFolder();

// Converts sourcePath into the PDF targetPath (both UTF-8) with the plug-in
// of folder. False when the plug-in does not load (nothing to report);
// otherwise true with result: the call's result, MF_PDF_ENTRY_MISSING, or
// MF_PDF_PATHS_NOT_PASSABLE.
bool MfRunPdfPlugin(const std::string& folder, const std::string& sourcePath, const std::string& targetPath,
                    int& result);
