// The stored values of TRegistory in their fixed order, with their types. The settings
// file, pendlar-tool and the tests walk this one table, so the order, names and types are
// written down once.
#pragma once

#include "settings/Registory.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pendlar {

enum class SettingType { String, Integer, Boolean, Float, Binary };

// String: Shift-JIS text; Integer and Boolean: a 32-bit number; Float: a double;
// Binary: the record's bytes.
using SettingValue = std::variant<std::string, std::int64_t, double, std::vector<std::uint8_t>>;

struct SettingEntry {
    const char* Name;
    SettingType Type;
    std::size_t BinarySize; // record length of a Binary value, else 0
    SettingValue (*Get)(const TRegistory&);
    // Assigns the value as every way in must: HPCode and KaCode are cut to 16 and 4 bytes.
    void (*Set)(TRegistory&, const SettingValue&);
    // The value becomes part of a folder or file name of a chart (L1Front … L4Back, HPCode,
    // KaCode).
    bool PathPiece = false;
    // A value added after settings files were in use: a file without it still loads, and
    // the value keeps its default.
    bool MissingKeepsDefault = false;
};

// Every value in read and write order; `UseIryoData` appears twice, as stored.
std::span<const SettingEntry> SettingsTable();

// The entry of a name, or nullptr.
const SettingEntry* FindSetting(const std::string& name);

// Why a value may not be given to its setting, or "" when it may (Shift-JIS): a path piece
// refuses "/", ".." and control characters. The settings file's load, pendlar-tool's
// `settings --set` and the settings windows all apply it before they assign.
std::string SettingValueFault(const SettingEntry& entry, const SettingValue& value);

// The refusal of a path piece, shown under a label of its own ("フォルダー１", "L1Front").
std::string PathPieceRefusal(const std::string& sjisLabel);

} // namespace pendlar
