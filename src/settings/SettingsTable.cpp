/*
 * Builds the one table that ties each TRegistory field to a file name, a type and a getter and
 * setter, in the order the settings file reads and writes them. Each small template takes a
 * pointer to member and returns a SettingEntry. Its Get and Set are non-capturing lambdas, held as
 * plain function pointers, that convert between the field and one SettingValue alternative. Table
 * builds the vector once on first use and returns the same storage each time, so the pointers from
 * FindSetting and the span from SettingsTable stay valid. SettingValueFault adds the check that a
 * path piece must pass before it is assigned.
 */
#include "settings/SettingsTable.h"

#include "util/Sjis.h"
#include "util/TextHelpers.h"

#include <array>
#include <cstring>

namespace pendlar {
namespace {

// Set uses std::get, which throws std::bad_variant_access for any alternative other than
// std::string, so a caller must pass the alternative that matches Type.
template <auto Member> SettingEntry Str(const char* name) {
    return {name, SettingType::String, 0,
            [](const TRegistory& r) -> SettingValue { return r.*Member; },
            [](TRegistory& r, const SettingValue& v) { r.*Member = std::get<std::string>(v); }};
}

// A string that becomes part of a chart's folder or file name.
template <auto Member> SettingEntry Piece(const char* name) {
    SettingEntry e = Str<Member>(name);
    e.PathPiece = true;
    return e;
}

// A code of the chart file name, cut to its length by its setter on every way in.
template <auto Member, void (TRegistory::*Setter)(const std::string&)>
SettingEntry Code(const char* name) {
    // Keeps the path-piece flag and replaces only Set with the member setter, so every assignment
    // through the table gets that setter's length cut.
    SettingEntry e = Piece<Member>(name);
    e.Set = [](TRegistory& r, const SettingValue& v) { (r.*Setter)(std::get<std::string>(v)); };
    return e;
}

template <auto Member> SettingEntry Int(const char* name) {
    return {name, SettingType::Integer, 0,
            [](const TRegistory& r) -> SettingValue { return std::int64_t{r.*Member}; },
            [](TRegistory& r, const SettingValue& v) {
                // ParseSettingValue's range check and wrap keep a loaded value within the signed
                // 32-bit range before this cast.
                r.*Member = static_cast<int>(std::get<std::int64_t>(v));
            }};
}

template <auto Member> SettingEntry Bool(const char* name) {
    // Stored as 0 or 1, and any nonzero number sets true, so a file value of 5 loads and is
    // written back as 1.
    return {
        name, SettingType::Boolean, 0,
        [](const TRegistory& r) -> SettingValue { return std::int64_t{(r.*Member) ? 1 : 0}; },
        [](TRegistory& r, const SettingValue& v) { r.*Member = std::get<std::int64_t>(v) != 0; }};
}

template <auto Member> SettingEntry Float(const char* name) {
    return {name, SettingType::Float, 0,
            [](const TRegistory& r) -> SettingValue { return r.*Member; },
            [](TRegistory& r, const SettingValue& v) { r.*Member = std::get<double>(v); }};
}

template <auto Member> SettingEntry Record(const char* name) {
    using Rec = std::remove_reference_t<decltype(std::declval<TRegistory&>().*Member)>;
    // BinarySize comes from the record type's kSize, which ParseSettingValue uses as the longest
    // value it accepts.
    return {name, SettingType::Binary, Rec::kSize,
            [](const TRegistory& r) -> SettingValue {
                auto bytes = (r.*Member).ToBytes();
                return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
            },
            // A shorter value overwrites only its first bytes; the rest of the record stays.
            [](TRegistory& r, const SettingValue& v) {
                // Starts from the record's current bytes: an empty vector leaves the record
                // unchanged, and a 4-byte value into a 12-byte record replaces bytes 0 to 3 and
                // keeps bytes 4 to 11.
                const auto& in = std::get<std::vector<std::uint8_t>>(v);
                auto bytes = (r.*Member).ToBytes();
                if (!in.empty())
                    std::memcpy(bytes.data(), in.data(), std::min(in.size(), bytes.size()));
                r.*Member = Rec::FromBytes(bytes);
            }};
}

template <auto Member, int I> SettingEntry BoolAt(const char* name) {
    return {
        name, SettingType::Boolean, 0,
        [](const TRegistory& r) -> SettingValue { return std::int64_t{(r.*Member)[I] ? 1 : 0}; },
        [](TRegistory& r, const SettingValue& v) {
            (r.*Member)[I] = std::get<std::int64_t>(v) != 0;
        }};
}

template <auto Member, int I> SettingEntry StrAt(const char* name) {
    return {
        name, SettingType::String, 0,
        [](const TRegistory& r) -> SettingValue { return (r.*Member)[I]; },
        [](TRegistory& r, const SettingValue& v) { (r.*Member)[I] = std::get<std::string>(v); }};
}

template <auto Member, int I> SettingEntry IntAt(const char* name) {
    return {name, SettingType::Integer, 0,
            [](const TRegistory& r) -> SettingValue { return std::int64_t{(r.*Member)[I]}; },
            [](TRegistory& r, const SettingValue& v) {
                (r.*Member)[I] = static_cast<int>(std::get<std::int64_t>(v));
            }};
}

using R = TRegistory;

// A value appended after files without it were written.
SettingEntry Added(SettingEntry e) {
    // A load then gives a missing entry its default instead of failing; only the last four table
    // entries carry this flag.
    e.MissingKeepsDefault = true;
    return e;
}

// The order here is the file's read and write order. UseIryoData is listed twice: a written file
// carries both lines, and on load both entries read the one map entry of that name, which holds
// the later line's text.
const std::vector<SettingEntry>& Table() {
    static const std::vector<SettingEntry> table = {
        Str<&R::FileOpenDir>("FileOpenDir"),
        Str<&R::ScannerDir>("ScannerDir"),
        Bool<&R::JpegType>("JpegType"),
        Bool<&R::TiffType>("TiffType"),
        Bool<&R::BitmapType>("BitmapType"),
        Bool<&R::PngType>("PngType"),
        Bool<&R::DicomType>("DicomType"),
        Bool<&R::DicomText>("DicomText"),
        Int<&R::Sequence>("Sequence"),
        Int<&R::IdNoGet>("IdNoGet"),
        Int<&R::Resolver>("Resolver"),
        Int<&R::IdNoPosition>("IdNoPosition"),
        Int<&R::IdNoMaxSize>("IdNoMaxSize"),
        Int<&R::ImSize>("ImSize"),
        Bool<&R::UseIryoData>("UseIryoData"),
        Str<&R::Target>("Target"),
        Piece<&R::L1Front>("L1Front"),
        Piece<&R::L1Back>("L1Back"),
        Piece<&R::L2Front>("L2Front"),
        Piece<&R::L2Back>("L2Back"),
        Piece<&R::L3Front>("L3Front"),
        Piece<&R::L3Back>("L3Back"),
        Piece<&R::L4Front>("L4Front"),
        Piece<&R::L4Back>("L4Back"),
        Code<&R::HPCode, &R::SetHPCode>("HPCode"),
        Code<&R::KaCode, &R::SetKaCode>("KaCode"),
        Int<&R::HeaderOut>("HeaderOut"),
        Bool<&R::WriteInhibit>("WriteInhibit"),
        Bool<&R::FirstPage>("FirstPage"),
        Bool<&R::WriteDate>("WriteDate"),
        Bool<&R::NyuGai>("NyuGai"),
        Bool<&R::Stretch>("Stretch"),
        Int<&R::Quality>("Quality"),
        Bool<&R::FolderClear>("FolderClear"),
        Bool<&R::PolicyUse>("PolicyUse"),
        Int<&R::PdfPageWidth>("PdfPageWidth"),
        Int<&R::PdfPageHeight>("PdfPageHeight"),
        Float<&R::PrintDensity>("PrintDensity"),
        Float<&R::PanelDensity>("PanelDensity"),
        Int<&R::PageWidth>("PageWidth"),
        Int<&R::PageHeight>("PageHeight"),
        Record<&R::lblIdno>("lblIdno"),
        Record<&R::lblName>("lblName"),
        Record<&R::lblSex>("lblSex"),
        Record<&R::lblBirth>("lblBirth"),
        Record<&R::lblAddress>("lblAddress"),
        Record<&R::labelIdno>("labelIdno"),
        Record<&R::labelName>("labelName"),
        Record<&R::labelSex>("labelSex"),
        Record<&R::labelBirth>("labelBirth"),
        Record<&R::labelAddress>("labelAddress"),
        Record<&R::QRCodeImage>("QRCodeImage"),
        Str<&R::CsvFolder>("CsvFolder"),
        Str<&R::LogOutFolder>("LogOutFolder"),
        Bool<&R::KeyWordUse>("KeyWordUse"),
        BoolAt<&R::UseKeyLabel, 0>("UseKeyLabel1"),
        BoolAt<&R::UseKeyLabel, 1>("UseKeyLabel2"),
        BoolAt<&R::UseKeyLabel, 2>("UseKeyLabel3"),
        BoolAt<&R::UseKeyLabel, 3>("UseKeyLabel4"),
        BoolAt<&R::UseKeyLabel, 4>("UseKeyLabel5"),
        BoolAt<&R::UseKeyLabel, 5>("UseKeyLabel6"),
        BoolAt<&R::UseKeyLabel, 6>("UseKeyLabel7"),
        BoolAt<&R::UseKeyLabel, 7>("UseKeyLabel8"),
        StrAt<&R::KeyLabel, 0>("KeyLabel1"),
        StrAt<&R::KeyLabel, 1>("KeyLabel2"),
        StrAt<&R::KeyLabel, 2>("KeyLabel3"),
        StrAt<&R::KeyLabel, 3>("KeyLabel4"),
        StrAt<&R::KeyLabel, 4>("KeyLabel5"),
        StrAt<&R::KeyLabel, 5>("KeyLabel6"),
        StrAt<&R::KeyLabel, 6>("KeyLabel7"),
        StrAt<&R::KeyLabel, 7>("KeyLabel8"),
        IntAt<&R::IjiItem, 0>("IjiItem1"),
        IntAt<&R::IjiItem, 1>("IjiItem2"),
        IntAt<&R::IjiItem, 2>("IjiItem3"),
        IntAt<&R::IjiItem, 3>("IjiItem4"),
        IntAt<&R::IjiItem, 4>("IjiItem5"),
        IntAt<&R::IjiItem, 5>("IjiItem6"),
        IntAt<&R::IjiItem, 6>("IjiItem7"),
        IntAt<&R::IjiItem, 7>("IjiItem8"),
        Bool<&R::NoUseBase>("NoUseBase"),
        Bool<&R::UseLinuxPath>("UseLinuxPath"),
        Bool<&R::NoIdNo>("NoIdNo"),
        Int<&R::ShowImage>("ShowImage"),
        Bool<&R::ThumbStrech>("ThumbStrech"),
        Str<&R::PolicyHelpFile>("PolicyHelpFile"),
        Bool<&R::UseIryoData>("UseIryoData"),
        Str<&R::DatabasePath>("DatabasePath"),
        Bool<&R::DataBaseSecret>("DataBaseSecret"),
        Bool<&R::DBRegist>("DBRegist"),
        Bool<&R::Koyomi>("Koyomi"),
        Int<&R::SKugiri>("SKugiri"),
        Int<&R::WKugiri>("WKugiri"),
        Bool<&R::PdfHeader>("PdfHeader"),
        Bool<&R::PdfImage>("PdfImage"),
        Bool<&R::PdfKeyWord>("PdfKeyWord"),
        Int<&R::PdfInsType>("PdfInsType"),
        Added(Bool<&R::BatchSplit>("BatchSplit")),
        Added(Int<&R::BatchSubNo>("BatchSubNo")),
        Added(Bool<&R::SkipBlankPages>("SkipBlankPages")),
        Added(Int<&R::BlankThreshold>("BlankThreshold")),
    };
    return table;
}

} // namespace

// A view over the function-local static vector, valid for the rest of the program.
std::span<const SettingEntry> SettingsTable() {
    return Table();
}

// A linear search for the exact name that returns the first match, so for UseIryoData it returns
// the earlier entry.
const SettingEntry* FindSetting(const std::string& name) {
    for (const auto& e : Table())
        if (name == e.Name)
            return &e;
    return nullptr;
}

std::string SettingValueFault(const SettingEntry& entry, const SettingValue& value) {
    // Only Piece and Code set PathPiece, and both build String entries, so std::get finds a string
    // here.
    if (entry.PathPiece && !IsSafePathPiece(std::get<std::string>(value)))
        return PathPieceRefusal(entry.Name);
    return "";
}

std::string PathPieceRefusal(const std::string& sjisLabel) {
    return sjisLabel + SjisOf("に「/」「..」や制御文字は使えません。");
}

} // namespace pendlar
