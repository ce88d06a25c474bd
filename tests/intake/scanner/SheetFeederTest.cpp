// A stack through the sheet feeder of SANE's test backend into the scanner folder: the
// pages in feed order under names that sort in that order, every way a run can end, and
// the choices a device does not offer.
#include "intake/codecs/ImageFile.h"
#include "intake/scanner/SaneScanner.h"
#include "util/FileSystem.h"
#include "util/Sjis.h"

#include "SaneTestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace pendlar {
namespace {

class Feeder : public test::SaneTest {
protected:
    struct Run {
        FeederScanResult Result;
        std::vector<std::pair<int, std::string>> Reported; // PageWritten, as called
        std::string Log;
    };

    Run Scan(const std::string& folder, FeederScanOptions options = {},
             std::function<bool(int pagesWritten)> stop = {}) {
        Run run;
        SaneScanner sane;
        sane.SetDebugLog([&](const std::string& line) { run.Log += line + "\n"; });
        FeederScanEvents events;
        events.PageWritten = [&](int page, const std::string& path) {
            run.Reported.emplace_back(page, path);
        };
        if (stop)
            events.StopRequested = [&] { return stop(static_cast<int>(run.Reported.size())); };
        std::filesystem::create_directories(FsPath(folder));
        run.Result = sane.ScanFeeder(folder, options, events);
        return run;
    }

    // The folder's names, sorted, hidden ones included.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(FsPath(folder)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Identify(const std::string& format, const std::string& path) {
        std::string out;
        test::RunCommand("identify -format '" + format + "' '" + path + "'", &out);
        return out;
    }
};

// Every file of a run is reported once, in feed order, and a listing by name gives the
// same order.
void ExpectFeedOrder(const FeederScanResult& result,
                     const std::vector<std::pair<int, std::string>>& reported) {
    ASSERT_EQ(reported.size(), result.Files.size());
    for (std::size_t i = 0; i < reported.size(); ++i) {
        EXPECT_EQ(reported[i].first, static_cast<int>(i + 1));
        EXPECT_EQ(reported[i].second, result.Files[i]);
    }
    EXPECT_TRUE(std::is_sorted(result.Files.begin(), result.Files.end()));
}

TEST_F(Feeder, SevenSheetsInFeedOrderInEachMode) {
    Configure("test-picture \"Grid\"\n");
    // The grid as the device sends it in grey, to compare the line-art pages with.
    SaneScanner sane;
    Bitmap grid;
    std::string error;
    ASSERT_EQ(sane.Acquire("test:0", grid, {}, &error), AcquireResult::Acquired) << error;

    struct Case {
        ScanMode Mode;
        int Resolution;
        const char* Extension;
        PixelFormat Format;
        const char* Oracle; // identify's words for the file
        int Width;
    } cases[] = {
        {ScanMode::Gray, 0, ".jpg", PixelFormat::Bits8, "JPEG Gray", 59},
        {ScanMode::Color, 100, ".jpg", PixelFormat::Rgb24, "JPEG sRGB", 118}, // 30 mm at 100 dpi
        {ScanMode::Lineart, 0, ".tif", PixelFormat::Bits1, "TIFF Group4", 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Oracle);
        test::LoadFeeder({.Sheets = 7});
        const std::string folder = dir.Sjis(std::to_string(static_cast<int>(c.Mode)));
        FeederScanOptions options; // no source named: the device's feeder is taken
        options.Mode = c.Mode;
        options.Resolution = c.Resolution;
        const Run run = Scan(folder, options);
        EXPECT_EQ(run.Result.End, FeederScanEnd::FeederEmpty) << run.Result.Message;
        ASSERT_EQ(run.Result.Files.size(), 7u);
        ExpectFeedOrder(run.Result, run.Reported);
        const std::regex name(std::string("scan-[0-9]{8}-[0-9]{6}-000[1-7]\\") + c.Extension);
        const std::vector<std::string> names = Names(folder);
        ASSERT_EQ(names.size(), 7u) << "nothing else, no temporary file left";
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(std::regex_match(names[i], name)) << names[i];
            EXPECT_EQ(names[i].substr(names[i].size() - 8, 4), "000" + std::to_string(i + 1));
            std::optional<Bitmap> page = LoadImageFile(run.Result.Files[i], &error);
            ASSERT_TRUE(page) << error;
            EXPECT_EQ(page->Format(), c.Format);
            EXPECT_EQ(page->Width(), c.Width);
        }
        if (test::HaveProgram("identify")) {
            EXPECT_EQ(Identify(c.Mode == ScanMode::Lineart ? "%m %C" : "%m %[colorspace]",
                               SjisPathToFileName(run.Result.Files.back())),
                      c.Oracle);
        }
        if (c.Mode == ScanMode::Lineart) {
            // Bit for bit the grey picture: black stays black across SANE's and TIFF's
            // opposite meanings of a set bit.
            std::optional<Bitmap> page = LoadImageFile(run.Result.Files.back());
            ASSERT_TRUE(page && page->Height() == grid.Height());
            for (int y = 0; y < grid.Height(); ++y)
                for (int x = 0; x < grid.Width(); ++x)
                    ASSERT_EQ(page->Pixel(x, y), grid.Pixel(x, y)) << x << "," << y;
        }
    }
}

