/*
 * Turns a stored, encrypted billing blob into an IjiDecodeResult and maps its failure state to a
 * dialog text and an error-log line. DecodeIjiBlob checks in a fixed order (blob present, nonzero
 * length, decrypted size, the four header fields, signature, version, then each field of a nonzero
 * group) and returns at the first failure, so State names the step that stopped it. The two text
 * functions read only State and FailedGroup.
 */
#include "store/billing/IjiImport.h"

#include "util/Sjis.h"

namespace pendlar {

IjiDecodeResult DecodeIjiBlob(const std::optional<std::string>& blob, const TProtectData& protect) {
    using S = IjiDecodeResult::Status;
    IjiDecodeResult r;
    // An absent blob and an empty one are told apart (NoData vs SizeError); neither is decrypted.
    if (!blob) {
        r.State = S::NoData;
        return r;
    }
    if (blob->empty()) {
        r.State = S::SizeError;
        return r;
    }
    std::string plain = protect.Decrypt(*blob);
    // Shorter plain text is rejected; longer text is cut to exactly one record so that fields are
    // read only from record bytes.
    if (plain.size() < kIjiRecordSize) {
        r.State = S::ShortRecord;
        return r;
    }
    plain.resize(kIjiRecordSize);

    // Requires IjiLayout to hold fields with these four names, since the FindIjiField result is
    // dereferenced directly.
    auto header = [&](const char* name) { return ReadIjiField(plain, *FindIjiField(name)); };
    std::optional<IjiValue> sig = header("Signature"), ver = header("DataVersion"),
                            year = header("TargetYear"), date = header("CreateDate");
    if (!sig || !ver || !year || !date) {
        r.State = S::SignatureFormat;
        return r;
    }
    // std::get throws bad_variant_access if a header field holds another type. HeaderRead is set
    // before the signature and version checks, so a caller sees the values read even when those
    // checks fail.
    r.Signature = std::get<std::string>(*sig);
    r.DataVersion = std::get<std::int32_t>(*ver);
    r.TargetYear = std::get<std::int32_t>(*year);
    r.CreateDate = std::get<double>(*date);
    r.HeaderRead = true;
    if (r.Signature != kIjiSignature) {
        r.State = S::Signature;
        return r;
    }
    if (r.DataVersion != kIjiDataVersion) {
        r.State = S::Version;
        return r;
    }
    // Group 0 fields (the header) are skipped; on a failure Entries keeps every field read before
    // it and FailedGroup names the failing field's group.
    for (const auto& f : IjiLayout()) {
        if (f.Group == 0)
            continue;
        std::optional<IjiValue> value = ReadIjiField(plain, f);
        if (!value) {
            r.State = S::GroupError;
            r.FailedGroup = f.Group;
            return r;
        }
        r.Entries.push_back({&f, *value});
    }
    r.State = S::Ok;
    return r;
}

std::string IjiFailureMessage(const IjiDecodeResult& r) {
    using S = IjiDecodeResult::Status;
    // Index 0 is empty and indices 1 to 7 match the group numbers.
    static const char* const groups[] = {
        "",
        "医事データエラー：患者基本情報の形式に誤りがあります。\n読み込みを終了します。",
        "医事データエラー：保険情報の形式に誤りがあります。\n読み込みを終了します。",
        "基本診療データエラー：基本診療情報の形式に誤りがあります。\n読み込みを終了します。",
        "医事データエラー：労災情報の形式に誤りがあります。\n読み込みを終了します。",
        "医事データエラー：外来診療記録情報の形式に誤りがあります。\n読み込みを終了します。",
        "医事データエラー：入院記録情報の形式に誤りがあります。\n読み込みを終了します。",
        "医事データエラー：保険確認情報の形式に誤りがあります。\n読み込みを終了します。",
    };
    switch (r.State) {
    case S::Ok:
        return "";
    case S::NoData:
        return SjisOf("医事データエラー： 情報の形式に誤りがあります。\n読み込みを終了します。");
    case S::SizeError:
        return SjisOf("医事データエラー： サイズに誤りがあります。");
    case S::ShortRecord:
        return "Stream read error";
    case S::SignatureFormat:
        return SjisOf("医事データエラー：署名情報の形式に誤りがあります。\n読み込みを終了します。");
    case S::Signature:
        return SjisOf("医事データエラー：署名情報に誤りがあります。\n読み込みを終了します。");
    case S::Version:
        return SjisOf("医事データエラー：作成バージョンに誤りがあります。\n読み込みを終了します。");
    case S::GroupError:
        // A group outside 1-7 falls back to the empty entry, so FailedGroup 9 yields an empty
        // text.
        return SjisOf(groups[r.FailedGroup >= 1 && r.FailedGroup <= 7 ? r.FailedGroup : 0]);
    }
    return "";
}

std::string IjiFailureLogLine(const IjiDecodeResult& r) {
    using S = IjiDecodeResult::Status;
    switch (r.State) {
    case S::Ok:
    // A short record has a message but no log line, like success.
    case S::ShortRecord:
        return "";
    case S::NoData:
        return "** Iji Data Format Error";
    case S::SizeError:
        return "** Iji Data Size Error";
    case S::SignatureFormat:
        return "** Iji Data Signature Format Error";
    case S::Signature:
        return "** Iji Data Signature Error";
    case S::Version:
        return "** Iji Data Version Error";
    case S::GroupError:
        // FailedGroup 3 gives "** Iji Data Format3 Error", with no space before the number.
        return "** Iji Data Format" + std::to_string(r.FailedGroup) + " Error";
    }
    return "";
}

} // namespace pendlar
