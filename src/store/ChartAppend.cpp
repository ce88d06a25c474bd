/*
 * Adds new pages, keywords or both to a chart whose row already exists in PDF_PATH. AddToChart
 * checks the settings and the window's fields, then locks the window's controls. When header or
 * image output is on, InsertIntoChart looks up the chart's path, writes the new pages to a
 * temporary PDF, inserts them into the stored document and saves it in place. When keyword output
 * is on, UpdateKeywords then rewrites the row's eight keywords and date. Each failure is shown to
 * the user and logged before its step returns false.
 */
#include "store/ChartAppend.h"

#include "intake/PageIntake.h"
#include "logs/Logs.h"
#include "pdf/chart/PdfWriteUnit.h"
#include "settings/Registory.h"
#include "store/ChartDatabase.h"
#include "store/ChartFiling.h"
#include "store/FilingContext.h"
#include "store/pdfedit/AcroPDDoc.h"
#include "util/DirFile.h"
#include "util/FileSystem.h"
#include "util/Profile.h"
#include "util/Sjis.h"
#include "util/UserInterface.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace pendlar {
namespace {

// The message is given in UTF-8 and converted to Shift-JIS for the window; the log line is written
// as it is.
void Error(FilingContext& c, const char* utf8Message, const char* logLine,
           MsgButtons buttons = MsgButtons::Ok) {
    c.Ui.Message(SjisOf(utf8Message), "", MsgIcon::Error, buttons);
    c.Logs.AddErrorLog(logLine);
}

void Warning(FilingContext& c, const char* utf8Message, const std::string& logLine) {
    c.Ui.Message(SjisOf(utf8Message), "", MsgIcon::Warning, MsgButtons::Ok);
    c.Logs.AddErrorLog(logLine);
}

void Status(FilingContext& c, const char* utf8Text) {
    c.Ui.SetStatus(1, SjisOf(utf8Text));
}

// The busy lock for the length of the add; released on every way out.
class BusyLock {
public:
    // Locking in the constructor and unlocking in the destructor means each return from AddToChart
    // after the lock re-enables the controls.
    explicit BusyLock(FilingWindow& window) : window_(window) { window_.LockControls(true); }
    ~BusyLock() { window_.LockControls(false); }
    BusyLock(const BusyLock&) = delete;
    BusyLock& operator=(const BusyLock&) = delete;

private:
    FilingWindow& window_;
};

std::unique_ptr<CAcroPDDoc> MakeDocument(FilingContext& c) {
    // When MakeAcroPDDoc is set, its documents are used; otherwise a plain CAcroPDDoc is made.
    return c.MakeAcroPDDoc ? c.MakeAcroPDDoc() : std::make_unique<CAcroPDDoc>();
}

// The FILEPATH of the chart's row, or nullopt after the failure was shown.
std::optional<std::string> StoredChartPath(FilingContext& c, long patient, long sub) {
    Query& q = c.Db.CaruteQuery;
    // The shared query may still be open from an earlier use, so it is closed before its SQL and
    // parameters are replaced.
    q.Close();
    q.SQL = "SELECT * FROM PDF_PATH WHERE ( CARUTENO = " + std::to_string(patient) +
            " ) AND ( CARUTESUBNO = " + std::to_string(sub) + ");";
    q.Params.clear();
    if (!q.Open()) {
        q.Close();
        Error(c, "DB System エラー", "*** DataBase Read Error : Add Execute", MsgButtons::Abort);
        return std::nullopt;
    }
    std::optional<std::string> path;
    // Only the first matching row's FILEPATH is taken; with no row, path stays empty and a record
    // error is shown.
    if (!q.Eof())
        path = q.FieldText("FILEPATH");
    q.Close();
    if (!path) {
        Error(c, "DB System Record エラー", "** Read Data is not Exist Error : Add Execute",
              MsgButtons::Abort);
        return std::nullopt;
    }
    return path;
}

// The Temp folder of the data folder, made when missing (the start-up makes it too).
std::string TempFolder() {
    const std::string folder = DataFolder() + "/Temp";
    std::error_code ec;
    // The error_code overload does not throw, and a folder that already exists is left as it is.
    std::filesystem::create_directories(FsPath(folder), ec);
    return folder;
}

// Opens a document of the add; false after the failure was shown.
bool OpenForAdd(FilingContext& c, CAcroPDDoc& doc, const std::string& path,
                const std::vector<std::string>& passwords, bool base) {
    // Open returning false and an EAcrobatError each get their own message; base chooses between
    // the stored chart's wording and the add file's.
    try {
        if (doc.Open(path, passwords))
            return true;
        if (base)
            Error(c, "元ファイルのオープンに失敗しました。\nファイルは使用中ですか？",
                  "** Base File Open Error : Add Execute");
        else
            Error(c, "追加ファイルのオープンに失敗しました。",
                  "** Add File Open Error : Add Execute");
    } catch (const EAcrobatError&) {
        if (base)
            Error(c, "Acrobat システムエラー(B)\n:Acrobat install?",
                  "*** Base File Open System Error : Add Execute");
        else
            Error(c, "Acrobat システムエラー(T)\n:Acrobat install?",
                  "*** Add File Open System Error : Add Execute");
    }
    return false;
}

// Writes the new pages into an add file and inserts them into the stored chart. False after
// a failure was shown; the stored chart is then unchanged.
bool InsertIntoChart(FilingContext& c, long patient, long sub) {
    const TRegistory& s = c.Settings;
    const std::optional<std::string> stored = StoredChartPath(c, patient, sub);
    if (!stored)
        return false;
    const std::string& chartPath = *stored;
    if (!IsStoredChartFile(chartPath)) {
        Error(c, "元ファイルが見つかりません。\nファイルは使用中ですか？",
              "** File can not found Error : Add Execute");
        return false;
    }

    const std::string temp = TempFolder();
    EmptyFolder(temp);
    // The counter is post-incremented, so each add in a session gets a new name: Temp0.pdf, then
    // Temp1.pdf.
    const std::string addFile = temp + "/Temp" + std::to_string(c.State.AddFileCounter++) + ".pdf";
    c.Composer.PageWidth = s.PdfPageWidth;
    c.Composer.PageHeight = s.PdfPageHeight;
    {
        // The source exists only for the write, in its own block, and is gone before any document
        // is opened.
        const FilingPdfSource source(c);
        c.Composer.WriteChartPdf(addFile, source);
    }

    Status(c, "元ファイルをオープン中です。");
    c.Ui.ProcessEvents();
    std::unique_ptr<CAcroPDDoc> base = MakeDocument(c);
    std::unique_ptr<CAcroPDDoc> add = MakeDocument(c);
    // Passwords are offered only for the stored chart; the add file was just written and opens
    // with none.
    const std::vector<std::string> passwords =
        c.ChartPasswords ? c.ChartPasswords() : std::vector<std::string>{};
    if (!OpenForAdd(c, *base, chartPath, passwords, true))
        return false;
    if (!OpenForAdd(c, *add, addFile, {}, false)) {
        base->Close();
        return false;
    }

    Status(c, "追加作業中です。");
    c.Ui.ProcessEvents();
    const int basePages = base->GetNumPages();
    const int addPages = add->GetNumPages();
    // PdfInsType 0 passes -1 as the page after which to insert. Any other value passes the last
    // page's index, for example 4 for a 5-page chart.
    const int after = s.PdfInsType == 0 ? -1 : basePages - 1;
    if (!base->InsertPages(after, *add, 0, addPages, true)) {
        base->Close();
        add->Close();
        Error(c, "追加に失敗しました。\nAcrobat?", "** Add Execute Failed Error : Add Execute");
        return false;
    }
    // The save goes back over chartPath, and both documents are closed before the result is
    // checked, so no path leaves them open.
    const bool saved =
        base->Save(CAcroPDDoc::PDSaveFull | CAcroPDDoc::PDSaveCollectGarbage, chartPath);
    base->Close();
    add->Close();
    if (!saved) {
        // A chart that could not be rewritten is left exactly as it was; saying "added"
        // here would lose the pages without a word.
        Error(c, "元ファイルの保存に失敗しました。\n元ファイルは変更されていません。",
              "** Base File Save Error : Add Execute");
        Status(c, "書き込みに失敗しました。");
        return false;
    }

    Status(c, "追加しました。");
    c.Ui.ProcessEvents();
    // Runs only after a successful save, and only when both the setting and the hook are present.
    if (s.PolicyUse && c.ApplySecurityPolicy)
        c.ApplySecurityPolicy(chartPath);
    ClearScannerFolderAfterSave(c);
    EmptyFolder(temp);

    // Splits at the last '/': "/d/123/c.pdf" gives folder "/d/123" and name "c.pdf", and a path
    // with no slash gives an empty folder.
    const std::size_t slash = chartPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : chartPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? chartPath : chartPath.substr(slash + 1);
    c.Logs.AddSaveLog(ChartSavedLine(s, folder, name, c.Window.ReadFields()));
    return true;
}

// Replaces the row's keywords and date; false after the failure was shown.
bool UpdateKeywords(FilingContext& c, long patient, long sub) {
    const std::array<std::string, 8> texts = KeywordTexts(c.Window.ReadFields());
    std::string keywords[8];
    for (int n = 0; n < 8; ++n)
        keywords[n] = CutBytes(texts[static_cast<std::size_t>(n)], kKeywordColumnBytes);
    Database& database = c.Db.CaruteDatabase;
    Query& q = c.Db.CaruteQuery;
    q.Close();
    q.SQL = KeywordUpdateStatement(patient, sub, ChartDateText());
    q.Params = KeywordParams(keywords);
    // The update runs in a transaction, and the query is closed whatever the outcome.
    const bool stored = ExecInTransaction(database, q);
    q.Close();
    if (!stored) {
        Error(c, "データベースエラー\n書き込みに失敗しました。", "*** DataBase Write Error : Add");
        Status(c, "データベースへの書き込みに失敗しました。");
        return false;
    }
    c.Ui.Message(SjisOf("保存しました。"), "", MsgIcon::Information, MsgButtons::Ok);
    Status(c, "保存しました。");
    return true;
}

} // namespace

