// Command-line parameters and the names derived from the image file's path.
#include "command_line.h"

#include <cstdlib>

void CArgCommandLineInfo::Parse(int argc, const char* const* argv) {
    m_args.clear();
    for (int i = 1; i < argc; ++i) ParseParam(argv[i] ? argv[i] : "");
}

void CArgCommandLineInfo::ParseParam(const std::string& param) {
    if (!param.empty() && param[0] == '-') m_args.push_back(param.substr(1));
    else m_args.push_back(param);
}

const std::string* CArgCommandLineInfo::GetArg(int i) const {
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
    const size_t dot = name.find('.');
    if (dollar == std::string::npos || dot == std::string::npos || dot < dollar) return name;
    return name.substr(0, dollar) + name.substr(dot);
}

std::string CompanionPdfPath(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return "pdf";
    return path.substr(0, dot + 1) + "pdf";
}
