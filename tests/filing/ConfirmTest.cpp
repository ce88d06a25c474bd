// Confirming a patient number with its billing record, and choosing the sub number.
#include "FilingDesk.h"

#include "store/PatientConfirm.h"
#include "store/billing/IjiRecord.h"
#include "util/Sjis.h"

#include <gtest/gtest.h>

namespace pendlar::test {
namespace {

using Strings = std::vector<std::string>;

// Writes one field into a copy of the record through the field table and returns the copy. A
// failed write is recorded as a test failure, but the copy is still returned, so the case goes on.
// The name must be one that FindIjiField knows.
std::string With(std::string plain, const char* name, const IjiValue& value) {
    EXPECT_TRUE(WriteIjiField(plain, *FindIjiField(name), value)) << name;
    return plain;
}

// A sound record of patient 1234567.
std::string SoundRecord() {
    // Each With takes the record by value, so every step reassigns r. The fields that are not set
    // keep what EmptyIjiRecord gave them.
    std::string r = EmptyIjiRecord();
    r = With(r, "TargetYear", std::int32_t{2024});
    r = With(r, "CreateDate", 45415.5); // 2024-05-03 12:00
    r = With(r, "PName", SjisOf("山田 太郎"));
    r = With(r, "Psex", std::int32_t{1});
    r = With(r, "Ketsueki", std::int32_t{2});
    r = With(r, "Rzokugara", std::int32_t{1});
    r = With(r, "kioureki", SjisOf("虫垂炎\r\n骨折"));
    r = With(r, "Gbyoname2", SjisOf("高血圧症"));
    r = With(r, "NzenkaiNyuinCheck", true);
    r = With(r, "Ftsuki6_12", true);
    return r;
}

// One record scenario for confirming patient 1234567. Setup runs after charts with sub numbers 3
// and 1 are stored. Only the fields named in Fields are checked. SubNumbersListed is false where
// the confirmation stops before the stored sub numbers are listed.
struct ImportCase {
    const char* Name;
    std::function<void(FilingDesk&)> Setup;
    Strings Messages;                         // UTF-8, in order
    Strings ErrorLog;                         // UTF-8
    std::map<std::string, FieldValue> Fields; // after the confirmation
    std::string Status0;                      // UTF-8
    bool SubNumbersListed = true;
};

// Lets gtest name a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.Name;
}

// A FieldValue holds text, index and flag, and each check compares all three. These helpers fill
// the unused parts with -1 (nothing selected) and false (off), so a case only spells out what
// matters.
FieldValue Text(const char* utf8) {
    return FieldValue{SjisOf(utf8), -1, false};
}
FieldValue Index(int index, const char* utf8 = "") {
    return FieldValue{SjisOf(utf8), index, false};
}
FieldValue Flag(bool on) {
    return FieldValue{"", -1, on};
}

// 1 + 29 × 2 = 59 bytes in Shift_JIS, longer than a keyword box can hold.
const char* const kFifty9 = "A" // one half-width letter and 29 full-width characters
                            "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへ";

class ImportCases : public testing::TestWithParam<ImportCase> {};

// Every case ends with Save disabled, because confirming alone never enables it.
TEST_P(ImportCases, FillTheFieldsOrStopWithTheMessage) {
    const ImportCase& c = GetParam();
    FilingDesk desk;
    desk.Settings.UseIryoData = true;
    // The charts are stored as 3 then 1, yet the listing expected below is {"1", "3"}, so the sub
    // numbers are listed in sorted order, not in the order they were stored.
    desk.PutChart(1234567, 3);
    desk.PutChart(1234567, 1);
    c.Setup(desk);

    desk.Confirm("1234567");

    EXPECT_EQ(desk.MessagesUtf8(), c.Messages);
    EXPECT_EQ(desk.ErrorLogUtf8(), c.ErrorLog);
    // Texts are compared as UTF-8 so that a failure prints readable text instead of Shift_JIS
    // bytes.
    for (const auto& [name, expected] : c.Fields) {
        const FieldValue& actual = FieldOf(desk.Window.Fields, name);
        EXPECT_EQ(SjisToUtf8(actual.Text), SjisToUtf8(expected.Text)) << name;
        EXPECT_EQ(actual.Index, expected.Index) << name;
        EXPECT_EQ(actual.Flag, expected.Flag) << name;
    }
    EXPECT_EQ(SjisToUtf8(desk.Ui.Status[0]), c.Status0);
    if (c.SubNumbersListed) {
        EXPECT_EQ(desk.Window.SubNoItems, (Strings{"1", "3"}));
        EXPECT_EQ(desk.Window.SubNoText, "0");
        EXPECT_TRUE(desk.Window.IsEnabled(FilingControl::SubNoBtn));
    } else {
        EXPECT_TRUE(desk.Window.SubNoItems.empty());
        EXPECT_FALSE(desk.Window.IsEnabled(FilingControl::SubNoBtn));
    }
    EXPECT_FALSE(desk.Window.IsEnabled(FilingControl::SaveButton));
}

// The name generator uses each case's Name as the test name, so names must be unique and made only
// of identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Records, ImportCases,
    testing::Values(
        ImportCase{"Sound",
                   [](FilingDesk& d) { d.PutIji(1234567, SoundRecord()); },
                   {},
                   {},
                   {{"PName", Text("山田 太郎")},
                    {"Psex", Index(1)},
                    {"Ketsueki", Index(2, "B")},
                    {"Rzokugara", Index(1, "配偶者")},
                    {"kioureki", Text("虫垂炎\r\n骨折")},
                    {"Gbyoname2", Text("高血圧症")},
                    {"NzenkaiNyuinCheck", Flag(true)},
                    {"Ftsuki6_12", Flag(true)}},
                   "対象年:2024"},
        ImportCase{"SexTwoAndBloodTypeFourSelectNothing",
                   [](FilingDesk& d) {
                       // Per the expectations, a sex value of 2 and a blood-type value of 4 select
                       // no list entry (index -1), while the rest of the record still loads.
                       std::string r = With(SoundRecord(), "Psex", std::int32_t{2});
                       d.PutIji(1234567, With(r, "Ketsueki", std::int32_t{4}));
                   },
                   {},
                   {},
                   {{"Psex", Index(-1)}, {"Ketsueki", Index(-1)}, {"PName", Text("山田 太郎")}},
                   "対象年:2024"},
        ImportCase{"VersionFourteenStopsAfterTheSignature",
                   [](FilingDesk& d) {
                       // The version check stops the import before any field is filled, so PName
                       // stays empty and no target year reaches the status.
                       d.PutIji(1234567, With(SoundRecord(), "DataVersion", std::int32_t{14}));
                   },
                   {"医事データエラー：作成バージョンに誤りがあります。\n読み込みを終了します。"},
                   {"** Iji Data Version Error"},
                   {{"PName", Text("")}},
                   ""},
        ImportCase{"ShortBlobEndsWithTheReadError",
                   [](FilingDesk& d) {
                       // The first 5000 bytes of a sound record, encrypted with the desk's
                       // Protect, so only the length is wrong. Reading it ends with the stream's
                       // own message and no error-log line.
                       d.PutRawIji(1234567, d.Protect.Encrypt(SoundRecord().substr(0, 5000)));
                   },
                   {"Stream read error"},
                   {},
                   {{"PName", Text("")}},
                   ""},
        ImportCase{"NullBlobIsNoData",
                   [](FilingDesk& d) { d.PutNullIji(1234567); },
                   {"医事データエラー： 情報の形式に誤りがあります。\n読み込みを終了します。"},
                   {"** Iji Data Format Error"},
                   {{"PName", Text("")}},
                   ""},
        ImportCase{"EmptyBlobIsASizeError",
                   [](FilingDesk& d) { d.PutRawIji(1234567, ""); },
                   {},
                   {"** Iji Data Size Error"},
                   {},
                   ""},
        ImportCase{"BadOutpatientRowKeepsTheGroupsBefore",
                   [](FilingDesk& d) {
                       // Overwrites one byte at the offset of Gbyoname3. The fields read before
                       // that group (name, memo, Gbyoname2) stay filled, but NzenkaiNyuinCheck is
                       // still false and the status still shows the year.
                       std::string r = SoundRecord();
                       r[FindIjiField("Gbyoname3")->Offset] = static_cast<char>(61);
                       d.PutIji(1234567, r);
                   },
                   {"医事データエラー：外来診療記録情報の形式に誤りがあります。\n読み込みを終了しま"
                    "す。"},
                   {"** Iji Data Format5 Error"},
                   {{"PName", Text("山田 太郎")},
                    {"kioureki", Text("虫垂炎\r\n骨折")},
                    {"Gbyoname2", Text("高血圧症")},
                    {"NzenkaiNyuinCheck", Flag(false)}},
                   "対象年:2024"},
        ImportCase{"MissingRecordGoesOnWhenTheClerkSaysYes",
                   [](FilingDesk&) {},
                   {"医事データが見つかりません。\n続けますか?"},
                   {},
                   {{"PName", Text("")}},
                   ""},
        ImportCase{"MissingRecordStopsWhenTheClerkSaysNo",
                   [](FilingDesk& d) { d.Ui.MessageAnswers = {MsgResult::No}; },
                   {"医事データが見つかりません。\n続けますか?"},
                   {},
                   {},
                   "",
                   false},
        ImportCase{"UseIryoDataOffOnlyClearsAndLists",
                   [](FilingDesk& d) {
                       // The record is present but is not read. The name left over from the
                       // previous patient is cleared all the same.
                       d.Settings.UseIryoData = false;
                       d.PutIji(1234567, SoundRecord());
                       d.Window.Fields["PName"].Text = SjisOf("前の患者");
                   },
                   {},
                   {},
                   {{"PName", Text("")}},
                   ""},
        ImportCase{"KeywordOfFiftyNineBytesIsCutAndLosesItsHalfCharacter",
                   [](FilingDesk& d) {
                       // By the expectations, item 13 takes Gbyoname1, item 5 takes the memo
                       // kioureki and item 1 takes the patient name.
                       d.Settings.KeyWordUse = true;
                       d.Settings.IjiItem = {13, 5, 1, 0, 0, 0, 0, 41};
                       d.PutIji(1234567, With(SoundRecord(), "Gbyoname1", SjisOf(kFifty9)));
                   },
                   {},
                   {},
                   {// 48 bytes end with the first byte of ね; the trim drops it: 47 bytes.
                    {"KeyBox1", Text("Aあいうえおかきくけこさしすせそたちつてとなにぬ")},
                    // A memo gives its first line; 炎 (0x89 0x8A) ends in a byte that is
                    // also a lead-byte value, and stays whole.
                    {"KeyBox2", Text("虫垂炎")},
                    {"KeyBox3", Text("山田 太郎")},
                    {"KeyBox8", Text("")}}, // 41 is outside the list
                   "対象年:2024"}),
    [](const testing::TestParamInfo<ImportCase>& info) { return info.param.Name; });

