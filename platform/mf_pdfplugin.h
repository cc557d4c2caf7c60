// Loader of the PDF plug-in: the shared library is opened from one given
// folder only (the program's library folder, never a search path), asked to convert a
// file with ConvertToPDF1 and unloaded again.
#pragma once

#include "program_paths.h"

#include <functional>
#include <string>

// Result when the plug-in loads but has no ConvertToPDF1.
inline constexpr int MF_PDF_ENTRY_MISSING = -1;
// Result, without loading anything, for paths that cannot be handed over
// (not UTF-8, or holding the '?' that separates them): the plug-in's own
// code for a malformed call.
inline constexpr int MF_PDF_PATHS_NOT_PASSABLE = 1003;

// The folder the running program loads the plug-in from (its library folder).
std::string MfPluginFolder();
// True when folder's plug-in loads and has ConvertToPDF1; nothing is converted.
bool MfProbePdfPlugin(const std::string& folder);

// Told, on the converting thread, before each page: page from 1 of pageCount.
using MfPdfProgress = std::function<void(int page, int pageCount)>;

// Converts sourcePath into the PDF targetPath (both UTF-8) with the plug-in
// of folder. False when the plug-in does not load (nothing to report);
// otherwise true with result: the call's result, MF_PDF_ENTRY_MISSING, or
// MF_PDF_PATHS_NOT_PASSABLE. progress, when given, hears of every page if the
// plug-in tells of them (ConvertToPDF1Progress); else ConvertToPDF1 is called.
bool MfRunPdfPlugin(const std::string& folder, const std::string& sourcePath, const std::string& targetPath,
                    int& result, const MfPdfProgress& progress = {});
