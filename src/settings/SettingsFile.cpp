/*
 * Turns TRegistory values to and from a line-based text. FormatSettingsFile walks SettingsTable
 * and writes each entry as Name:type=value under one section header. LoadSettingsText parses that
 * section into a name map, checks each table entry's text against its type and SettingValueFault,
 * and assigns into a copy that replaces the settings only when every entry passed. Strings are
 * Shift-JIS in memory and escaped UTF-8 in the file; EscapeSjis and UnescapeToSjis carry them
 * across. Any failure resets the settings to their defaults and reports a line and a Shift-JIS
 * reason.
 */
#include "settings/SettingsFile.h"

#include "util/Sjis.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

namespace pendlar {
namespace {

// The only header whose lines are read; it must equal the whole line, with no surrounding spaces.
constexpr std::string_view kSection = "[Software/Orvane/Pendlar15]";

const char* TypeName(SettingType t) {
    switch (t) {
    case SettingType::String:
        return "string";
    case SettingType::Integer:
        return "int";
    case SettingType::Boolean:
        return "bool";
    case SettingType::Float:
        return "float";
    case SettingType::Binary:
        return "binary";
    }
    return "";
}

// The registry knows strings, numbers and binary values; an int and a bool are both numbers.
int TypeClass(std::string_view typeName) {
    if (typeName == "string")
        return 0;
    if (typeName == "int" || typeName == "bool")
        return 1;
    if (typeName == "float")
        return 2;
    if (typeName == "binary")
        return 3;
    // An unknown type word, such as a misspelled one in the file, gets -1 and so matches no table
    // entry's class.
    return -1;
}

// Goes through the type word so that the file's word and the entry's type are classed by one rule.
int TypeClass(SettingType t) {
    return TypeClass(TypeName(t));
}

std::string HexByte(unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    // High nibble first, in lower case: 0xAB gives "ab" and 0x07 gives "07".
    return {digits[c >> 4], digits[c & 15]};
}

// Backslash and the three whitespace controls get letter escapes, other controls and 0x7f get
// \xHH, and ASCII is copied. A byte at or above 0x80 is taken with its trail byte when it is a
// lead byte. If that character is cut off by the end of the text or does not convert cleanly, only
// its first byte is written as \xHH and the scan resumes at the next byte, so UnescapeToSjis
// rebuilds the same bytes.
std::string EscapeSjis(std::string_view sjis) {
    std::string out;
    for (std::size_t i = 0; i < sjis.size();) {
        unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x" + HexByte(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            std::size_t width = IsLeadByte(c) ? 2 : 1;
            std::string_view ch = sjis.substr(i, width);
            std::string utf8 = ch.size() == width ? SjisToUtf8(ch) : std::string();
            // An empty result or the UTF-8 replacement character marks a byte pair with no proper
            // conversion, and passing that on would not read back byte for byte.
            if (utf8.empty() || utf8.find("\xEF\xBF\xBD") != std::string::npos) {
                out += "\\x" + HexByte(c);
                ++i;
            } else {
                out += utf8;
                i += width;
            }
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain characters gather in run and are converted as one piece before each escape and at the end,
// so a multi-byte UTF-8 sequence is never split. Returns nullopt for a trailing lone backslash, an
// unknown escape, \x without two hex digits, or text with no Shift-JIS form. Example: "a\x81"
// gives 'a' then the byte 0x81.
std::optional<std::string> UnescapeToSjis(std::string_view text) {
    std::string out;
    std::string run; // plain UTF-8 waiting for conversion
    auto flush = [&]() {
        if (run.empty())
            return true;
        std::optional<std::string> sjis = Utf8ToSjis(run);
        if (!sjis)
            return false;
        out += *sjis;
        run.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            run += text[i];
            continue;
        }
        // The run must be converted before the escape's byte is appended, or the bytes would come
        // out in the wrong order.
        if (!flush() || i + 1 >= text.size())
            return std::nullopt;
        char e = text[++i];
        if (e == '\\')
            out += '\\';
        else if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                 HexDigit(text[i + 2]) >= 0) {
            // The byte goes in raw, outside any conversion; this is how a byte with no Shift-JIS
            // character is restored.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else
            return std::nullopt;
    }
    if (!flush())
        return std::nullopt;
    return out;
}

// One value's type word and text as written, with its line number for the fault message.
struct RawValue {
    std::string Type;
    std::string Text;
    int Line = 0;
};

struct Section {
    bool Found = false;
    // Keyed by name, so when a name repeats, the later line's value wins.
    std::map<std::string, RawValue> Values;
};

// Reads the lines of the section; a line of the section that cannot be a value at all is
// a fault.
std::optional<Section> ParseSection(std::string_view text, SettingsLoadFault& fault) {
    Section section;
    bool inSection = false;
    int lineNumber = 0;
    std::size_t start = 0;
    // The <= lets a last line with no newline be read; a text ending in a newline yields one extra
    // empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        // Any bracketed line starts a new section. Only an exact match turns reading on, and a
        // later different header turns it off again, so lines under other sections are ignored
        // whatever their form.
        if (line.front() == '[') {
            inSection = line == kSection;
            section.Found = section.Found || inSection;
        } else if (inSection) {
            std::size_t colon = line.find(':');
            std::size_t eq = line.find('=');
            // The name ends at the first colon and must not be empty, and the type lies between
            // that colon and the first '='. Example: "Sequence:int=0" gives name "Sequence", type
            // "int" and text "0", while a value may itself contain ':' or '='.
            if (colon == std::string_view::npos || eq == std::string_view::npos || eq < colon ||
                colon == 0) {
                fault = {lineNumber, SjisOf("「名前:型=値」の形ではありません。")};
                return std::nullopt;
            }
            section.Values[std::string(line.substr(0, colon))] = {
                std::string(line.substr(colon + 1, eq - colon - 1)),
                std::string(line.substr(eq + 1)), lineNumber};
        }
    }
    return section;
}

// The value as the file gives it, for a message: short, and only when it has a
// Shift-JIS form.
std::string Quoted(std::string_view utf8) {
    // Returns "" when the text has no Shift-JIS form or that form exceeds 40 bytes, so the message
    // leaves out the quotation.
    std::optional<std::string> sjis = Utf8ToSjis(utf8);
    if (!sjis || sjis->size() > 40)
        return "";
    return SjisOf("「") + *sjis + SjisOf("」");
}

// Why a stored value does not load into its entry, or "" when it does.
std::string ValueFault(const SettingEntry& e, const RawValue& raw, SettingValue& value) {
    const std::string name = e.Name;
    // Type words are compared by class, so a file's "bool" for an int entry, or "int" for a bool
    // entry, passes.
    if (TypeClass(raw.Type) != TypeClass(e.Type))
        return name + SjisOf(" の型が ") + TypeName(e.Type) + SjisOf(" ではありません。");
    if (!ParseSettingValue(e, raw.Text, value))
        return name + SjisOf(" の値") + Quoted(raw.Text) + SjisOf("は ") + TypeName(e.Type) +
               SjisOf(" として読めません。");
    return SettingValueFault(e, value);
}

} // namespace

// Strings are escaped, int and bool are written in decimal, and floats use std::to_chars with no
// format, which gives the shortest text that reads back the same double (600.0 gives "600").
// Binary values are two lower-case hex digits per byte.
std::string FormatSettingValue(const SettingEntry& entry, const SettingValue& value) {
    switch (entry.Type) {
    case SettingType::String:
        return EscapeSjis(std::get<std::string>(value));
    case SettingType::Integer:
    case SettingType::Boolean:
        return std::to_string(std::get<std::int64_t>(value));
    case SettingType::Float: {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value));
        return std::string(buffer, end);
    }
    case SettingType::Binary: {
        std::string out;
        for (std::uint8_t b : std::get<std::vector<std::uint8_t>>(value))
            out += HexByte(b);
        return out;
    }
    }
    return "";
}