// Calls QuoteKeywords directly, without a desk or a confirmation, so the 47 bytes come from the
// quoting alone.
TEST(Confirmation, TheQuotedKeywordHoldsFortySevenBytes) {
    FieldView view;
    view["Gbyoname1"].Text = SjisOf(kFifty9);
    TRegistory settings;
    settings.KeyWordUse = true;
    settings.IjiItem = {13, 0, 0, 0, 0, 0, 0, 0};
    QuoteKeywords(settings, view);
    EXPECT_EQ(FieldOf(view, "KeyBox1").Text.size(), 47u);
}

// Accepted numbers run from 0 to 99999999. Nine digits or a minus sign is out of range, and a
// non-digit is an error.
TEST(Confirmation, TheNumberAsTyped) {
    struct Case {
        const char* Typed;
        const char* Message; // "" when the number is confirmed
    } cases[] = {
        {"", "患者番号がありません。"},
        {"12a", "患者番号に誤りがあります。"},
        {"-1", "患者番号の範囲を越えています。"},
        {"100000000", "患者番号の範囲を越えています。"},
        {"0", ""},
        {"99999999", ""},
    };
    // Each case uses a fresh desk, so messages and status come from that one Confirm only.
    for (const Case& c : cases) {
        FilingDesk desk;
        desk.State.LastConfirmedPatient = 7; // 0 would be the same number as at the start
        desk.Confirm(c.Typed);
        EXPECT_EQ(desk.MessagesUtf8(), c.Message[0] ? Strings{c.Message} : Strings{}) << c.Typed;
        // Status[1] carries the same message, and it is empty when the number is confirmed.
        EXPECT_EQ(SjisToUtf8(desk.Ui.Status[1]), c.Message) << c.Typed;
        EXPECT_EQ(desk.Window.IsEnabled(FilingControl::SubNoBtn), !c.Message[0]) << c.Typed;
        if (c.Message[0]) {
            // A rejected number is reported in a box whose only button is Yes.
            EXPECT_EQ(desk.Ui.Messages[0].Buttons, MsgButtons::Yes);
        }
    }
}