// Embeds the date quoted and the numbers as digits, and leaves the eight keywords as placeholders
// ?1 to ?8 that are bound from Params. KEY8 is the only one without a trailing comma, so the SET
// list ends before WHERE.
std::string KeywordUpdateStatement(long patient, long sub, const std::string& date) {
    std::string sql = "UPDATE PDF_PATH SET \n";
    sql += "CARUTEDATE = " + SqlQuoted(date) + ",\n";
    for (int n = 1; n < 8; ++n)
        sql += "KEY" + std::to_string(n) + "       = ?" + std::to_string(n) + ",\n";
    sql += "KEY8       = ?8 \n";
    sql += "WHERE CARUTENO = " + std::to_string(patient) +
           " AND CARUTESUBNO = " + std::to_string(sub) + ";";
    return sql;
}

// Checks in a fixed order and returns the first match: no output selected, then a negative insert
// type, then keyword output without KeyWordUse; it returns "" when none applies.
std::string AppendSettingsError(bool header, bool image, bool keyword, int insertType,
                                bool keyWordUse) {
    if (!header && !image && !keyword)
        return SjisOf("設定無しエラー");
    if (insertType < 0)
        return SjisOf("挿入設定エラー");
    if (keyword && !keyWordUse)
        return SjisOf("キーワード設定エラー");
    return "";
}