bool ParseSettingValue(const SettingEntry& entry, std::string_view text, SettingValue& value) {
    switch (entry.Type) {
    case SettingType::String: {
        std::optional<std::string> sjis = UnescapeToSjis(text);
        if (!sjis)
            return false;
        value = *sjis;
        return true;
    }
    case SettingType::Integer:
    case SettingType::Boolean: {
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // A registry number is 32 bits, read signed or unsigned.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
            n < INT32_MIN || n > UINT32_MAX)
            return false;
        // A number above INT32_MAX is the unsigned reading of a 32-bit value and wraps to a
        // negative one: "4294967295" becomes -1, while "4294967296" and "-2147483649" were refused
        // above.
        if (n > INT32_MAX)
            n -= std::int64_t{1} << 32;
        value = n;
        return true;
    }
    case SettingType::Float: {
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        // A density that is not a finite number would break every printout.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
            !std::isfinite(d))
            return false;
        value = d;
        return true;
    }
    case SettingType::Binary: {
        // Only whole hex pairs are accepted, up to the record length. With a 12-byte record, 24
        // digits is the most and 26 fails; a shorter value passes.
        if (text.size() % 2 != 0 || text.size() / 2 > entry.BinarySize)
            return false;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        value = bytes;
        return true;
    }
    }
    return false;
}

std::string FormatSettingsFile(const TRegistory& settings) {
    std::string out = "# Quilmo Pendlar settings. One value per line: Name:type=value.\n";
    out += kSection;
    out += '\n';
    for (const auto& e : SettingsTable()) {
        out += e.Name;
        out += ':';
        out += TypeName(e.Type);
        out += '=';
        out += FormatSettingValue(e, e.Get(settings));
        out += '\n';
    }
    return out;
}

bool LoadSettingsText(TRegistory& settings, std::string_view text, SettingsLoadFault* fault) {
    SettingsLoadFault found;
    const bool loaded = [&] {
        std::optional<Section> section = ParseSection(text, found);
        if (!section)
            return false;
        if (!section->Found) {
            found = {0, std::string(kSection) + SjisOf(" の節がありません。")};
            return false;
        }
        // Values go into a copy, so a failure midway leaves no half-loaded settings; settings is
        // replaced only after every entry passed.
        TRegistory loading = settings;
        // Default-constructed, so its fields hold TRegistory's own starting values.
        const TRegistory defaults;
        for (const auto& e : SettingsTable()) {
            auto it = section->Values.find(e.Name);
            if (it == section->Values.end()) {
                if (e.MissingKeepsDefault) {
                    e.Set(loading, e.Get(defaults));
                    continue;
                }
                if (e.Type == SettingType::String) {
                    e.Set(loading, std::string());
                    continue;
                }
                // A missing binary value leaves the field as it was in settings before the load.
                if (e.Type == SettingType::Binary)
                    continue;
                found = {0, e.Name + SjisOf(" がありません。")};
                return false;
            }
            SettingValue value;
            if (std::string why = ValueFault(e, it->second, value); !why.empty()) {
                found = {it->second.Line, why};
                return false;
            }
            e.Set(loading, value);
        }
        settings = loading;
        return true;
    }();
    if (!loaded) {
        // On failure the caller's settings are reset to their defaults, not left as they were.
        settings.SetDefaults();
        if (fault)
            *fault = found;
    }
    return loaded;
}

} // namespace pendlar