// The second Confirm of the same number neither clears the window (ClearRecordCount is unchanged)
// nor overwrites what the clerk typed.
TEST(Confirmation, TheSameNumberTwiceKeepsWhatWasTyped) {
    FilingDesk desk;
    desk.Confirm("42");
    desk.Window.Fields["PName"].Text = SjisOf("入力中");
    const int resets = desk.Window.ClearRecordCount;
    desk.Confirm("42");
    EXPECT_EQ(desk.MessagesUtf8(), Strings{"患者番号が前と同じです。"});
    EXPECT_EQ(SjisToUtf8(FieldOf(desk.Window.Fields, "PName").Text), "入力中");
    EXPECT_EQ(desk.Window.ClearRecordCount, resets);
}

// Only sub 2 is stored. "007" is read as 7 and is not stored, so it makes a new chart, while "2"
// is stored and adds to it. 1000 is beyond the range, so the highest sub number is at most 999.
// HeaderOut picks the second status text: 1 shows 外来, 2 shows 入院, and 0 shows full-width spaces.
TEST(SubNumberChoice, SetsTheFilingModeAndTheMessageFields) {
    struct Case {
        const char* Typed;
        int HeaderOut;
        const char* Message; // "" when a mode was chosen
        ChartFilingMode Mode;
        const char* Mess1;
        const char* Mess2;
        MessageColour Colour;
        const char* Caption;
        bool ChartButtons;
    } cases[] = {
        {"", 0, "連番がありません。", ChartFilingMode::None, "", "", MessageColour::White, "保存",
         false},
        {"1a", 0, "連番に誤りがあります。", ChartFilingMode::None, "", "", MessageColour::White,
         "保存", false},
        {"1000", 0, "連番の範囲を越えています。", ChartFilingMode::None, "", "",
         MessageColour::White, "保存", false},
        {"007", 1, "", ChartFilingMode::New, "新規に作成します。", "外来", MessageColour::White,
         "保存", false},
        {"2", 0, "", ChartFilingMode::Add, "カルテに追加します。", "　　", MessageColour::Green,
         "追加", true},
        {"2", 2, "", ChartFilingMode::Add, "カルテに追加します。", "入院", MessageColour::Green,
         "追加", true},
    };
    for (const Case& c : cases) {
        FilingDesk desk;
        desk.Settings.HeaderOut = c.HeaderOut;
        desk.Settings.KaCode = "12";
        desk.PutChart(555, 2);
        // Two scanned pages, so Save can be enabled once a mode is chosen (compare the one-page
        // case below).
        desk.ScanPages(2);
        desk.Confirm("555");
        desk.Select(c.Typed);
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(desk.MessagesUtf8(), c.Message[0] ? Strings{c.Message} : Strings{});
        EXPECT_EQ(desk.State.Mode, c.Mode);
        EXPECT_EQ(SjisToUtf8(desk.Window.StatusMess[0]), c.Mess1);
        EXPECT_EQ(SjisToUtf8(desk.Window.StatusMess[1]), c.Mess2);
        // The third status text shows the department code from KaCode only once a mode was chosen.
        EXPECT_EQ(SjisToUtf8(desk.Window.StatusMess[2]), c.Message[0] ? "" : "科別区分 12");
        EXPECT_EQ(desk.Window.Colour, c.Colour);
        EXPECT_EQ(SjisToUtf8(desk.Window.SaveCaption), c.Caption);
        EXPECT_EQ(desk.Window.IsEnabled(FilingControl::PrintBtn), c.ChartButtons);
        EXPECT_EQ(desk.Window.IsEnabled(FilingControl::SaveButton), !c.Message[0]);
    }
}

