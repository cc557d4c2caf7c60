// The command line the suite starts the editor with: every parameter kept as
// a string in order, and the rules that derive the title and the companion PDF
// name from the image file's path.
#pragma once

#include <string>
#include <vector>

class CArgCommandLineInfo {
public:
    // Takes argv[1..argc-1]. A leading '-' is removed from a parameter, as the
    // suite's framework did ("-7" arrives as "7"). A leading '/' is kept: here
    // it starts an absolute path, not a switch.
    void Parse(int argc, const char* const* argv);
    // The same for arguments kept as strings, the program's name first.
    void Parse(const std::vector<std::string>& argv);
    void ParseParam(const std::string& param);
    int GetCount() const { return int(m_args.size()); }
    // The i-th parameter (0-based); null when i is not below the count.
    const std::string* GetArg(int i) const;

private:
    std::vector<std::string> m_args;
};

// The program's arguments as the system passed them, bytes whatever their
// encoding, the program's name first: kept by the entry before the toolkit
// starts, which would convert them to text and drop or mangle what is not
// text in the locale (a file named "M\xE4rz.tif" in Latin-1, "März.tif" in the C locale).
void KeepProgramArguments(int argc, const char* const* argv);
// Empty when none were kept.
const std::vector<std::string>& ProgramArguments();

// Digits at the start of text as a number (leading blanks and a sign
// allowed); text that is not a number gives 0.
int ParseNumber(const std::string& text);

// The window title for the image file: its name after the last '/', with the
// characters from the first '$' up to the first '.' removed (scan$0042.tif ->
// scan.tif); unchanged without '.', or when the first '.' comes before the '$'.
std::string TitleFromPath(const std::string& path);

// The companion PDF: the path up to and including its last '.', then "pdf"
// ("pdf" alone when the path has no '.').
std::string CompanionPdfPath(const std::string& path);

// A request for information instead of a start: "--help" or "--version" as the
// only argument. With any other command line the arguments keep their meaning.
enum class CInfoRequest { None, Help, Version };
CInfoRequest InfoRequestOf(int argc, const char* const* argv);

// The text --help prints: the command lines the program takes.
std::string UsageText();
// The one-line reminder of a refused command line.
std::string UsageLine();
// The text --version prints: name and version, then the folder of the resource
// bundle, the help book and the PDF plug-in the program finds, each marked
// "(missing)" when it is not there (the plug-in also when it does not load).
std::string VersionText();
