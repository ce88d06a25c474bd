#include "store/SaveChart.h"

#include "intake/PageIntake.h"
#include "intake/PatientNumber.h"
#include "logs/Logs.h"
#include "pdf/chart/PdfWriteUnit.h"
#include "record/ChartRecord.h"
#include "settings/Registory.h"
#include "store/ChartAppend.h"
#include "store/ChartChoice.h"
#include "store/ChartDatabase.h"
#include "store/ChartFiling.h"
#include "store/FilingContext.h"
#include "util/DateTime.h"
#include "util/DirFile.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"
#include "util/TextHelpers.h"
#include "util/UserInterface.h"

#include <unistd.h>

#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace pendlar {
namespace {

constexpr long kMaxPatient = 99999999;
constexpr long kMaxSubNo = 999;
constexpr std::size_t kPathColumnBytes = 255;
constexpr std::size_t kFileNameColumnBytes = 63;

void Warn(FilingContext& c, const char* utf8Message, const char* logLine) {
    c.Ui.Message(SjisOf(utf8Message), "", MsgIcon::Warning, MsgButtons::Ok);
    c.Logs.AddErrorLog(SjisOf(logLine));
}

// A chart file that cannot be written where it belongs: the system error, its log line and
// the status text.
void RefuseFile(FilingContext& c, const std::string& path, const char* reason) {
    c.Ui.Message(SjisOf("システムエラーです。\n管理者へ連絡して下さい。"), "", MsgIcon::Error,
                 MsgButtons::Ok);
    c.Logs.AddErrorLog("*** " + path + " " + reason);
    c.Ui.SetStatus(1, SjisOf("書き込みに失敗しました。"));
}

// A number typed into an edit, or the warning and log line of the first fault.
std::optional<long> ReadNumber(FilingContext& c, const std::string& text, long lo, long hi,
                               const char* notNumber, const char* notNumberLog,
                               const char* outOfRange, const char* outOfRangeLog) {
    const std::optional<std::int32_t> value = ParseInt32(text);
    if (!value) {
        Warn(c, notNumber, notNumberLog);
        return std::nullopt;
    }
    if (*value < lo || *value > hi) {
        Warn(c, outOfRange, outOfRangeLog);
        return std::nullopt;
    }
    return *value;
}

void RemoveFile(const std::string& sjisPath) {
    std::error_code ec;
    std::filesystem::remove(FsPath(sjisPath), ec);
}

bool Present(const std::string& sjisPath) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(sjisPath), ec));
}

// Renames without ever replacing what is at the new name: 0, or the errno of the failure
// (EEXIST when the name is taken).
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    const std::filesystem::path src = FsPath(from), dst = FsPath(to);
    if (::link(src.c_str(), dst.c_str()) == 0) {
        ::unlink(src.c_str());
        return 0;
    }
    const int error = errno;
    if (error == EEXIST)
        return error;
    // A folder, or a file system without hard links: the name was free a moment ago.
    std::error_code ec;
    if (Present(to))
        return EEXIST;
    std::filesystem::rename(src, dst, ec);
    return ec ? ec.value() : 0;
}

// Puts the finished file at its name unless a file of that name appeared meanwhile: a
// stored chart is never replaced by a new one.
void MoveIntoPlace(const std::string& from, const std::string& to) {
    const int error = MoveWithoutReplacing(from, to);
    if (error == EEXIST)
        throw std::runtime_error("the chart file appeared while it was written: " + SjisToUtf8(to));
    if (error)
        throw std::runtime_error("cannot put the chart file in place: " + SjisToUtf8(to) + ": " +
                                 std::strerror(error));
}

// The station in the names of its temporary files: the host name, kept to letters, digits,
// "-", "_" and ".".
std::string StationName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return "station";
    std::string name = host;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.')
            ch = '_';
    return name;
}

// The hidden name a save writes a chart under until the file is complete:
// "." + file name + ".saving." + station + "." + process id. Two stations, or two programs
// on one station, saving the same chart never share it, and the name tells which process
// of which station it belongs to.
std::string TemporaryPrefix(const std::string& fileName) {
    return "." + fileName + ".saving." + StationName() + ".";
}

std::string TemporaryName(const std::string& folder, const std::string& fileName) {
    return folder + "/" + TemporaryPrefix(fileName) + std::to_string(::getpid());
}

