// Where the running program finds its parts: its own folder (of /proc/self/exe),
// its data (resource bundle and help book) and its private libraries and the PDF
// plug-in. In the build tree all lie beside the program; installed, they lie in
// <prefix>/share/<package> and <prefix>/lib/<package> beside <prefix>/bin, found
// relative to the program so that any prefix works. Never a search path.
#pragma once

#include <string>

// The resource bundle's folder in the data folder, and the PDF plug-in's file
// in the library folder; each also tells the build tree's layout.
inline constexpr const char* RESOURCE_BUNDLE_FOLDER = "ORVELImageEditor_Sat";
inline constexpr const char* MF_PDF_PLUGIN_FILE = "libpdfplugin.so";

// Program name, version and package name (the name of its own folders), as
// the build set them.
const char* ProgramName();
const char* ProgramVersion();
const char* ProgramPackage();

// Folder of the running program (of /proc/self/exe); empty when unknown.
std::string ProgramFolder();

// The folder of one part for a program in programFolder: programFolder itself
// when marker (a file or folder name) is there, as in the build tree; else the
// installed folder installedRelative (relative to programFolder, normalised).
// Empty when programFolder is empty.
std::string PartFolder(const std::string& programFolder, const std::string& installedRelative,
                       const std::string& marker);

// The data folder (holding the resource bundle folder and the help book) and
// the library folder (holding the PDF plug-in) of the running program.
std::string ProgramDataFolder();
std::string ProgramLibraryFolder();

// The installed folders relative to the program's folder ("../share/<package>").
const char* InstalledDataRelative();
const char* InstalledLibraryRelative();