// Nothing is stored for 555, so sub 0 makes a new chart. With only one page scanned, Save stays
// off and the clerk is asked to scan again, while the log button is on.
TEST(SubNumberChoice, SaveWaitsForTheSecondPageWithoutAHeader) {
    FilingDesk desk;
    desk.ScanPages(1);
    desk.Confirm("555");
    desk.Select("0");
    EXPECT_EQ(desk.State.Mode, ChartFilingMode::New);
    EXPECT_EQ(desk.MessagesUtf8(),
              Strings{"２枚目以上の印刷データがありません\nスキャンして下さい。"});
    EXPECT_FALSE(desk.Window.IsEnabled(FilingControl::SaveButton));
    EXPECT_TRUE(desk.Window.IsEnabled(FilingControl::LogBtn));
}

// With BatchSplit on, 確認 offers the sub number of the batch policy in VolNoEdit, as the
// station files the chart; 選択 then takes it or what the clerk typed instead.
TEST(SubNumberChoice, AChartOfAStackIsOfferedThePolicysSubNumber) {
    // Outside batch mode 0 is offered, and that adds to the stored chart 0. In batch mode, policy
    // 1 offers the highest stored number ({0, 4, 2} → 4, Add), and any other policy offers one
    // more than the highest ({3} → 4, {999} → 1000). An empty store offers 0 under either policy.
    struct Case {
        bool Batch;
        int Policy; // BatchSubNo
        std::vector<long> Stored;
        const char* Offered;
        ChartFilingMode Mode; // after 選択 of the offered number
    } cases[] = {
        {false, 1, {0, 4}, "0", ChartFilingMode::Add},
        {true, 0, {}, "0", ChartFilingMode::New},
        {true, 1, {}, "0", ChartFilingMode::New},
        {true, 0, {0, 4, 2}, "5", ChartFilingMode::New},
        {true, 1, {0, 4, 2}, "4", ChartFilingMode::Add},
        {true, 7, {3}, "4", ChartFilingMode::New}, // any value but 1 files a new chart
        {true, 0, {999}, "1000", ChartFilingMode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Offered) + (c.Batch ? " batch" : ""));
        FilingDesk desk;
        desk.Settings.BatchSplit = c.Batch;
        desk.Settings.BatchSubNo = c.Policy;
        for (long sub : c.Stored)
            desk.PutChart(555, sub);
        desk.ScanPages(2);
        desk.Confirm("555");
        EXPECT_EQ(desk.Window.SubNoText, c.Offered);
        // Selects exactly the offered text, so an offer beyond the range gets the clerk's range
        // message.
        desk.Select(desk.Window.SubNoText);
        EXPECT_EQ(desk.State.Mode, c.Mode);
        EXPECT_EQ(desk.MessagesUtf8(), c.Mode == ChartFilingMode::None
                                           ? Strings{"連番の範囲を越えています。"}
                                           : Strings{});
    }
}

} // namespace
} // namespace pendlar::test