// Each refusal before the lock returns false and changes nothing. Past the lock, the result is
// false only when the keyword update fails and neither header nor image output is on.
bool AddToChart(FilingContext& c, long patient, long sub) {
    const TRegistory& s = c.Settings;
    c.Ui.SetStatus(1, "");
    if (s.WriteInhibit) {
        Error(c, "上書き禁止設定です。\nキャンセルします。", "* OverWrite Error : Add");
        Status(c, "上書き禁止設定です。追加はできません。");
        return false;
    }
    if (!s.PdfHeader && !s.PdfImage && !s.PdfKeyWord) {
        Error(c, "上書きモードがありません。\nキャンセルします。",
              "* OverWrite Property Error : Add");
        Status(c, "上書きボタンのプロパティを設定してください。");
        return false;
    }
    // Header checks run only when header output is on; HeaderOut decides whether the log line
    // names inpatient or outpatient data.
    if (s.PdfHeader && !RunHeaderChecks(c)) {
        Warning(c,
                "データエラー\n保存ができません\n修正して追加してください。\n"
                "修正項目は、画面の下に表示しています。",
                HeaderCheckOf(s.HeaderOut) == HeaderCheck::Inpatient
                    ? SjisOf("* 入院 Data Error : Add")
                    : SjisOf("* 外来 Data Error : Add"));
        return false;
    }
    if (!RequiredKeywordsFilled(s, c.Window.ReadFields())) {
        Warning(c, "キーワードエラー\n保存ができません", "* Keyword Data Error : Add");
        return false;
    }

    // Taken only after every check passed, so a refused press never locks the window.
    BusyLock lock(c.Window);
    const bool pages = s.PdfHeader || s.PdfImage;
    if (pages && !InsertIntoChart(c, patient, sub))
        return true;
    if (s.PdfKeyWord) {
        // After pages went in, Save must not be offered again: a second press would add
        // the same pages twice. The keywords can be changed alone afterwards.
        if (!UpdateKeywords(c, patient, sub))
            return pages;
    } else {
        // Without keyword output the success notice is given here; otherwise UpdateKeywords gives
        // its own.
        c.Ui.Message(SjisOf("保存しました。"), "", MsgIcon::Information, MsgButtons::Ok);
        Status(c, "保存しました。");
    }
    return true;
}

} // namespace pendlar
