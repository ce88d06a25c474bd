// iji-put and iji-show: writing and reading billing records as the billing system does,
// for integrators, the demo and the tests.
//
// The record file is UTF-8 text of Name=value lines with the record's field names. Texts
// may hold "\n" (a line break, stored as CR LF) and "\\"; CreateDate is
// "yyyy-mm-dd hh:nn:ss"; flags are 0 or 1. Omitted texts are empty, omitted indices -1,
// Signature and DataVersion default to "PDFCARUTE" and 15.
#include "Command.h"

#include "store/ChartDatabase.h"
#include "store/billing/IjiImport.h"
#include "store/billing/IjiRecord.h"
#include "store/billing/ProtectData.h"
#include "store/sqlite/Database.h"
#include "store/sqlite/Statement.h"
#include "util/DateTime.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

namespace pendlar::tool {
namespace {

// Trailing slashes are trimmed first, so "db//" becomes "db" and the database file is joined with
// exactly one slash after the path's Shift-JIS form; a lone "/" is kept because the loop stops at
// size 1.
std::string DatabaseFile(const std::string& utf8Dir) {
    std::string dir = utf8Dir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return FileNameToSjisPath(dir) + "/" + kChartDatabaseFileName;
}

// The whole text must be a number: std::from_chars stops at the first non-digit, so "12a", " 12"
// and "+12" leave `end` short or fail, and an empty text fails outright; only 0 to 99999999
// passes.
bool ParsePatient(const std::string& text, std::int64_t& patient) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), patient);
    return ec == std::errc() && end == text.data() + text.size() && patient >= 0 &&
           patient <= 99999999;
}

// Only "\n" and "\\" are escapes; "\n" becomes CR LF as the record stores it, and any other
// backslash, including a trailing one, is copied as it is. Trace: the five characters a, \, \, n,
// b give "\" then a plain n, so the result is a backslash followed by n, not a line break.
std::string UnescapeText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? "\r\n" : "\\";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reverses UnescapeText for what iji-show prints: a CR LF pair and a lone LF both become "\n" and
// a backslash becomes "\\"; a lone CR is left as it is.
std::string EscapeText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            out += "\\\\";
        else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

// std::from_chars reports result_out_of_range past the int32 limits, so "3000000000" is refused
// rather than wrapped, and trailing characters leave `end` short of the text's end.
bool ParseInt32(const std::string& text, std::int32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// sscanf counts 3 for a date alone, so the time stays at midnight, and 6 for date and time. Any
// character after the seconds fills `tail` and makes 7, which is refused, as are 4 or 5 (a partial
// time). The date is checked by IsValidDate and the time fields by their ranges.
bool ParseDateTimeText(const std::string& text, double& value) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail;
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if ((n != 3 && n != 6) || !IsValidDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59)
        return false;
    value = EncodeDateTime(y, mo, d, h, mi, s);
    return true;
}

// Writes the same yyyy-mm-dd hh:nn:ss form that ParseDateTimeText reads, so iji-show's output can
// be given back to iji-put.
std::string DateTimeTextIso(double value) {
    CivilDate d = DecodeDate(value);
    int h, m, s;
    DecodeTime(value, h, m, s);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day, h,
                  m, s);
    return buffer;
}

// Reads the record file whole into `content`; the reason when it cannot. A folder, a pipe
// or a file that fails half way is refused: read as empty, it would replace the patient's
// record by an empty one.
std::optional<std::string> ReadRecordFile(const std::string& utf8Path, std::string& content) {
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the S_ISREG check below
    // then refuses it.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string(std::strerror(errno));
    struct stat st {};
    std::optional<std::string> why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    // The loop runs only while no reason has been found, so a failed fstat or a non-regular file
    // skips reading altogether.
    char buffer[65536];
    // An EINTR read is retried. A read of 0 bytes ends the file. Any other error stops the loop
    // with its reason, and the caller then drops the partial content.
    while (!why) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            why = std::strerror(errno);
        else if (n == 0)
            break;
        else
            content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return why;
}

// The key file readable by others is said once, on standard error.
void WarnAboutKeyFile(const TProtectData& protect) {
    // The message comes from TProtectData in Shift-JIS and is converted for the UTF-8 standard
    // error.
    if (!protect.KeyFileWarning().empty())
        Warn(SjisToUtf8(protect.KeyFileWarning()));
}

