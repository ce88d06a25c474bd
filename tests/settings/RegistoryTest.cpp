/*
 * Tests the settings store. TRegistory saves every SettingsTable entry as a "name:type=value" line
 * in a text file in the profile folder and loads it back. A load of a damaged or incomplete file
 * falls back to all defaults and returns a warning naming the file, the line and the reason. The
 * next save keeps the damaged file beside the new one under a time-stamped name. The fixture
 * points the profile folder at a fresh temporary directory for each test. Most cases save a known
 * registry, edit one line of the saved text, write it back and load it into a new object. Some
 * cases run the command-line settings tool, or fork an unprivileged writer to reach permission
 * failures.
 */
#include "settings/Registory.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"
#include "util/Profile.h"
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <regex>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pendlar {
namespace {

class RegistoryTest : public ::testing::Test {
protected:
    // Every load and save in a test goes to this fixture's folder. TearDown sets the profile
    // folder to an empty string so a later test does not keep pointing here.
    void SetUp() override { SetProfileDir(dir.Path().string()); }
    void TearDown() override { SetProfileDir(""); }

    std::string ConfPath() const { return (dir.Path() / "Pendlar15.conf").string(); }
    std::string SavedText() const { return test::ReadFile(ConfPath()); }
    void WriteConf(const std::string& text) const { test::WriteFile(ConfPath(), text); }

    // The saved file with one line removed or replaced.
    static std::string Edited(const std::string& text, const std::string& name,
                              const std::string& replacement) {
        // The line must start the text or follow a newline, and must end in a newline. $1 restores
        // the newline the match consumed, and only the first match changes. An empty replacement
        // deletes the line: Edited(text, "Quality", "") removes the whole "Quality:...\n" line.
        std::regex line("(^|\n)" + name + ":[^\n]*\n");
        return std::regex_replace(text, line, "$1" + replacement,
                                  std::regex_constants::format_first_only);
    }

    // The number of the line that holds a value (1-based).
    static int LineOf(const std::string& text, const std::string& name) {
        const std::size_t at = text.find("\n" + name + ":");
        // Counts the newlines up to and including the one before the name. For "a\nb\nQuality:..."
        // that count is 2, so the line is 3.
        return static_cast<int>(std::count(text.begin(), text.begin() + at + 1, '\n')) + 1;
    }

    // The warning of a file that does not load, in UTF-8.
    std::string Warning(int line, const std::string& reason) const {
        std::string where = ConfPath();
        // A line of 0 means the reason concerns the whole file, and only the path is given.
        if (line > 0)
            where += " の " + std::to_string(line) + " 行目";
        return "設定ファイルを読み込めないため、既定の設定を使います。\n" + where + ":\n" + reason +
               "\n次に設定を保存するとき、このファイルは\nPendlar15.conf.damaged-年月日-時分秒 "
               "として残されます。";
    }

    test::TempDir dir;
};

// A value for every entry that differs from its default.
SettingValue Changed(const SettingEntry& e, const SettingValue& old, int index) {
    // Produces a value that always differs from old. Integers switch between -index-7 and index,
    // and booleans invert. Binary bytes are index*31 + i cut to 8 bits, so index 3 gives 93, 94,
    // 95 and so on.
    switch (e.Type) {
    case SettingType::String:
        // A path piece takes no line break; 表 ends in a backslash byte. Elsewhere Japanese,
        // a backslash, a line break and a dangling lead byte must all survive.
        if (e.PathPiece)
            return SjisOf("表") + std::to_string(index % 100);
        return SjisOf("値\\") + std::to_string(index) + "\n\x82";
    case SettingType::Integer:
        // If old already equals -index-7, index is returned instead, so the result never equals
        // old.
        return std::get<std::int64_t>(old) == -index - 7 ? std::int64_t{index}
                                                         : std::int64_t{-index - 7};
    case SettingType::Boolean:
        return std::int64_t{std::get<std::int64_t>(old) ? 0 : 1};
    case SettingType::Float:
        return 0.1 * index + 1e-17;
    case SettingType::Binary: {
        std::vector<std::uint8_t> bytes(e.BinarySize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(index * 31 + i);
        if (bytes.size() == TCoverItemRecord::kSize)
            bytes[14] = 20; // a font-name length within the record
        return bytes;
    }
    }
    return {};
}

// The pre-increment starts index at 1 and gives each entry a distinct value. Each value is derived
// from a fresh object, so it never equals the default, and every field is checked after the save
// and load.
TEST_F(RegistoryTest, SavingAndLoadingGivesBackEveryField) {
    TRegistory saved;
    int index = 0;
    for (const auto& e : SettingsTable())
        e.Set(saved, Changed(e, e.Get(TRegistory()), ++index));
    saved.SaveSettings();

    TRegistory loaded;
    loaded.LoadSettings();
    for (const auto& e : SettingsTable())
        EXPECT_EQ(e.Get(loaded), e.Get(saved)) << e.Name;
}

// Pins the count and the stored order. UseIryoData sits at both 14 and 85, so names in the table
// are not unique. The last four entries are the batch and blank-page settings.
TEST_F(RegistoryTest, TableHasEveryValueInStoredOrder) {
    std::vector<std::string> names;
    for (const auto& e : SettingsTable())
        names.push_back(e.Name);
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "FileOpenDir");
    EXPECT_EQ(names[14], "UseIryoData");
    EXPECT_EQ(names[84], "PolicyHelpFile");
    EXPECT_EQ(names[85], "UseIryoData");
    EXPECT_EQ(names[95], "PdfInsType");
    EXPECT_EQ(
        std::vector<std::string>(names.begin() + 96, names.end()),
        (std::vector<std::string>{"BatchSplit", "BatchSubNo", "SkipBlankPages", "BlankThreshold"}));
}

// The path defaults derive from HomeFolder, which must end in '/'. The 50 expected bytes pin
// labelSex's serialized record exactly. QRCodeImage serializes as three little-endian 32-bit
// values: 64, 72 and 2.
TEST_F(RegistoryTest, Defaults) {
    TRegistory r;
    const std::string home = HomeFolder();
    EXPECT_EQ(home.back(), '/');
    EXPECT_EQ(r.ScannerDir, home);
    EXPECT_EQ(r.DatabasePath, home);
    EXPECT_GE(r.DatabasePath.size(), 3u); // the database lookup relies on it
    EXPECT_EQ(r.PolicyHelpFile, home + "Policy.pdf");
    EXPECT_EQ(r.KaCode, "0");
    EXPECT_EQ(r.Quality, 80);
    EXPECT_EQ(r.PrintDensity, 600.0);
    EXPECT_EQ(r.PanelDensity, 76.2);
    EXPECT_EQ(r.ShowImage, 5);

    auto item = r.labelSex.ToBytes();
    const std::uint8_t expected[50] = {232,  0,    0,    0,    144,  0,    0,    0,    1,    128,
                                       0x08, 0x00, 0x00, 0xFF, 15,   0x82, 0x6c, 0x82, 0x72, 0x20,
                                       0x82, 0x6f, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4e,
                                       0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                       0,    0,    0,    0,    0,    9,    0,    0,    0,    0};
    EXPECT_EQ(std::vector<std::uint8_t>(item.begin(), item.end()),
              std::vector<std::uint8_t>(expected, expected + 50));
    auto qr = r.QRCodeImage.ToBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(qr.begin(), qr.end()),
              (std::vector<std::uint8_t>{64, 0, 0, 0, 72, 0, 0, 0, 2, 0, 0, 0}));
}

// Loading with no file resets a field changed beforehand (99 back to 80). The first save then
// writes a line for every table entry.
TEST_F(RegistoryTest, MissingFileGivesDefaultsAndFirstSaveWritesEverything) {
    TRegistory r;
    r.Quality = 99;
    r.LoadSettings();
    EXPECT_EQ(r.Quality, 80);
    r.SaveSettings();
    std::string text = SavedText();
    for (const auto& e : SettingsTable())
        EXPECT_NE(text.find(std::string("\n") + e.Name + ":"), std::string::npos) << e.Name;
}

TEST_F(RegistoryTest, LoadRulesForMissingAndMalformedValues) {
    // base moves Quality, CsvFolder and lblSex.Left off their defaults, so each outcome can tell a
    // loaded value from a default: Quality is 55 loaded or 80 default, and lblSex.Left is 999
    // loaded or 144 default.
    TRegistory base;
    base.Quality = 55;
    base.CsvFolder = "/data/csv/";
    base.lblSex.Left = 999;
    base.SaveSettings();
    const std::string saved = SavedText();

    // Reason empty: the file loads (a missing string reads as "", a missing binary keeps
    // its field). Otherwise every field is at its default and the warning names the line.
    struct Case {
        // name picks the saved line to replace, and an empty replacement deletes it. Among the
        // cases, 4294967296 = 2^32 is refused as an int. A 13-byte binary is refused, though a
        // shorter one loads in a later test. A bool line holding 55 loads as the int 55.
        std::string name, replacement, reason;
        // Marks reasons about the whole file, whose warning carries no line number.
        bool lineless = false;
    } cases[] = {
        {"PdfInsType", "", "PdfInsType がありません。", true},
        {"Koyomi", "", "Koyomi がありません。", true},
        {"PanelDensity", "", "PanelDensity がありません。", true},
        {"Quality", "Quality:int=8O\n", "Quality の値「8O」は int として読めません。"},
        {"Quality", "Quality:string=55\n", "Quality の型が int ではありません。"},
        {"PrintDensity", "PrintDensity:int=600\n", "PrintDensity の型が float ではありません。"},
        {"Quality", "Quality:int=4294967296\n",
         "Quality の値「4294967296」は int として読めません。"},
        {"QRCodeImage", "QRCodeImage:binary=40000000480000000200000000\n",
         "QRCodeImage の値「40000000480000000200000000」は binary として読めません。"},
        {"QRCodeImage", "QRCodeImage:binary=4g\n",
         "QRCodeImage の値「4g」は binary として読めません。"},
        {"Target", "Target:string=\\q\n", "Target の値「\\q」は string として読めません。"},
        {"Target", "Target:string=\\xff\\q" + std::string(40, 'x') + "\n",
         "Target の値は string として読めません。"}, // too long to quote
        {"Target", "garbage\n", "「名前:型=値」の形ではありません。"},
        {"Target", "Target=/x/\n", "「名前:型=値」の形ではありません。"},
        {"CsvFolder", "", ""},
        {"lblSex", "", ""},
        {"Koyomi", "Koyomi:int=7\n", ""},     // a number read as a boolean
        {"Quality", "Quality:bool=55\n", ""}, // int and bool are one kind of value
    };
    for (const auto& c : cases) {
        const std::string text = Edited(saved, c.name, c.replacement);
        WriteConf(text);
        TRegistory r;
        r.lblSex.Left = 1234; // a missing binary keeps what the field held
        // LoadSettings returns its warning in Shift-JIS, and an empty string means the load
        // succeeded.
        const std::string warning = SjisToUtf8(r.LoadSettings());
        SCOPED_TRACE(c.replacement);
        if (!c.reason.empty()) {
            // After a failed load every field is at its default, including lblSex.Left at 144
            // rather than the 1234 set just before.
            EXPECT_EQ(warning, Warning(c.lineless ? 0 : LineOf(saved, c.name), c.reason));
            EXPECT_EQ(r.Quality, 80);
            EXPECT_EQ(r.lblSex.Left, 144);
        } else {
            EXPECT_EQ(warning, "");
            EXPECT_EQ(r.Quality, 55);
            EXPECT_EQ(r.CsvFolder, c.name == "CsvFolder" ? "" : "/data/csv/");
            EXPECT_EQ(r.lblSex.Left, c.name == "lblSex" ? 1234 : 999);
        }
        EXPECT_EQ(SavedText(), text); // loading never writes
    }
    // Checks the value itself: Koyomi:int=7 must load as true, not merely load without a warning.
    WriteConf(Edited(saved, "Koyomi", "Koyomi:int=7\n"));
    TRegistory r;
    r.LoadSettings();
    EXPECT_TRUE(r.Koyomi);
}

// A file written before the batch and blank-page settings existed still loads whole; the
// settings it does not hold keep their defaults (off, so the program behaves as before).
TEST_F(RegistoryTest, FileFromBeforeTheAddedSettingsLoadsWithTheirDefaults) {
    // Each of the four added settings is moved off its default, so deleting its line shows whether
    // the load restored the default.
    TRegistory base;
    base.Quality = 55;
    base.BatchSplit = true;
    base.BatchSubNo = 1;
    base.SkipBlankPages = true;
    base.BlankThreshold = 9;
    base.SaveSettings();
    const std::string full = SavedText();
    std::string old = full;
    for (const char* name : {"BatchSplit", "BatchSubNo", "SkipBlankPages", "BlankThreshold"})
        old = Edited(old, name, "");
    WriteConf(old);
    TRegistory r;
    // Set before loading, so the check proves the load reset it to false.
    r.BatchSplit = true;
    EXPECT_EQ(r.LoadSettings(), "");
    EXPECT_EQ(r.Quality, 55);
    EXPECT_FALSE(r.BatchSplit);
    EXPECT_EQ(r.BatchSubNo, 0);
    EXPECT_FALSE(r.SkipBlankPages);
    // BlankThreshold's default is 2, not 0.
    EXPECT_EQ(r.BlankThreshold, 2);

    // Present, they are read like any other value: a wrong one fails the load.
    WriteConf(Edited(full, "BatchSubNo", "BatchSubNo:string=1\n"));
    TRegistory damaged;
    EXPECT_EQ(SjisToUtf8(damaged.LoadSettings()),
              Warning(LineOf(full, "BatchSubNo"), "BatchSubNo の型が int ではありません。"));
}

// A 4-byte binary replaces only the first field of the 12-byte QRCodeImage record: 05000000 gives
// 5, and 72 and 2 stay from the default.
TEST_F(RegistoryTest, ShortBinaryOverwritesOnlyItsBytes) {
    TRegistory base;
    base.SaveSettings();
    WriteConf(Edited(SavedText(), "QRCodeImage", "QRCodeImage:binary=05000000\n"));
    TRegistory r;
    r.LoadSettings();
    EXPECT_EQ(r.QRCodeImage, (TQRPositionRecord{5, 72, 2}));
}

// In every case Quality is 61 in the saved file and 1 before loading, but 80 after, so each load
// fell back to defaults.
TEST_F(RegistoryTest, FileWithoutTheSectionOrCutShortLoadsAsDefaultsWithAWarning) {
    TRegistory base;
    base.Quality = 61;
    base.SaveSettings();
    const std::string text = SavedText();
    const std::string noSection = "[Software/Orvane/Pendlar15] の節がありません。";
    const struct {
        std::string file, warning;
    } cases[] = {
        {"[Other]\nQuality:int=3\n", Warning(0, noSection)},
        {"", Warning(0, noSection)},
        {text.substr(0, 10), Warning(0, noSection)},
        {text.substr(0, text.find("\nQuality:") + 1), Warning(0, "Quality がありません。")},
        // The last line cut inside its name.
        {text.substr(0, text.size() - 9),
         Warning(LineOf(text, "BlankThreshold"), "「名前:型=値」の形ではありません。")},
    };
    for (const auto& c : cases) {
        WriteConf(c.file);
        TRegistory r;
        r.Quality = 1;
        EXPECT_EQ(SjisToUtf8(r.LoadSettings()), c.warning) << c.file.size();
        EXPECT_EQ(r.Quality, 80);
    }
}

TEST_F(RegistoryTest, FailedSaveLeavesNothingBehind) {
    // A settings path that cannot be replaced (here a folder in its place) and a profile
    // folder that cannot be created: no message, no exception, no stray temporary file.
    std::filesystem::create_directories(dir.Path() / "Pendlar15.conf" / "keep");
    TRegistory r;
    EXPECT_FALSE(r.SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Pendlar15.conf" / "keep"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);

    // A regular file stands where a folder of the profile path must be, so the profile folder
    // cannot be created. The file itself must be left untouched.
    test::WriteFile(dir.Path() / "plainfile", "x");
    SetProfileDir((dir.Path() / "plainfile" / "profile").string());
    EXPECT_FALSE(r.SaveSettings());
    EXPECT_EQ(test::ReadFile(dir.Path() / "plainfile"), "x");
}

// Runs `work` in a child process as an ordinary user and returns its exit status. Root
// writes into read-only folders and reads unreadable files, so as root the child becomes
// nobody; the files it must own are given to it with OwnForChild.
int RunUnprivileged(const std::function<int()>& work) {
    // Flushes stdio before forking, so the child cannot write out the parent's buffered output a
    // second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // setgid must come before setuid, since a process that has given up root can no longer
        // change its group. Exit status 125 marks a failed drop, distinct from the writers' 0, 1
        // and 3.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void OwnForChild(const std::filesystem::path& path, mode_t mode) {
    // As root, the path is handed to the account the child switches to, so the child is its owner
    // and mode applies as owner permissions. ASSERT_EQ in a void function returns from it on
    // failure.
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::string Stamp(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // YYYYMMDD-HHMMSS in local time, the suffix form of a kept copy. Its fixed width makes string
    // order match time order.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = test::ReadFile(e.path());
    return files;
}

// Each case clears the folder, writes the damaged text, runs one writer and inspects the folder.
// After a save the folder must hold the new file and one kept copy with the damaged bytes. The
// copy's stamp must fall between the times read before and after the writer ran.
TEST_F(RegistoryTest, ADamagedFileIsKeptBesideItBeforeAnyWriterReplacesIt) {
    TRegistory base;
    base.Quality = 55;
    base.SaveSettings();
    const std::string good = SavedText();
    const std::string conf = "Pendlar15.conf";
    const std::string tool = PENDLAR_TOOL;
    const std::string profile = dir.Path().string();

    const std::string typo = Edited(good, "Quality", "Quality:int=8O\n");
    const std::string typoWarning =
        Warning(LineOf(good, "Quality"), "Quality の値「8O」は int として読めません。");

    // Each writer loads, sets Quality to 90 and saves: 0 when it saved, 1 when it did not.
    // The store also checks the warning it was given (3 when it is not the one expected).
    enum Writer { Store, Tool };
    struct Case {
        const char* what;
        std::string damaged, warning;
        std::function<void()> prepare; // after the damaged file is written
        bool unprivileged;
        Writer writer;
        bool saves;
    };
    const Case cases[] = {
        {"a typo in a number, saved by the store", typo, typoWarning, [] {}, false, Store, true},
        {"a broken line, saved by pendlar-tool", Edited(good, "Target", "Target /home\n"), "",
         [] {}, false, Tool, true},
        {"an empty file", "", Warning(0, "[Software/Orvane/Pendlar15] の節がありません。"), [] {},
         false, Store, true},
        {"a file its owner may not read", typo, Warning(0, "読み込めません。"),
         [&] {
             // The folder stays writable but the file gets mode 0, so its owner, the child, cannot
             // read it.
             OwnForChild(dir.Path(), 0755);
             OwnForChild(dir.Path() / conf, 0);
         },
         true, Store, true},
        {"a read-only folder: nothing is written", typo, typoWarning,
         [&] { OwnForChild(dir.Path(), 0555); }, true, Store, false},
        {"a read-only folder, through pendlar-tool", typo, "",
         [&] { OwnForChild(dir.Path(), 0555); }, true, Tool, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous case may have left the folder read-only, which would stop remove from
        // clearing it.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            std::filesystem::remove(e.path());
        WriteConf(c.damaged);
        c.prepare();
        // The store writer returns 3 when LoadSettings gives any warning but the expected one. The
        // tool writer passes the tool's exit status through.
        const std::function<int()> writer = [&] {
            if (c.writer == Tool)
                return test::RunCommand(tool + " settings --profile '" + profile +
                                        "' --set Quality=90 >/dev/null 2>&1");
            TRegistory r;
            if (SjisToUtf8(r.LoadSettings()) != c.warning)
                return 3;
            r.Quality = 90;
            return r.SaveSettings() ? 0 : 1;
        };
        const std::string before = Stamp(std::time(nullptr));
        const int status = c.unprivileged ? RunUnprivileged(writer) : writer();
        const std::string after = Stamp(std::time(nullptr));
        // Full permissions are restored at once so the checks below, and the next case, can read
        // and clear the folder.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);

        std::map<std::string, std::string> files = FilesIn(dir.Path());
        // A writer that cannot save must exit 1 and leave the damaged file as the only file.
        if (!c.saves) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(files, (std::map<std::string, std::string>{{conf, c.damaged}}));
            continue;
        }
        ASSERT_EQ(status, 0);
        ASSERT_EQ(files.size(), 2u);
        // The map is sorted by name, so the settings file comes first and its kept copy, whose
        // name extends it, second.
        auto kept = std::next(files.begin());
        const std::string prefix = conf + ".damaged-";
        ASSERT_EQ(kept->first.substr(0, prefix.size()), prefix);
        const std::string stamp = kept->first.substr(prefix.size());
        EXPECT_TRUE(std::regex_match(stamp, std::regex("[0-9]{8}-[0-9]{6}"))) << stamp;
        EXPECT_TRUE(before <= stamp && stamp <= after) << stamp;
        EXPECT_EQ(kept->second, c.damaged);
        TRegistory r;
        EXPECT_EQ(r.LoadSettings(), "");
        EXPECT_EQ(r.Quality, 90);
        EXPECT_EQ(r.CsvFolder, TRegistory().CsvFolder); // the rest from the defaults

        // Saving again finds a sound file: nothing more is kept.
        ASSERT_TRUE(r.SaveSettings());
        EXPECT_EQ(FilesIn(dir.Path()).size(), 2u);
    }
}

TEST_F(RegistoryTest, AKeptCopyNeverReplacesAnEarlierOne) {
    // Pre-creates kept copies stamped from now to now + 4 seconds, occupying every name the save
    // could take. The save must add exactly one new name, an existing one plus "-2", holding the
    // damaged bytes, and leave every earlier copy's contents intact.
    WriteConf("Quality:int=8O\n");
    // Earlier copies under every name this save may choose.
    const std::time_t now = std::time(nullptr);
    std::map<std::string, std::string> earlier;
    for (int s = 0; s < 5; ++s) {
        const std::string name = "Pendlar15.conf.damaged-" + Stamp(now + s);
        earlier[name] = "earlier " + std::to_string(s);
        test::WriteFile(dir.Path() / name, earlier[name]);
    }
    ASSERT_TRUE(TRegistory().SaveSettings());
    std::map<std::string, std::string> files = FilesIn(dir.Path());
    std::vector<std::string> added;
    for (const auto& [name, bytes] : files) {
        if (name == "Pendlar15.conf")
            continue;
        if (earlier.count(name))
            EXPECT_EQ(bytes, earlier[name]) << name;
        else
            added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(files[added[0]], "Quality:int=8O\n");
    EXPECT_EQ(added[0].substr(added[0].size() - 2), "-2");
    EXPECT_TRUE(earlier.count(added[0].substr(0, added[0].size() - 2)));
}

TEST_F(RegistoryTest, ToolSavesAssignmentsAndReportsASaveThatFailed) {
    // Exit statuses: 0 for a saved change or a plain print, 1 for a save that failed, 2 for a
    // value refused before saving.
    auto tool = [&](const std::string& args, std::string& out) {
        out.clear();
        return test::RunCommand(std::string(PENDLAR_TOOL) + " settings --profile '" +
                                    dir.Path().string() + "' " + args + " 2>&1",
                                &out);
    };
    std::string out;
    ASSERT_EQ(tool("--set Quality=90 --set 'CsvFolder=/データ/'", out), 0) << out;
    TRegistory r;
    r.LoadSettings();
    EXPECT_EQ(r.Quality, 90);
    EXPECT_EQ(r.CsvFolder, SjisOf("/データ/"));
    // With no assignments the tool prints the settings, and Quality appears as "Quality=90" on a
    // line of its own.
    ASSERT_EQ(tool("", out), 0);
    EXPECT_NE(out.find("\nQuality=90\n"), std::string::npos);

    // A settings file that cannot be replaced: the tool must not claim it saved.
    std::filesystem::remove(ConfPath());
    // A directory with an entry now occupies the settings path, so the replacement fails as in
    // FailedSaveLeavesNothingBehind.
    std::filesystem::create_directories(dir.Path() / "Pendlar15.conf" / "keep");
    EXPECT_EQ(tool("--set Quality=70", out), 1);
    EXPECT_NE(out.find("could not be written"), std::string::npos) << out;
    EXPECT_EQ(tool("--set Quality=x", out), 2);
}

// Each value is checked two ways. SettingValueFault must refuse it only when the case says so. The
// same value saved into a file must then fail or pass the load to match, with the fault as the
// warning's reason.
TEST_F(RegistoryTest, PathPiecesRefuseWhatWouldLeaveTheirLevelOnEveryWayIn) {
    const std::string refusal = "に「/」「..」や制御文字は使えません。";
    const struct {
        const char* name;
        std::string value; // Shift-JIS
        bool refused;
    } cases[] = {
        {"L1Front", "a/b", true},
        {"L2Back", "..", true},
        {"L3Front", "x..y", true},
        {"L4Back", "a\tb", true},
        {"HPCode", "12\x7f", true},
        {"KaCode", "\x01", true},
        {"HPCode", "../x", true},
        {"L1Front", SjisOf("表"), false}, // its second byte is a backslash, not a separator
        {"L4Front", "A.B", false},
        {"KaCode", "", false},
        {"Target", "/charts/../x/", false}, // the base folder is a path, not a piece
        {"KeyLabel1", "a/b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + SjisToUtf8(c.value));
        const SettingEntry& entry = *FindSetting(c.name);
        const std::string fault = SjisToUtf8(SettingValueFault(entry, c.value));
        EXPECT_EQ(fault, c.refused ? c.name + refusal : "");

        // A file that holds the value, as an older version or a hand edit left it.
        TRegistory written;
        written.Quality = 66;
        // entry.Set does not run the fault check, so a refused value still reaches the saved file.
        entry.Set(written, c.value);
        ASSERT_TRUE(written.SaveSettings());
        TRegistory r;
        const std::string warning = SjisToUtf8(r.LoadSettings());
        if (c.refused) {
            EXPECT_EQ(warning, Warning(LineOf(SavedText(), c.name), fault));
            EXPECT_EQ(r.Quality, 80);
        } else {
            EXPECT_EQ(warning, "");
            EXPECT_EQ(r.Quality, 66);
            EXPECT_EQ(entry.Get(r), SettingValue(c.value));
        }
    }
}

TEST_F(RegistoryTest, CodesAreCutOnLoadAndThroughTheTool) {
    TRegistory base;
    base.SaveSettings();
    WriteConf(Edited(Edited(SavedText(), "HPCode", "HPCode:string=12345678901234567890\n"),
                     "KaCode", "KaCode:string=" + std::string("内科外科") + "\n"));
    TRegistory r;
    // Over-long codes in a file are cut on load without any warning: HPCode keeps its first 16
    // bytes.
    EXPECT_EQ(r.LoadSettings(), "");
    EXPECT_EQ(r.HPCode, "1234567890123456");
    EXPECT_EQ(r.KaCode, SjisOf("内科"));

    // The tool applies the same cuts before saving, so the file itself holds the 16-byte HPCode.
    ASSERT_EQ(test::RunCommand(std::string(PENDLAR_TOOL) + " settings --profile '" +
                               dir.Path().string() +
                               "' --set HPCode=ABCDEFGHIJKLMNOPQRST --set KaCode=12345"),
              0);
    r.LoadSettings();
    EXPECT_EQ(r.HPCode, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(r.KaCode, "1234");
    EXPECT_NE(SavedText().find("\nHPCode:string=ABCDEFGHIJKLMNOP\n"), std::string::npos);
}

TEST_F(RegistoryTest, ToolWarnsOfADamagedFileAndRefusesPathPieces) {
    TRegistory base;
    base.SaveSettings();
    const std::string damaged = Edited(SavedText(), "Quality", "Quality:int=8O\n");
    WriteConf(damaged);
    const std::string settings =
        std::string(PENDLAR_TOOL) + " settings --profile '" + dir.Path().string() + "'";
    std::string err;
    // 2>&1 >/dev/null sends only standard error into err. Printing with a damaged file still exits
    // 0, and the load warning appears with the tool's warning prefix.
    ASSERT_EQ(test::RunCommand(settings + " 2>&1 >/dev/null", &err), 0);
    EXPECT_EQ(err, "pendlar-tool: warning: " +
                       Warning(LineOf(damaged, "Quality"),
                               "Quality の値「8O」は int として読めません。") +
                       "\n");
    // A refused path piece exits 2, and its message names the entry.
    EXPECT_EQ(test::RunCommand(settings + " --set L1Front=a/b 2>&1 >/dev/null", &err), 2);
    EXPECT_NE(err.find("\npendlar-tool settings: L1Frontに「/」「..」や制御文字は使えません。\n"),
              std::string::npos)
        << err;
    // Printing and a refused assignment write nothing: the damaged file is as it was.
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::map<std::string, std::string>{{"Pendlar15.conf", damaged}}));
}

// Cuts count bytes, not characters: HPCode keeps 16 and KaCode keeps 4, and a shorter value stays
// as it is.
TEST(Registory, CodesAreCutByBytes) {
    TRegistory r;
    r.SetHPCode("12345678901234567890");
    EXPECT_EQ(r.HPCode, "1234567890123456");
    r.SetKaCode("12345");
    EXPECT_EQ(r.KaCode, "1234");
    r.SetKaCode(SjisOf("内科外科")); // a cut by bytes, even inside a character
    EXPECT_EQ(r.KaCode, SjisOf("内科"));
    r.SetKaCode("1");
    EXPECT_EQ(r.KaCode, "1");
}

TEST(Registory, CoverItemRecordRoundTrip) {
    // Round-trips a negative Left, a Top above 16 bits and a multi-byte font name through ToBytes
    // and FromBytes.
    TCoverItemRecord item;
    item.Left = -5;
    item.Top = 70000;
    item.Print = 0;
    item.Colour = 0x00123456;
    item.FontName = SjisOf("ＭＳ 明朝");
    item.Size = 12;
    item.Style = 0x0F;
    EXPECT_EQ(TCoverItemRecord::FromBytes(item.ToBytes()), item);

    auto bytes = item.ToBytes();
    bytes[14] = 200; // a damaged length byte reads at most the 30 bytes there are
    EXPECT_EQ(TCoverItemRecord::FromBytes(bytes).FontName.size(), 30u);
}

} // namespace
} // namespace pendlar
