// Command-line parameters, the names derived from the image file's path, and
// the texts of --help and --version.
#include "command_line.h"

#include "help.h"
#include "mf_pdfplugin.h"
#include "program_paths.h"
#include "string_table.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Skips argv[0] and clears the list first, so a second call replaces the parameters. A null
// pointer becomes an empty string, which keeps later parameters at their index: for "prog a.tif 0
// -7", GetArg(0) is "a.tif" and GetArg(2) is "7".
void CArgCommandLineInfo::Parse(int argc, const char* const* argv) {
    m_args.clear();
    for (int i = 1; i < argc; ++i) ParseParam(argv[i] ? argv[i] : "");
}

// Expects the program's name at index 0, the layout KeepProgramArguments stores, so
// ProgramArguments() can be passed straight in. An empty vector gives no parameters.
void CArgCommandLineInfo::Parse(const std::vector<std::string>& argv) {
    m_args.clear();
    for (size_t i = 1; i < argv.size(); ++i) ParseParam(argv[i]);
}

namespace {

std::vector<std::string>& KeptArguments() {
    // A function-local static is built on first use, so the list is ready whenever the first
    // caller arrives.
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void KeepProgramArguments(int argc, const char* const* argv) {
    KeptArguments().clear();
    for (int i = 0; i < argc; ++i) KeptArguments().emplace_back(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& ProgramArguments() { return KeptArguments(); }

void CArgCommandLineInfo::ParseParam(const std::string& param) {
    // One dash is removed, not all: "--x" is kept as "-x", and a lone "-" becomes an empty
    // parameter that still counts.
    if (!param.empty() && param[0] == '-') m_args.push_back(param.substr(1));
    else m_args.push_back(param);
}

const std::string* CArgCommandLineInfo::GetArg(int i) const {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index. The pointer returned below refers into m_args and is valid until the next Parse or
    // ParseParam.
    if (i < 0 || i >= GetCount()) return nullptr;
    return &m_args[size_t(i)];
}

int ParseNumber(const std::string& text) {
    // Like _wtoi: leading blanks, an optional sign, then digits; anything else ends it.
    return int(std::strtol(text.c_str(), nullptr, 10));
}

std::string TitleFromPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dollar = name.find('$');
    // This is the first '.', not the last, so later ones stay in the title: "scan$0042.v2.tif"
    // gives "scan.v2.tif", while "a.b$1.tif" has its first '.' before the '$' and is returned
    // whole.
    const size_t dot = name.find('.');
    if (dollar == std::string::npos || dot == std::string::npos || dot < dollar) return name;
    return name.substr(0, dollar) + name.substr(dot);
}

std::string CompanionPdfPath(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return "pdf";
    // Taking dot + 1 characters keeps the '.' itself: "/in/scan.tif" becomes "/in/scan.pdf".
    return path.substr(0, dot + 1) + "pdf";
}

CInfoRequest InfoRequestOf(int argc, const char* const* argv) {
    // The option must stand alone, so "--help" followed by another argument starts the editor as
    // usual.
    if (argc != 2 || !argv[1]) return CInfoRequest::None;
    if (std::strcmp(argv[1], "--help") == 0) return CInfoRequest::Help;
    if (std::strcmp(argv[1], "--version") == 0) return CInfoRequest::Version;
    return CInfoRequest::None;
}

std::string UsageLine() {
    return std::string("usage: ") + ProgramName() + " DOCUMENT [0 DOCNUMBER 0 [p SETTINGS-FILE COPIES]] (see --help)";
}

std::string UsageText() {
    const std::string name = ProgramName();
    return "Usage: " + name + " DOCUMENT\n"
           "       " + name + " DOCUMENT 0 DOCNUMBER 0 [p SETTINGS-FILE COPIES]\n"
           "       " + name + " --help | --version\n"
           "\n"
           "Edits a scanned document image (TIFF, JPEG, JPEG 2000, PNG, BMP, GIF, PNM).\n"
           "\n"
           "With one argument the editor opens DOCUMENT on its own; Save As asks for a\n"
           "file name. A document-management suite passes four or more: the document,\n"
           "two numbers, its document number (9999999 for none) and optionally 'p' to\n"
           "print every page with the printer settings in SETTINGS-FILE and COPIES copies.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and where the program's parts are, and exit\n"
           "\n"
           "Exit status: 0 closed or printed, 1 start-up refused (standard error says\n"
           "why), 2 print mode could not print, 18 the working copy could not be made.\n";
}

std::string VersionText() {
    // stat succeeds for folders as well as files, so one test serves the bundle folder and the
    // help book. The plug-in is judged by MfProbePdfPlugin instead.
    const auto exists = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    };
    const auto line = [](const char* what, const std::string& path, bool found) {
        return std::string(what) + ": " + path + (found ? "" : " (missing)") + "\n";
    };
    const std::string data = ProgramDataFolder();
    const std::string bundle = data + "/" + RESOURCE_BUNDLE_FOLDER;
    // The help book's name is a string of the bundle.
    LoadResourceBundle(data);
    const std::string book = HelpBookPath(data);
    const std::string pluginFolder = MfPluginFolder();
    return std::string(ProgramName()) + " " + ProgramVersion() + "\n" + line("resources", bundle, exists(bundle)) +
           line("help book", book, exists(book)) +
           line("PDF plug-in", pluginFolder + "/" + MF_PDF_PLUGIN_FILE, MfProbePdfPlugin(pluginFolder));
}