// Fills a plain record from the lines; on failure `error` tells which line.
bool BuildRecord(const std::string& content, std::string& plain, std::string& error) {
    // Starts from the empty record, so fields the file leaves out keep its values; a file with no
    // Name=value line gives that empty record unchanged.
    plain = EmptyIjiRecord();
    std::istringstream lines(content);
    std::string line;
    // Blank and comment lines are counted too, so "line N" in an error matches the file as an
    // editor shows it.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Dropping the CR lets files saved with CR LF line ends parse the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The split is at the first '=', so "X=a=b" gives the name "X" and the value "a=b". The
        // name is not trimmed, so "X = 1" looks up "X " and fails.
        std::size_t eq = line.find('=');
        std::string where = "line " + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            error = where + "expected Name=value";
            return false;
        }
        std::string name = line.substr(0, eq), text = line.substr(eq + 1);
        const IjiField* field = FindIjiField(name);
        if (!field) {
            error = where + "the record has no field " + name;
            return false;
        }
        IjiValue value;
        switch (field->Kind) {
        case IjiKind::Text: {
            // Escapes are undone before the Shift-JIS conversion, so the CR LF from "\n" goes into
            // the record.
            std::optional<std::string> sjis = Utf8ToSjis(UnescapeText(text));
            if (!sjis) {
                error = where + name + " has characters without a Shift-JIS form";
                return false;
            }
            value = *sjis;
            break;
        }
        // Index and Number fields both take a 32-bit whole number; negative values such as -1 are
        // accepted.
        case IjiKind::Index:
        case IjiKind::Number: {
            std::int32_t n;
            if (!ParseInt32(text, n)) {
                error = where + name + " must be a whole number";
                return false;
            }
            value = n;
            break;
        }
        case IjiKind::DateTime: {
            double d;
            if (!ParseDateTimeText(text, d)) {
                error = where + name + " must be yyyy-mm-dd hh:nn:ss";
                return false;
            }
            value = d;
            break;
        }
        case IjiKind::Flag:
            // Only the exact texts "0" and "1" are flags; "true" or " 1" are refused.
            if (text != "0" && text != "1") {
                error = where + name + " must be 0 or 1";
                return false;
            }
            value = text == "1";
            break;
        }
        // WriteIjiField refuses a value too long for its field. The message gives Length - 1 as
        // the limit, so a field of Length 21 reports "holds 20 bytes".
        if (!WriteIjiField(plain, *field, value)) {
            error = where + name + " holds " + std::to_string(field->Length - 1) +
                    " bytes of Shift-JIS at most";
            return false;
        }
    }
    return true;
}

// The order keeps the database untouched on bad input: arguments, then file reading and record
// building, then the key, and only then the database.
int RunIjiPut(Args& args) {
    if (std::optional<std::string> unknown = args.UnknownOption())
        return UsageError("iji-put", "unknown option " + *unknown);
    // Rest holds DBDIR, PATIENT and FILE, in that order.
    if (args.Rest().size() != 3)
        return UsageError("iji-put");
    std::int64_t patient;
    if (!ParsePatient(args.Rest()[1], patient))
        return UsageError("iji-put", "PATIENT must be a number from 0 to 99999999");
    std::string content;
    if (std::optional<std::string> why = ReadRecordFile(args.Rest()[2], content))
        return Fail("cannot read " + args.Rest()[2] + ": " + *why);

    std::string plain, error;
    if (!BuildRecord(content, plain, error))
        return Fail(args.Rest()[2] + ": " + error);
    TProtectData protect;
    // The key-file warning is printed even when the key is then found missing.
    WarnAboutKeyFile(protect);
    if (!protect.HasKey())
        return Fail("no billing-record key: iji.key is missing or empty in the data folder");
    std::string cipher = protect.Encrypt(plain);

    Database db;
    db.SetFileName(DatabaseFile(args.Rest()[0]));
    Statement del, ins;
    // Each step runs only if every one before it succeeded. The delete and the insert share one
    // transaction, so the patient's old rows and the new row are committed or dropped together.
    bool ok = db.Connect() && db.BeginTransaction() &&
              db.Prepare("DELETE FROM PDF_DATA WHERE KANJAID = ?;", del) &&
              del.BindInteger(1, patient) && del.Step() == Statement::StepResult::Done &&
              db.Prepare("INSERT INTO PDF_DATA (KANJAID, IJIDATA) VALUES (?, ?);", ins) &&
              ins.BindInteger(1, patient) && ins.BindBlob(2, cipher) &&
              ins.Step() == Statement::StepResult::Done;
    // Both statements are finalized on the success path and the failure path, before the commit or
    // the rollback.
    del.Finalize();
    ins.Finalize();
    if (!ok || !db.CommitTransaction()) {
        // The error text is taken before the rollback, so the message reports the step that
        // failed.
        std::string why = db.LastError();
        db.RollbackTransaction();
        return FailSjis(why);
    }
    return kOk;
}

