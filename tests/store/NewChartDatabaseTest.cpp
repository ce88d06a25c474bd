#include "store/NewChartDatabase.h"
#include "store/ChartDatabase.h"
#include "store/LookupTables.h"
#include "store/sqlite/Database.h"
#include "store/sqlite/Query.h"
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace pendlar {
namespace {

// Column name → declared type of a table, read back from the file.
std::map<std::string, std::string> Columns(Database& db, const std::string& table) {
    // SQLite answers table_info for an unknown table with no rows rather than an error, so a
    // missing table shows up as an empty map.
    std::map<std::string, std::string> columns;
    Query q(db);
    // The table name is pasted into the statement text, not bound; every caller here passes a
    // fixed table name.
    q.SQL = "PRAGMA table_info(" + table + ");";
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(q.Open()) << q.LastError();
    for (; !q.Eof(); q.Next())
        columns[*q.FieldText("name")] = *q.FieldText("type");
    return columns;
}

TEST(NewChartDatabase, HoldsEveryTableColumnAndIndexTheProgramUses) {
    test::TempDir dir;
    // The folder is passed as Shift-JIS, and the result path is expected to be that folder plus
    // the fixed file name.
    NewDatabaseResult result = CreateChartDatabase(dir.Sjis());
    ASSERT_TRUE(result.Ok) << SjisToUtf8(result.Message);
    EXPECT_EQ(result.Path, dir.Sjis("QuilmoCaruteDb.sqb"));

    Database db;
    db.SetFileName(result.Path);
    // operator[] on this map inserts an empty string for a missing column, so a missing column
    // fails its type check below instead of throwing.
    std::map<std::string, std::string> path = Columns(db, "PDF_PATH");
    for (const char* c : {"CARUTENO", "CARUTESUBNO"})
        EXPECT_EQ(path[c], "INTEGER") << c;
    for (const char* c : {"CARUTEDATE", "FILEPATH", "INETPATH", "FILENAME", "KEY1", "KEY2", "KEY3",
                          "KEY4", "KEY5", "KEY6", "KEY7", "KEY8"})
        EXPECT_EQ(path[c], "TEXT") << c;
    // 2 INTEGER plus 12 TEXT columns make 14; since operator[] above already inserted any missing
    // names, this count catches only extra columns.
    EXPECT_EQ(path.size(), 14u);
    // Whole-map equality: exactly these two columns and no others.
    EXPECT_EQ(Columns(db, "PDF_DATA"),
              (std::map<std::string, std::string>{{"KANJAID", "INTEGER"}, {"IJIDATA", "BLOB"}}));

    Query indexes(db);
    // Ordering by index name makes the order fixed, so found[0] is the PDF_DATA index and found[1]
    // the PDF_PATH one.
    indexes.SQL = "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name;";
    ASSERT_TRUE(indexes.Open());
    std::vector<std::string> found;
    for (; !indexes.Eof(); indexes.Next())
        found.push_back(*indexes.FieldText("sql"));
    // Exactly two indexes, no more.
    ASSERT_EQ(found.size(), 2u);
    // A substring match on the stored CREATE INDEX text, so the column order inside the index
    // counts too.
    EXPECT_NE(found[0].find("PDF_DATA (KANJAID)"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("PDF_PATH (CARUTENO, CARUTESUBNO)"), std::string::npos) << found[1];

    // Each lookup table holds the header tabs' own choices, as Shift-JIS, in order, and the
    // start-up query reads them back in that order.
    for (const LookupTableInfo& info : LookupTables()) {
        // Labels every failure in this iteration with the table's name.
        SCOPED_TRACE(info.Table);
        std::map<std::string, std::string> columns = Columns(db, info.Table);
        EXPECT_EQ(columns[info.OrderColumn], "INTEGER");
        EXPECT_EQ(columns[info.TextColumn], "TEXT");
        Query q(db);
        q.SQL = info.Sql;
        // Uses the same query text the start-up uses, so a column or order clause it relies on
        // must exist.
        ASSERT_TRUE(q.Open()) << q.LastError();
        std::vector<std::string> texts;
        for (; !q.Eof(); q.Next())
            texts.push_back(SjisToUtf8(*q.FieldText(info.TextColumn)));
        std::vector<std::string> expected(info.BuiltInChoices.begin(), info.BuiltInChoices.end());
        EXPECT_EQ(texts, expected);
    }
    // The first lookup table carries 28 built-in choices, the same count the opening tests expect
    // of ZokugaraList.
    EXPECT_EQ(LookupTables()[0].BuiltInChoices.size(), 28u);
}

TEST(NewChartDatabase, NeverOverwritesAndNamesTheReason) {
    test::TempDir dir;
    // A file with known content sits where the database would go, so the test can show it was not
    // touched.
    test::WriteFile(dir.Path() / "QuilmoCaruteDb.sqb", "the clinic's charts");
    NewDatabaseResult exists = CreateChartDatabase(dir.Sjis());
    EXPECT_FALSE(exists.Ok);
    EXPECT_NE(SjisToUtf8(exists.Message).find("既にあります"), std::string::npos);
    EXPECT_EQ(test::ReadFile(dir.Path() / "QuilmoCaruteDb.sqb"), "the clinic's charts");

    // A nested path whose folders do not exist.
    NewDatabaseResult missing = CreateChartDatabase(dir.Sjis("no/such/folder"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(SjisToUtf8(missing.Message).find("フォルダーがありません"), std::string::npos);

    // Nothing is left behind by either attempt: no temporary file, no new folder.
    std::size_t entries = 0;
    // The loop variable is unused; only the count matters.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // Only the file written at the start may remain.
    EXPECT_EQ(entries, 1u);
}

TEST(DbCreateCommand, MakesAFileThatSqliteOpensAndRefusesASecondTime) {
    test::TempDir dir;
    // The program under test is named by the PENDLAR_TOOL macro.
    const std::string tool = PENDLAR_TOOL;
    // A non-ASCII folder name, quoted for the shell below, exercises path handling in the tool.
    const std::string folder = (dir.Path() / "新しいフォルダー").string();
    std::filesystem::create_directory(folder);
    std::string out;
    // Exit code 0, and the only output is the created file's full path followed by a newline.
    ASSERT_EQ(test::RunCommand(tool + " db-create '" + folder + "'", &out), 0);
    EXPECT_EQ(out, folder + "/QuilmoCaruteDb.sqb\n");

    // Without sqlite3 on the system these outside checks are skipped, and only the exit codes are
    // tested.
    if (test::HaveProgram("sqlite3")) {
        std::string tables, indexes;
        const std::string db = "'" + folder + "/QuilmoCaruteDb.sqb'";
        ASSERT_EQ(test::RunCommand("sqlite3 " + db + " .tables", &tables), 0);
        for (const char* t : {"PDF_DATA", "PDF_FUTAN", "PDF_NTENKI", "PDF_PATH", "PDF_RZOKUGARA",
                              "PDF_TENKI", "PDF_TENKISAKI"})
            EXPECT_NE(tables.find(t), std::string::npos) << t;
        ASSERT_EQ(test::RunCommand("sqlite3 " + db + " .indexes", &indexes), 0);
        EXPECT_NE(indexes.find("PDF_PATH_CARUTE"), std::string::npos);
        EXPECT_NE(indexes.find("PDF_DATA_KANJAID"), std::string::npos);
        std::string check;
        // integrity_check prints the single line ok for an undamaged file.
        ASSERT_EQ(test::RunCommand("sqlite3 " + db + " 'PRAGMA integrity_check;'", &check), 0);
        EXPECT_EQ(check, "ok\n");
    }

    // A second run on the same folder must exit with 1, since the file now exists; stderr is
    // discarded.
    EXPECT_EQ(test::RunCommand(tool + " db-create '" + folder + "' 2>/dev/null"), 1);
    // A missing argument and too many arguments both exit with 2, apart from the refusal code 1.
    EXPECT_EQ(test::RunCommand(tool + " db-create 2>/dev/null"), 2);
    EXPECT_EQ(test::RunCommand(tool + " db-create a b 2>/dev/null"), 2);
}

} // namespace
} // namespace pendlar