// However a run ends, the pages written before stay whole and visible, the page in hand
// is dropped, and the caller learns why in the device's own words.
TEST_F(Feeder, EveryEndKeepsWhatWasScanned) {
    struct Case {
        const char* Name;
        test::FeederScript Script;
        const char* Config; // the test device's settings, for its own failures
        int StopAfterPolls; // stop at this poll once two pages are written; 0: never
        FeederScanEnd End;
        std::size_t Files;
        const char* Message;
    } cases[] = {
        {"empty from the start",
         {.Sheets = 0},
         "",
         0,
         FeederScanEnd::NoSheets,
         0,
         "Document feeder out of documents"},
        {"jam in the middle of sheet 4",
         {.Sheets = 7, .FaultAtSheet = 4, .Fault = SANE_STATUS_JAMMED},
         "",
         0,
         FeederScanEnd::Failed,
         3,
         "Document feeder jammed"},
        {"cover opened before sheet 3",
         {.Sheets = 7, .FaultAtSheet = 3, .Fault = SANE_STATUS_COVER_OPEN, .FaultAtStart = true},
         "",
         0,
         FeederScanEnd::Failed,
         2,
         "Scanner cover is open"},
        {"the device's own read error",
         {},
         "read-status-code \"SANE_STATUS_IO_ERROR\"\n",
         0,
         FeederScanEnd::Failed,
         0,
         "Error during device I/O"},
        {"cancelled at the device",
         {},
         "read-status-code \"SANE_STATUS_CANCELLED\"\n",
         0,
         FeederScanEnd::Cancelled,
         0,
         ""},
        {"stopped between sheets", {.Sheets = 7}, "", 1, FeederScanEnd::Cancelled, 2, ""},
        // Small blocks, so that the stop comes while sheet 3 is being read.
        {"stopped during a sheet",
         {.Sheets = 7},
         "read-limit true\nread-limit-size 100\n",
         5,
         FeederScanEnd::Cancelled,
         2,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Configure(c.Config);
        test::LoadFeeder(c.Script);
        const std::string folder = dir.Sjis(c.Name);
        int polls = 0;
        const Run run = Scan(folder, {}, [&](int written) {
            return c.StopAfterPolls && written == 2 && ++polls == c.StopAfterPolls;
        });
        EXPECT_EQ(run.Result.End, c.End) << run.Result.Message;
        EXPECT_EQ(run.Result.Message, c.Message);
        ASSERT_EQ(run.Result.Files.size(), c.Files);
        ExpectFeedOrder(run.Result, run.Reported);
        EXPECT_EQ(Names(folder).size(), c.Files) << "no temporary file left";
        for (const auto& file : run.Result.Files)
            EXPECT_TRUE(LoadImageFile(file)) << file;
        if (c.StopAfterPolls > 1) {
            // The device was told while the sheet was still coming.
            const std::size_t stop = run.Log.find("then stop requested\nsane_cancel");
            EXPECT_NE(stop, std::string::npos) << run.Log;
        }
    }
}

TEST_F(Feeder, NamesContinueAfterTheTakenOnesAndNeverReplaceAFile) {
    // The time in the names is pinned, so that two runs fall into the same second.
    setenv("SOURCE_DATE_EPOCH", "1714700000", 1); // 2024-05-03 01:33:20 UTC
    const std::string stamp = "scan-20240503-013320-";
    const std::string folder = dir.Sjis("scan");
    test::WriteFile(dir.Path() / "scan" / (stamp + "0002.tif"), "someone else's");
    test::WriteFile(dir.Path() / "scan" / ("." + stamp + "0009.jpg.77.part"), "half");

    // The backend's own feeder of ten: past 0009 the names must still sort.
    const Run first = Scan(folder);
    ASSERT_EQ(first.Result.End, FeederScanEnd::FeederEmpty) << first.Result.Message;
    ASSERT_EQ(first.Result.Files.size(), 10u);
    EXPECT_EQ(SjisPathToFileName(first.Result.Files.front()),
              (dir.Path() / "scan" / (stamp + "0003.jpg")).string());
    EXPECT_EQ(SjisPathToFileName(first.Result.Files.back()),
              (dir.Path() / "scan" / (stamp + "0012.jpg")).string());
    ExpectFeedOrder(first.Result, first.Reported);

    // A second run in the same second goes on after the first; a name taken by another
    // program while a page is being written moves that page on.
    test::LoadFeeder({.Sheets = 2});
    SaneScanner sane;
    FeederScanEvents events;
    std::vector<std::string> second;
    events.PageWritten = [&](int, const std::string& path) {
        second.push_back(SjisPathToFileName(path));
        test::WriteFile(dir.Path() / "scan" / (stamp + "0014.jpg"), "taken meanwhile");
    };
    const FeederScanResult result = sane.ScanFeeder(folder, {}, events);
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(result.End, FeederScanEnd::FeederEmpty) << result.Message;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], (dir.Path() / "scan" / (stamp + "0013.jpg")).string());
    EXPECT_EQ(second[1], (dir.Path() / "scan" / (stamp + "0015.jpg")).string());

    EXPECT_EQ(test::ReadFile(dir.Path() / "scan" / (stamp + "0002.tif")), "someone else's");
    EXPECT_EQ(test::ReadFile(dir.Path() / "scan" / (stamp + "0014.jpg")), "taken meanwhile");
    EXPECT_EQ(Names(folder).size(), 1u + 1u + 10u + 2u + 1u);
}