// The process id in the name of a temporary file of a chart name: after `prefix`, the
// digits up to the end or up to the "." before the random part that the PDF writer adds
// to its own file while that is written; nullopt for any other name.
std::optional<pid_t> TemporaryOwner(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    const std::string digits = rest.substr(0, rest.find('.'));
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(digits));
}

// Removes the temporary files of this chart name that saves of this station left when they
// were killed (the save's own and the one the PDF writer writes it through): those of a
// process that is gone, or of this one, whose own saves remove theirs. Another station's
// files are left alone: whether their process still runs cannot be told from here.
void RemoveStaleTemporaries(FilingContext& c, const std::string& folder,
                            const std::string& fileName) {
    // Compared as the names are on disk.
    const std::string prefix = FsPath(TemporaryPrefix(fileName)).string();
    std::vector<std::pair<std::string, pid_t>> stale;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FsPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::optional<pid_t> pid = TemporaryOwner(name, prefix);
        if (!pid)
            pid = TemporaryOwner(name, "." + prefix);
        if (pid)
            stale.emplace_back(name, *pid);
    }
    std::sort(stale.begin(), stale.end());
    for (const auto& [name, pid] : stale) {
        const bool gone = pid == ::getpid() || (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH);
        if (!gone)
            continue;
        std::error_code removed;
        if (std::filesystem::remove(FsPath(folder) / name, removed))
            c.Logs.AddErrorLog("* Stale Temporary File Removed : " + folder + "/" +
                               FileNameToSjisPath(name));
    }
}

// Whether a PDF_PATH row names the path as its chart file; nullopt when the database
// cannot tell.
std::optional<bool> Registered(FilingContext& c, const std::string& fullPath) {
    Query& q = c.Db.CaruteQuery;
    q.Close();
    q.SQL = "SELECT CARUTENO FROM PDF_PATH WHERE FILEPATH = ?1;";
    q.Params = {fullPath};
    if (!q.Open()) {
        q.Close();
        return std::nullopt;
    }
    const bool found = !q.Eof();
    q.Close();
    return found;
}