int RunIjiShow(Args& args) {
    if (std::optional<std::string> unknown = args.UnknownOption())
        return UsageError("iji-show", "unknown option " + *unknown);
    if (args.Rest().size() != 2)
        return UsageError("iji-show");
    std::int64_t patient;
    if (!ParsePatient(args.Rest()[1], patient))
        return UsageError("iji-show", "PATIENT must be a number from 0 to 99999999");

    const TProtectData protect;
    WarnAboutKeyFile(protect);
    Database db;
    db.SetFileName(DatabaseFile(args.Rest()[0]));
    Statement query;
    // A failed prepare and a failed bind give the same billing-system database message.
    if (!db.Prepare("SELECT * FROM PDF_DATA WHERE KANJAID = ?;", query) ||
        !query.BindInteger(1, patient))
        return FailSjis(SjisOf("DB System エラー(医事)"));
    // Only the first matching row is read. Done means no row for this patient, which has its own
    // message.
    Statement::StepResult step = query.Step();
    if (step == Statement::StepResult::Error)
        return FailSjis(SjisOf("DB System エラー(医事)"));
    if (step == Statement::StepResult::Done)
        return FailSjis(SjisOf("医事データが見つかりません。"));
    // The column is found by name because the query selects every column. A missing column or a
    // NULL value leaves `blob` empty, and DecodeIjiBlob reports that case.
    int column = query.ColumnIndex("IJIDATA");
    std::optional<std::string> blob;
    if (column >= 0 && !query.ColumnIsNull(column))
        blob = query.ColumnBlob(column);

    IjiDecodeResult r = DecodeIjiBlob(blob, protect);
    if (!r.Ok()) {
        // The failure message may span lines; the line breaks become spaces, so the error stays on
        // one line.
        std::string message = IjiFailureMessage(r);
        for (auto& c : message)
            if (c == '\n')
                c = ' ';
        return FailSjis(message);
    }
    // The header fields come first, in the same Name=value form that iji-put reads.
    std::printf("Signature=%s\nDataVersion=%d\nTargetYear=%d\nCreateDate=%s\n", r.Signature.c_str(),
                r.DataVersion, r.TargetYear, DateTimeTextIso(r.CreateDate).c_str());
    for (const auto& e : r.Entries) {
        std::string text;
        // An entry holding none of the three types prints as "Name=" with an empty value.
        if (const auto* s = std::get_if<std::string>(&e.Value))
            // Escaped after the conversion: a Shift-JIS character may end in the byte of "\"
            // (表, ソ, 十), which UTF-8 never uses inside a character.
            text = EscapeText(SjisToUtf8(*s));
        else if (const auto* n = std::get_if<std::int32_t>(&e.Value))
            text = std::to_string(*n);
        else if (const auto* b = std::get_if<bool>(&e.Value))
            text = *b ? "1" : "0";
        std::printf("%s=%s\n", e.Field->Name.c_str(), text.c_str());
    }
    return kOk;
}

// Both commands take the database folder as their first argument, and the patient number second.
PENDLAR_TOOL_COMMAND("iji-put", "[--profile DIR] DBDIR PATIENT FILE", RunIjiPut);
PENDLAR_TOOL_COMMAND("iji-show", "[--profile DIR] DBDIR PATIENT", RunIjiShow);

} // namespace
} // namespace pendlar::tool
