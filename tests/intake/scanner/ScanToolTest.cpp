// pendlar-tool scan against SANE's test backend: the feeder into the profile's scanner
// folder, one line per page, and the failures with the device's own words.
#include "intake/codecs/ImageFile.h"
#include "util/Sjis.h"

#include "SaneTestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pendlar {
namespace {

class ScanTool : public test::SaneTest {
protected:
    void SetUp() override {
        test::SaneTest::SetUp();
        std::filesystem::create_directories(dir.Path() / "scan");
        ASSERT_EQ(Tool("settings --set 'ScannerDir=" + (dir.Path() / "scan").string() + "/'"), 0);
    }
    // The test backend leaves a block behind at every page and is unloaded at sane_exit,
    // so the tool's leak check could not tell it from a leak of ours; the layer's own
    // tests check for leaks with the backend held loaded.
    std::string Command(const std::string& args) const {
        return "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + std::string(PENDLAR_TOOL) + " " +
               args + " --profile '" + dir.Path().string() + "' 2>&1";
    }
    int Tool(const std::string& args, std::string* out = nullptr) {
        return test::RunCommand(Command(args), out);
    }
    std::vector<std::string> Scans() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "scan"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ScanTool, TheWholeFeederInFeedOrder) {
    std::string out;
    ASSERT_EQ(
        Tool("scan --source 'Automatic Document Feeder' --mode lineart --resolution 100", &out), 0)
        << out;
    const std::vector<std::string> names = Scans();
    ASSERT_EQ(names.size(), 10u) << out;
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expected += "page " + std::to_string(i + 1) + ": " +
                    (dir.Path() / "scan" / names[i]).string() + "\n";
        EXPECT_EQ(names[i].substr(names[i].size() - 8),
                  (i < 9 ? "000" : "00") + std::to_string(i + 1) + ".tif");
        std::optional<Bitmap> page = LoadImageFile(dir.Sjis("scan/" + names[i]));
        ASSERT_TRUE(page) << names[i];
        EXPECT_EQ(page->Format(), PixelFormat::Bits1);
        EXPECT_EQ(page->Width(), 118); // 30 mm at 100 dpi
    }
    EXPECT_EQ(out, expected);
}

TEST_F(ScanTool, FailuresKeepWhatWasScannedAndSayWhy) {
    struct Case {
        std::string Args;
        const char* Config;
        int Exit;
        const char* Says;
    } cases[] = {
        {"scan", "read-status-code \"SANE_STATUS_JAMMED\"\n", 1,
         "pendlar-tool: Document feeder jammed\n"},
        {"scan --source Flatbed", "", 1,
         "pendlar-tool: source \"Flatbed\" is not a sheet feeder\n"},
        {"scan --duplex", "", 1, "pendlar-tool: the device offers no duplex scanning\n"},
        {"scan --mode Sepia", "", 2, "--mode is Gray, Color or Lineart"},
        {"scan --resolution 0", "", 2, "--resolution takes dots per inch"},
        {"scan --pages 3", "", 2, "unknown option --pages"},
    };
    for (const Case& c : cases) {
        Configure(c.Config);
        std::string out;
        EXPECT_EQ(Tool(c.Args, &out), c.Exit) << c.Args << ": " << out;
        EXPECT_NE(out.find(c.Says), std::string::npos) << c.Args << ": " << out;
        EXPECT_TRUE(Scans().empty()) << c.Args;
    }

    // Ctrl-C (SIGINT) while a page is coming in (pages large enough, and data slow enough, that
    // each takes most of a second): the pages before it stay, that one does not.
    Configure("resolution 100\nbr_x 80\nbr_y 200\nread-delay true\nread-delay-duration 200000\n");
    std::string out;
    const std::string log = (dir.Path() / "out.txt").string();
    EXPECT_EQ(test::RunCommand(Command("scan") + " > '" + log +
                                   "' & pid=$!; for i in $(seq 400); "
                                   "do grep -q 'page 2' '" +
                                   log +
                                   "' && break; sleep 0.05; done; "
                                   "kill -INT $pid; wait $pid; status=$?; cat '" +
                                   log + "'; exit $status",
                               &out),
              1)
        << out;
    EXPECT_NE(out.find("pendlar-tool: scanning stopped (pages kept: 2)\n"), std::string::npos)
        << out;
    EXPECT_EQ(Scans().size(), 2u) << out;
}

} // namespace
} // namespace pendlar