// A choice the device does not offer stops the run before any paper moves, and says what
// the device offers instead.
TEST_F(Feeder, ChoicesTheDeviceDoesNotOffer) {
    struct Case {
        FeederScanOptions Options;
        const char* Message;
    } cases[] = {
        {{.Source = "Tray 9"},
         "the device offers no source \"Tray 9\" (it offers: Flatbed, Automatic Document "
         "Feeder)"},
        {{.Source = "Flatbed"}, "source \"Flatbed\" is not a sheet feeder"},
        {{.Duplex = true}, "the device offers no duplex scanning"},
        {{.Device = "test:9"}, "scanner \"test:9\": Invalid argument"},
        {{.Resolution = 5000}, "the device offers no resolution of 5000 dpi"},
    };
    for (const Case& c : cases) {
        const Run run = Scan(dir.Sjis("scan"), c.Options);
        EXPECT_EQ(run.Result.End, FeederScanEnd::Failed) << c.Message;
        EXPECT_EQ(run.Result.Message, c.Message);
        EXPECT_EQ(run.Log.find("sane_start"), std::string::npos) << run.Log;
    }
    const Run run = Scan(dir.Sjis("scan"), {.Source = "automatic document feeder"});
    EXPECT_EQ(run.Result.Files.size(), 10u) << "the device's own spelling, in any case";

    SaneScanner sane;
    const FeederScanResult none = sane.ScanFeeder(dir.Sjis("nowhere"), {}, {});
    EXPECT_EQ(none.End, FeederScanEnd::Failed);
    EXPECT_EQ(none.Message, "the scanner folder does not exist: " + dir.Sjis("nowhere"));
}

} // namespace
} // namespace pendlar