// A chart file that no row names was left by a save that died between putting the file in
// place and committing its row (the lock the save holds in between says no save is there
// now). It moves, never deleted, to a visible name beside it that keeps ".pdf", so the
// administrator can open it and file it by hand:
// "<name>.unregistered-yyyymmdd-HHMMSS[-n].pdf". The new name, or nullopt.
std::optional<std::string> MoveAside(const std::string& fullPath, TDateTime now) {
    const std::string stem = fullPath.size() > 4 && fullPath.ends_with(".pdf")
                                 ? fullPath.substr(0, fullPath.size() - 4)
                                 : fullPath;
    const std::string base = stem + ".unregistered-" + CompactStamp(now);
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = base + (n > 1 ? "-" + std::to_string(n) : "") + ".pdf";
        const int error = MoveWithoutReplacing(fullPath, aside);
        if (error == 0)
            return aside;
        if (error != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

enum class Placement { Placed, Registered, CannotMoveAside };

// With the write lock held: makes the chart's name free (a file there that no row names is
// moved aside) and puts the written file there. A file a row names is never touched.
Placement PlaceChartFile(FilingContext& c, const std::string& partial, const std::string& fullPath,
                         TDateTime now) {
    if (Present(fullPath)) {
        const std::optional<bool> registered = Registered(c, fullPath);
        if (!registered || *registered)
            return Placement::Registered;
        const std::optional<std::string> aside = MoveAside(fullPath, now);
        if (!aside)
            return Placement::CannotMoveAside;
        c.Logs.AddErrorLog("** Chart File without a Database row moved aside : " + fullPath +
                           " -> " + *aside);
    }
    MoveIntoPlace(partial, fullPath);
    return Placement::Placed;
}

void DatabaseWriteFailed(FilingContext& c) {
    c.Ui.Message(SjisOf("データベースエラー\n書き込みに失敗しました。"), "", MsgIcon::Error,
                 MsgButtons::Ok);
    c.Logs.AddErrorLog("*** DataBase Write Error : New");
    c.Ui.SetStatus(1, SjisOf("データベースへの書き込みに失敗しました。"));
}

struct LockGuard {
    FilingWindow& Window;
    explicit LockGuard(FilingWindow& w) : Window(w) { Window.LockControls(true); }
    ~LockGuard() { Window.LockControls(false); }
};

} // namespace

ChartRow NewChartRow(long patient, long sub, const std::string& date, const std::string& folder,
                     const std::string& fileName, const std::string (&keywords)[8]) {
    ChartRow row;
    row.Patient = patient;
    row.Sub = sub;
    row.Date = date;
    const std::string full = folder + "/" + fileName;
    // Cuts count bytes and may split a double-byte character; the columns keep it so.
    row.FilePath = CutBytes(full, kPathColumnBytes);
    row.InetPath = CutBytes(ToLinuxPath(full), kPathColumnBytes);
    row.FileName = CutBytes(fileName, kFileNameColumnBytes);
    for (int n = 0; n < 8; ++n)
        row.Keys[n] = CutBytes(keywords[n], kKeywordColumnBytes);
    return row;
}

std::string InsertStatement(const ChartRow& row) {
    std::string sql = "INSERT INTO PDF_PATH ( CARUTENO, CARUTESUBNO, CARUTEDATE, FILEPATH,INETPATH "
                      ",FILENAME, KEY1, KEY2, KEY3, KEY4, KEY5, KEY6, KEY7, KEY8 ) \n";
    sql += "VALUES (\n";
    sql += std::to_string(row.Patient) + ", \n";
    sql += std::to_string(row.Sub) + ", \n";
    sql += SqlQuoted(row.Date) + ",\n";
    sql += SqlQuoted(row.FilePath) + ",\n";
    sql += SqlQuoted(row.InetPath) + ",\n";
    sql += SqlQuoted(row.FileName) + ",\n";
    // The keywords come from billing records and from typing: any byte, a NUL among them,
    // goes in as a bound value.
    for (int n = 1; n < 8; ++n)
        sql += "?" + std::to_string(n) + ",\n";
    sql += "?8);";
    return sql;
}

bool SaveNewChart(FilingContext& c, long patient, long sub) {
    const TRegistory& s = c.Settings;
    const HeaderCheck kind = HeaderCheckOf(s.HeaderOut);
    if (!RunHeaderChecks(c)) {
        Warn(c,
             "データエラー\n保存ができません\n修正して保存してください。\n修正項目は、画面の下に"
             "表示しています。",
             kind == HeaderCheck::Inpatient ? "* 入院 Data Error : New"
                                            : "* 外来 Data Error : New");
        return false;
    }
    const FieldView fields = c.Window.ReadFields();
    if (!RequiredKeywordsFilled(s, fields)) {
        Warn(c, "キーワードエラー\n保存ができません", "* Keyword Data Error : New");
        return false;
    }

    // One moment for the file name and the row's date, so both tell the same day.
    const TDateTime now = Now();
    const std::string fileName = ChartFileName(s, patient, sub, now);
    const std::string folder = ChartFolder(s, c.DirFile, patient);
    // FILEPATH keeps 255 bytes: a longer path would be registered cut, and no station could
    // open, extend or erase the chart through its row. Nothing is written then.
    if (folder.size() + 1 + fileName.size() > kPathColumnBytes) {
        RefuseFile(c, folder + "/" + fileName,
                   "System:File Path is longer than the Database column (255 bytes)");
        return true;
    }
    const std::string fullPath = folder + "/" + fileName;
    constexpr const char* kNotRegistered =
        "System:File is not registed in Database but Existed ,so OverWrite raising)";
    // A stored chart's file is never written over; one that no row names is dealt with
    // below, under the write lock.
    if (Present(fullPath)) {
        const std::optional<bool> registered = Registered(c, fullPath);
        if (!registered || *registered) {
            RefuseFile(c, fullPath, kNotRegistered);
            return true;
        }
    }
    if (!c.DirFile.EnsureFolder()) {
        c.Window.ShowNotMakeFolder(folder);
        return true;
    }

    RemoveStaleTemporaries(c, folder, fileName);
    const std::string partial = TemporaryName(folder, fileName);
    try {
        LockGuard lock(c.Window);
        c.Composer.PageWidth = s.PdfPageWidth;
        c.Composer.PageHeight = s.PdfPageHeight;
        const FilingPdfSource source(c);
        c.Composer.WriteChartPdf(partial, source);
        // The policy belongs to the finished file, before it carries the chart's name.
        if (s.PolicyUse && c.ApplySecurityPolicy)
            c.ApplySecurityPolicy(partial);
    } catch (...) {
        RemoveFile(partial);
        throw;
    }

    std::string keywords[8];
    for (int n = 0; n < 8; ++n)
        keywords[n] = KeywordTexts(fields)[n];
    const ChartRow row = NewChartRow(patient, sub, DateTimeText(now), folder, fileName, keywords);
    Database& database = c.Db.CaruteDatabase;
    Query& q = c.Db.CaruteQuery;
    q.Close();
    // From putting the file at its name to the commit of its row, this save holds the
    // database's write lock. So a chart file without a row that a save finds while it holds
    // that lock was left by a save that died in between, never one still on its way.
    if (!database.BeginImmediateTransaction()) {
        RemoveFile(partial);
        DatabaseWriteFailed(c);
        return false;
    }
    Placement placed;
    try {
        placed = PlaceChartFile(c, partial, fullPath, now);
    } catch (...) {
        RemoveFile(partial);
        database.RollbackTransaction();
        throw;
    }
    if (placed != Placement::Placed) {
        RemoveFile(partial);
        database.RollbackTransaction();
        RefuseFile(c, fullPath,
                   placed == Placement::Registered
                       ? kNotRegistered
                       : "System:File is not registed in Database and cannot be moved aside");
        return true;
    }
    q.SQL = InsertStatement(row);
    q.Params = KeywordParams(row.Keys);
    const bool stored = q.ExecSQL() && database.CommitTransaction();
    q.Close();
    if (!stored) {
        // The file goes while the lock is still held, so no other save can have put its own
        // file at the name meanwhile. The pages are still here: Save simply writes it again.
        RemoveFile(fullPath);
        database.RollbackTransaction();
        DatabaseWriteFailed(c);
        return false;
    }

    c.State.Mode = ChartFilingMode::None;
    c.Window.SetEnabled(FilingControl::SaveButton, false);
    c.Logs.AddSaveLog(ChartSavedLine(s, folder, fileName, fields));
    ClearScannerFolderAfterSave(c);
    c.Ui.Message(SjisOf("保存しました。"), "", MsgIcon::Information, MsgButtons::Ok);
    c.Ui.SetStatus(1, SjisOf("保存しました。"));
    for (FilingControl b :
         {FilingControl::PrintBtn, FilingControl::EraseBtn, FilingControl::LogBtn})
        c.Window.SetEnabled(b, true);
    return true;
}

void SaveChart(FilingContext& c) {
    if (c.State.Saving)
        return;
    c.Ui.SetStatus(1, "");
    const std::optional<long> patient =
        ReadNumber(c, c.Window.PatientNumberText(), 1, kMaxPatient, "患者番号エラー\n数字？",
                   "** ID Number Error : Save", "患者番号エラー\n値の範囲？",
                   "** ID Number Range Error : Save");
    if (!patient)
        return;
    const std::optional<long> sub =
        ReadNumber(c, c.Window.SubNumberText(), 0, kMaxSubNo, "連番エラー\n数字？",
                   "** SubID Number Error : Save", "連番エラー\n値の範囲？",
                   "** SubID Number Range Error : Save");
    if (!sub)
        return;
    c.Record.PatientNo = static_cast<std::int32_t>(*patient);
    c.Record.SubNo = static_cast<std::int32_t>(*sub);

    // The filing mode, the header data and the pages were chosen for the confirmed number
    // and the selected sub number; filing them under numbers typed since would put one
    // patient's chart under another's number.
    if (*patient != c.State.ConfirmedPatient || *sub != c.State.SelectedSubNo) {
        c.Ui.Message(SjisOf("患者番号または連番が確認後に変更されています。\n"
                            "確認と選択をやり直してください。"),
                     "", MsgIcon::Warning, MsgButtons::Ok);
        c.Logs.AddErrorLog("** ID Number Changed Error : Save");
        return;
    }

    c.State.Saving = true;
    bool finished;
    try {
        if (c.State.Mode == ChartFilingMode::Add) {
            finished = AddToChart(c, *patient, *sub);
        } else {
            finished = SaveNewChart(c, *patient, *sub);
        }
    } catch (const std::exception& e) {
        // The general error message of the program: the writer's or the file system's text.
        c.State.Saving = false;
        c.Ui.Message(Utf8ToSjisLossy(e.what()), "", MsgIcon::Error, MsgButtons::Ok);
        return;
    } catch (...) {
        c.State.Saving = false;
        c.Ui.Message(SjisOf("システムエラーです。\n管理者へ連絡して下さい。"), "", MsgIcon::Error,
                     MsgButtons::Ok);
        return;
    }
    c.State.Saving = false;
    c.Window.SetEnabled(FilingControl::SaveButton, !finished);
    for (FilingControl b :
         {FilingControl::PrintBtn, FilingControl::EraseBtn, FilingControl::LogBtn})
        c.Window.SetEnabled(b, true);
}

} // namespace pendlar
