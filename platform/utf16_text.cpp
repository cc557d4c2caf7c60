// UTF-8 <-> UTF-16 conversion with strict validation in both directions.
#include "utf16_text.h"

namespace {

// Decodes one code point at bytes[i]; advances i. Returns -1 for a malformed sequence.
long DecodeUtf8(const std::string& bytes, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    long cp;
    long minimum;
    // minimum is the smallest code point that needs this many bytes; the check after the loop uses
    // it to refuse overlong forms, such as C0 80 for zero. Stray continuation bytes and leads from
    // F8 up match no branch.
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; minimum = 0x10000; }
    else return -1;
    if (i + size_t(extra) >= bytes.size()) return -1;  // truncated sequence
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + size_t(k));
        if ((c & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // i moves only on success. After -1 it still points at the lead byte, so a caller that carries
    // on must step forward itself or loop for ever.
    i += size_t(extra) + 1;
    return cp;
}

// Does no range check: callers pass decoded pairs, U+FFFD or single units that are not surrogates.
void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// One code point as one unit or a surrogate pair.
void AppendUtf16(std::u16string& out, long cp) {
    if (cp >= 0x10000) {
        // U+1F600 less 0x10000 is 0xF600; its top ten bits give D83D and its low ten bits DE00.
        out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += char16_t(cp);
    }
}

}  // namespace

bool Utf8ToUtf16(const std::string& utf8, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const long cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            // Drops what was converted so far, so a failed call leaves no partial text.
            out.clear();
            return false;
        }
        AppendUtf16(out, cp);
    }
    return true;
}

bool Utf16ToUtf8(const std::u16string& utf16, std::string& out) {
    out.clear();
    bool clean = true;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const unsigned long unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
            clean = false;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return clean;
}

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();)
        if (DecodeUtf8(bytes, i) < 0) return false;
    return true;
}

std::u16string FileTextToUtf16(const std::string& bytes) {
    std::u16string out;
    for (size_t i = 0; i < bytes.size();) {
        const size_t at = i;
        const long cp = DecodeUtf8(bytes, i);
        if (cp < 0) {
            // Decoding fails only on a lead of 0x80 or more, so the unit lies in DC80 to DCFF and
            // cannot be mistaken for decoded text, which never yields a lone surrogate.
            out += char16_t(0xDC00 + static_cast<unsigned char>(bytes[at]));
            // Only one byte is given up, so valid text right after it is still decoded: E2 41 42
            // becomes DCE2, 'A', 'B'.
            i = at + 1;
        } else {
            AppendUtf16(out, cp);
        }
    }
    return out;
}

bool Utf16ToFileText(const std::u16string& utf16, std::string& out) {
    std::u16string clean;
    std::string tail;
    out.clear();
    bool ok = true;
    // Runs of ordinary text convert as UTF-16; an escaped byte is put back as it was.
    for (size_t i = 0; i <= utf16.size(); ++i) {
        // A low surrogate right after a high one is half of a real pair, not a carried byte, and
        // stays in the run.
        const bool escaped = i < utf16.size() && utf16[i] >= 0xDC80 && utf16[i] <= 0xDCFF &&
                             (i == 0 || utf16[i - 1] < 0xD800 || utf16[i - 1] > 0xDBFF);
        if (i < utf16.size() && !escaped) {
            clean += utf16[i];
            continue;
        }
        // The call comes before "&& ok" because short-circuiting would otherwise skip converting
        // later runs after a first failure.
        ok = Utf16ToUtf8(clean, tail) && ok;
        out += tail;
        clean.clear();
        if (escaped) out += char(utf16[i] - 0xDC00);
    }
    return ok;
}

size_t Utf16Length(const std::string& bytes) { return FileTextToUtf16(bytes).size(); }

std::string DisplayText(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const size_t at = i;
        if (DecodeUtf8(bytes, i) < 0) {
            AppendUtf8(out, 0xFFFD);
            i = at + 1;
        } else {
            // Copies the original bytes of the sequence just decoded, from at up to the advanced
            // i.
            out.append(bytes, at, i - at);
        }
    }
    return out;
}
