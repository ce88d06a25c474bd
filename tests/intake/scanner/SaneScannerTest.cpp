// Scanning through SANE's own test backend: the chooser lists its devices and one
// acquisition becomes a readable page file in the scanner folder.
#include "intake/scanner/SaneScanner.h"
#include "intake/PageIntake.h"
#include "intake/codecs/ImageFile.h"
#include "intake/dicom/DicomImage.h"
#include "logs/Logs.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/ScriptedUserInterface.h"

#include "SaneTestBackend.h"

#include <gtest/gtest.h>

namespace pendlar {
namespace {

// The host takes the first offered device whose name begins with "test" (rfind at position 0
// checks a prefix) and keeps the whole list for checking; with none it declines. The save choice
// is whatever the test put in Save beforehand.
struct ScanHost : IntakeHost {
    std::vector<ScannerDevice> Offered;
    bool ReadEnabled = false;
    std::optional<ImageSaveChoice> Save;
    std::optional<int> ChooseScanner(const std::vector<ScannerDevice>& d) override {
        Offered = d;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i].Name.rfind("test", 0) == 0)
                return static_cast<int>(i);
        return std::nullopt;
    }
    void SetTwainReadEnabled(bool e) override { ReadEnabled = e; }
    std::optional<ImageSaveChoice> ChooseImageSaveFile(const FileDialogSpec&) override {
        return Save;
    }
};

using Sane = test::SaneTest;

TEST_F(Sane, ChooserListsTheTestDeviceAndAcquisitionWritesAReadablePage) {
    TRegistory reg;
    TLogs logs;
    ScriptedUserInterface ui;
    TDicomImage dicom(ui);
    TQRDecode qr;
    ScanHost host;
    SaneScanner sane;
    PageIntake intake(reg, logs, ui, dicom, qr, host);
    intake.SetScanner(&sane);
    std::filesystem::create_directories(dir.Path() / "scan");
    reg.ScannerDir = dir.Sjis("scan");

    // Choosing a source goes through ChooseScanner and, once a device is taken, turns reading on
    // through the host.
    intake.TwainSourceMenuClick();
    ASSERT_FALSE(host.Offered.empty());
    EXPECT_EQ(host.Offered[0].Vendor, "Noname");
    ASSERT_TRUE(host.ReadEnabled);

    struct Case {
        std::string Name;
        int Filter;
        const char* File;
    } cases[] = {{dir.Sjis("scan/page1.xyz"), 1, "page1.jpg"},
                 {dir.Sjis("scan/page2"), 4, "page2.png"}};
    for (const auto& c : cases) {
        host.Save = ImageSaveChoice{c.Name, c.Filter};
        intake.TwainReadMenuClick();
        auto page = LoadImageFile(dir.Sjis("scan/" + std::string(c.File)));
        ASSERT_TRUE(page) << c.File;
        EXPECT_GT(page->Width(), 10);
        EXPECT_GT(page->Height(), 10);
    }
    // No error may be logged, and acquisition must have let the user interface process events.
    EXPECT_TRUE(logs.Error.Lines().empty());
    EXPECT_GT(ui.EventsProcessed, 0);
}

TEST_F(Sane, RowsAreReadByBytesPerLine) {
    SaneScanner sane;
    const auto devices = sane.ListDevices();
    ASSERT_FALSE(devices.empty());
    std::string error;
    Bitmap grey;
    // With the default configuration the device gives 8-bit grey, solid black; every fifth pixel
    // each way is sampled.
    ASSERT_EQ(sane.Acquire(devices[0].Name, grey, {}, &error), AcquireResult::Acquired) << error;
    EXPECT_EQ(grey.Format(), PixelFormat::Bits8);
    EXPECT_EQ(grey.Width(), 59); // 30 mm at 50 dpi
    for (int y = 0; y < grey.Height(); y += 5)
        for (int x = 0; x < grey.Width(); x += 5)
            ASSERT_EQ(grey.Pixel(x, y).R, 0) << "solid black";

    // The colour pattern with and without wasted bytes at the end of each row: the same
    // picture either way, so rows are taken at bytes_per_line and not at the pixel width.
    struct Case {
        const char* Extra;
    } cases[] = {{"mode Color\ntest-picture \"Color pattern\"\n"},
                 {"mode Color\ntest-picture \"Color pattern\"\nthree-pass true\n"},
                 {"mode Color\ntest-picture \"Color pattern\"\nppl-loss 7\n"}};
    // The first colour scan is the reference; three-pass delivery and ppl-loss, which may shorten
    // rows, must reproduce it pixel for pixel over the width they keep.
    Bitmap reference;
    for (const auto& c : cases) {
        Configure(c.Extra);
        Bitmap image;
        ASSERT_EQ(sane.Acquire(devices[0].Name, image, {}, &error), AcquireResult::Acquired)
            << error;
        ASSERT_EQ(image.Format(), PixelFormat::Rgb24);
        if (reference.Empty()) {
            reference = image;
            continue;
        }
        ASSERT_LE(image.Width(), reference.Width()) << c.Extra;
        ASSERT_EQ(image.Height(), reference.Height()) << c.Extra;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                ASSERT_EQ(image.Pixel(x, y), reference.Pixel(x, y)) << c.Extra << x << "," << y;
    }
    // An unknown device name fails instead of acquiring.
    EXPECT_EQ(sane.Acquire("nosuchdevice", grey, {}, &error), AcquireResult::Failed);
}

} // namespace
} // namespace pendlar
