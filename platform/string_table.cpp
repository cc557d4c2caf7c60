// String table loading and lookup.
#include "string_table.h"

#include "utf16_text.h"

#include <fstream>

namespace {

// Parses the string file into one table kept for the life of the process and answers lookups from
// it. LoadResourceBundle fills the static held here; LoadStringText reads the same object and
// FormatStringText builds on that, so a load has to come first or a text comes out as its number.
CStringTable& ProcessTable() {
    static CStringTable table;
    return table;
}

bool Unescape(const std::string& raw, std::string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        // A backslash at the end of the text has nothing to escape, so LoadFile rejects the file.
        if (++i == raw.size()) return false;
        switch (raw[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

StringTableResult CStringTable::LoadFile(const std::string& path, int* badLine) {
    m_texts.clear();
    if (badLine) *badLine = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return StringTableResult::Missing;
    std::map<int, std::string> texts;
    std::string line;
    int lineNo = 0;
    const auto fail = [&] {
        if (badLine) *badLine = lineNo;
        return StringTableResult::Malformed;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        // The tab's position is the number of ID digits: one to five, so id stays at or below
        // 99999 and cannot overflow in the loop.
        if (tab == std::string::npos || tab == 0 || tab > 5) return fail();
        int id = 0;
        for (size_t i = 0; i < tab; ++i) {
            if (line[i] < '0' || line[i] > '9') return fail();
            id = id * 10 + (line[i] - '0');
        }
        std::string text;
        if (id == 0 || id > 65535 || !IsValidUtf8(line) || !Unescape(line.substr(tab + 1), text) ||
            !texts.emplace(id, std::move(text)).second)
            return fail();
    }
    if (in.bad()) return StringTableResult::Missing;
    // Entries are collected in a local map and moved in only here, so a failure part way leaves
    // the table empty, not half filled.
    m_texts = std::move(texts);
    return StringTableResult::Loaded;
}

const std::string* CStringTable::Find(int id) const {
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : &it->second;
}

StringTableResult LoadResourceBundle(const std::string& dataFolder) {
    if (dataFolder.empty()) return StringTableResult::Missing;
    return ProcessTable().LoadFile(dataFolder + "/" + RESOURCE_BUNDLE_FOLDER + "/" + STRING_TABLE_FILE);
}

std::string LoadStringText(int id) {
    const std::string* text = ProcessTable().Find(id);
    return text ? *text : std::to_string(id);
}

std::string FormatStringText(int id, const std::vector<std::string>& arguments) {
    const std::string text = LoadStringText(id);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "%1" gives n = 0. For "%0" the subtraction is negative and wraps to a huge size_t, and a
        // final '%' gets arguments.size(); both fail the range test and the '%' is copied as it
        // stands.
        const size_t n = i + 1 < text.size() ? size_t(text[i + 1] - '1') : arguments.size();
        if (text[i] == '%' && n < arguments.size() && n < 9) {
            out += arguments[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
