#include "store/ChartDatabase.h"

#include "logs/Logs.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"
#include "util/UserInterface.h"

namespace pendlar {
namespace {

// The question about a locked database offers 再試行 and 中止.
constexpr MsgButtons kRetryOrAbort = MsgButtons::RetryAbort;

constexpr const char* kCancelAndQuit =
    "データベース設定をキャンセルします。\nシステムを終了します。";

OpenDatabaseResult GiveUp(TRegistory& settings, TLogs& logs, UserInterface& ui,
                          const char* messageUtf8, const char* logLine) {
    ui.Message(SjisOf(messageUtf8), "", MsgIcon::Error, MsgButtons::Yes);
    logs.AddErrorLog(SjisOf(logLine));
    // The shutdown saves the empty path, so the next start asks for the database again.
    settings.DatabasePath.clear();
    return OpenDatabaseResult::CloseProgram;
}

enum class LookupLoad { Loaded, Locked, Failed };

// Reads one lookup table into its list. Locked when another connection's lock outlasted the
// busy timeout; Failed when the query cannot be opened or a row cannot be read otherwise.
LookupLoad LoadLookupTable(ChartDatabase& db, const LookupTableInfo& info) {
    Query& query = db.LookupQuery(info.Id);
    std::vector<std::string>& list = db.List(info.Id);
    list.clear();
    query.SQL = info.Sql;
    query.Params.clear();
    if (!query.Open())
        return query.LastFailureWasLock() ? LookupLoad::Locked : LookupLoad::Failed;
    while (!query.Eof()) {
        std::optional<std::string> text = query.FieldText(info.TextColumn);
        if (!text || !query.Next()) {
            const bool locked = text && query.LastFailureWasLock();
            query.Close();
            list.clear();
            return locked ? LookupLoad::Locked : LookupLoad::Failed;
        }
        list.push_back(*text);
    }
    query.Close();
    return LookupLoad::Loaded;
}

// Another program holds the database longer than the busy timeout: the clerk may wait for
// it and try again, or stop. Either way the database is the right one, so DatabasePath stays.
bool RetryLockedDatabase(ChartDatabase& db, TLogs& logs, UserInterface& ui) {
    logs.AddErrorLog("*** DataBase Locked Error : " + db.CaruteDatabase.FileName());
    const MsgResult answer =
        ui.Message(SjisOf("データベースは他のプログラムが使用中です。\n"
                          "再試行しますか？（中止するとシステムを終了します。）"),
                   "", MsgIcon::Warning, kRetryOrAbort);
    return answer == MsgResult::Retry;
}

} // namespace

ChartDatabase::ChartDatabase()
    : TenkiQuery(CaruteDatabase), NyuinToQuery(CaruteDatabase), RenrakuZokugara(CaruteDatabase),
      FutanQuery(CaruteDatabase), NtenkiQuery(CaruteDatabase), IryoQuery(CaruteDatabase),
      CaruteQuery(CaruteDatabase), PrintQuery(CaruteDatabase), DeleteQuery(CaruteDatabase) {
    SetDatabaseFolder("");
}

std::vector<std::string>& ChartDatabase::List(LookupTable table) {
    switch (table) {
    case LookupTable::Zokugara:
        return ZokugaraList;
    case LookupTable::Ntenki:
        return NtenkiList;
    case LookupTable::Tenkisaki:
        return TenkisakiList;
    case LookupTable::Tenki:
        return TenkiList;
    case LookupTable::Futan:
        return FutanList;
    }
    return FutanList;
}

Query& ChartDatabase::LookupQuery(LookupTable table) {
    switch (table) {
    case LookupTable::Zokugara:
        return RenrakuZokugara;
    case LookupTable::Ntenki:
        return NtenkiQuery;
    case LookupTable::Tenkisaki:
        return NyuinToQuery;
    case LookupTable::Tenki:
        return TenkiQuery;
    case LookupTable::Futan:
        return FutanQuery;
    }
    return FutanQuery;
}

void ChartDatabase::SetDatabaseFolder(const std::string& sjisFolder) {
    std::string folder = sjisFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    CaruteDatabase.SetFileName(folder + kChartDatabaseFileName);
}

void ChartDatabase::Close() {
    for (Query* q : {&RenrakuZokugara, &IryoQuery, &PrintQuery, &DeleteQuery, &CaruteQuery,
                     &TenkiQuery, &NyuinToQuery, &FutanQuery, &NtenkiQuery})
        if (q->Active())
            q->Close();
    if (CaruteDatabase.Connected())
        CaruteDatabase.Disconnect();
}

std::string FolderOf(const std::string& path) {
    // "/" is never the second byte of a Shift-JIS character, so a byte search is safe.
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

OpenDatabaseResult OpenChartDatabase(ChartDatabase& db, TRegistory& settings, TLogs& logs,
                                     UserInterface& ui, DatabasePathPrompt& prompt,
                                     LookupChoiceTarget* choices) {
    if (settings.DatabasePath.size() < 3) {
        std::optional<std::string> path = prompt.AskDatabasePath(settings.DatabasePath);
        if (!path)
            return GiveUp(settings, logs, ui, kCancelAndQuit, "*** DataBase Path Error");
        settings.DatabasePath = *path;
    }
    if (!FileExists(settings.DatabasePath)) {
        std::optional<std::string> path = prompt.AskDatabasePath(settings.DatabasePath);
        if (!path)
            return GiveUp(settings, logs, ui, kCancelAndQuit, "*** DataBase not ExistError");
        settings.DatabasePath = *path;
    }
    // Only the folder counts: the file there is always QuilmoCaruteDb.sqb.
    db.SetDatabaseFolder(FolderOf(settings.DatabasePath));

    if (!db.CaruteDatabase.Connected() && !db.CaruteDatabase.Connect()) {
        ui.Message(SjisOf("データベース接続エラー：データベースを再設定します。"), "",
                   MsgIcon::Error, MsgButtons::Yes);
        std::optional<std::string> path = prompt.AskDatabasePath(settings.DatabasePath);
        if (!path)
            return GiveUp(settings, logs, ui, kCancelAndQuit, "*** DataBase Connect Error");
        // The clerk has just named another database: the lookups below connect to that
        // one, rather than failing again on the folder that could not be opened.
        settings.DatabasePath = *path;
        db.SetDatabaseFolder(FolderOf(settings.DatabasePath));
    }

    for (;;) {
        bool locked = false;
        for (const LookupTableInfo& info : LookupTables()) {
            const LookupLoad load = LoadLookupTable(db, info);
            if (load == LookupLoad::Locked) {
                locked = true;
                break;
            }
            if (load == LookupLoad::Failed)
                return GiveUp(settings, logs, ui, info.MessageUtf8, info.LogLine);
            const std::vector<std::string>& list = db.List(info.Id);
            if (!list.empty() && choices)
                for (const std::string& combo : info.ComboBoxes)
                    choices->ReplaceChoices(combo, list);
        }
        if (!locked)
            return OpenDatabaseResult::Opened;
        if (!RetryLockedDatabase(db, logs, ui))
            return OpenDatabaseResult::CloseProgram;
    }
}

void DatabasePathCommand(TRegistory& settings, TLogs& logs, UserInterface& ui,
                         DatabasePathPrompt& prompt) {
    std::optional<std::string> path = prompt.AskDatabasePath(settings.DatabasePath);
    if (!path) {
        ui.Message(SjisOf("データベース設定をキャンセルします。"), "", MsgIcon::Error,
                   MsgButtons::Yes);
        logs.AddErrorLog(SjisOf("* DataBase Setting is Cancel"));
        return;
    }
    settings.DatabasePath = *path;
    ui.Message(SjisOf("データベースの設定は、次回起動時に有効になります。"), "",
               MsgIcon::Information, MsgButtons::Yes);
}

} // namespace pendlar
