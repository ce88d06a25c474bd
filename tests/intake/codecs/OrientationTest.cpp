// Pages that say which way up they belong: JPEG photos with an Exif orientation and TIFF
// pages with their own are loaded upright, at full size and for thumbnails, and a page
// written back stays upright; a damaged Exif segment is ignored and the picture loads as
// stored.
#include "intake/codecs/Orientation.h"
#include "intake/codecs/ImageFile.h"

#include "OrientedJpeg.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace pendlar {
namespace {

using test::CornerQuarters;
using test::kUprightQuarters;
using test::OrientationExif;
using test::Quarters;
using test::WithApp1;

constexpr int kW = 320, kH = 192; // stored landscape: sideways pages stand portrait

void ExpectUpright(const Bitmap& image, int orientation, int width, int height, bool grey) {
    const bool sideways = orientation >= 5;
    EXPECT_EQ(image.Width(), sideways ? height : width);
    EXPECT_EQ(image.Height(), sideways ? width : height);
    EXPECT_EQ(CornerQuarters(image, grey), kUprightQuarters[orientation]);
}

TEST(Orientation, JpegPagesStandUprightAtFullSizeInThumbnailsAndWhenWrittenBack) {
    for (bool grey : {false, true}) {
        const std::optional<std::string> plain =
            EncodeImage(Quarters(kW, kH, grey), ImageFormat::Jpeg);
        ASSERT_TRUE(plain);
        for (int o = 1; o <= 8; ++o)
            for (bool bigEndian : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "orientation " << o << (grey ? " grey" : "")
                                                  << (bigEndian ? " MM" : " II"));
                const std::string file = WithApp1(*plain, OrientationExif(o, bigEndian));
                std::string error;
                const std::optional<Bitmap> full = DecodeImage(file, &error);
                ASSERT_TRUE(full) << error;
                ExpectUpright(*full, o, kW, kH, grey);

                // A 40-pixel thumbnail box: decoded at a quarter, then stood up.
                const std::optional<ThumbnailSource> thumb =
                    DecodeImageForThumbnail(file, 40, 40, &error);
                ASSERT_TRUE(thumb) << error;
                ExpectUpright(thumb->Image, o, kW / 4, kH / 4, grey);
                EXPECT_EQ(thumb->FullWidth, full->Width());
                EXPECT_EQ(thumb->FullHeight, full->Height());

                // The page editor writes the upright page without any orientation, so the
                // next load does not turn it a second time.
                const std::optional<std::string> saved = EncodeImage(*full, ImageFormat::Jpeg);
                ASSERT_TRUE(saved);
                EXPECT_EQ(saved->find("Exif"), std::string::npos);
                const std::optional<Bitmap> again = DecodeImage(*saved);
                ASSERT_TRUE(again);
                ExpectUpright(*again, o, kW, kH, grey);
            }
    }
}

// Files made with ImageMagick from the quarters, saved as a PNG in the folder.
class WithImageMagick : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveProgram("convert"))
            GTEST_SKIP() << "ImageMagick convert is not installed";
        ASSERT_TRUE(SaveImageFile(Quarters(kW, kH), png.string()));
    }
    test::TempDir dir;
    const std::filesystem::path png = dir.Path() / "quarters.png";
};

TEST_F(WithImageMagick, ItStandsTheSameJpegFilesUpTheSameWay) {
    // Our own encoder's file, and a CMYK one from ImageMagick (decoded by another path).
    const std::optional<std::string> ours = EncodeImage(Quarters(kW, kH), ImageFormat::Jpeg);
    ASSERT_TRUE(ours);
    const std::filesystem::path cmykFile = dir.Path() / "cmyk.jpg";
    ASSERT_EQ(test::RunCommand("convert '" + png.string() +
                               "' -colorspace CMYK 'JPEG:" + cmykFile.string() + "'"),
              0);
    const std::string cmyk = test::ReadFile(cmykFile);
    for (const auto& [what, plain] : {std::pair{"ours", *ours}, std::pair{"cmyk", cmyk}})
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(::testing::Message() << what << " orientation " << o);
            const std::filesystem::path file = dir.Path() / "page.jpg";
            const std::filesystem::path upright = dir.Path() / "upright.png";
            test::WriteFile(file, WithApp1(plain, OrientationExif(o, o % 2 == 0)));
            ASSERT_EQ(test::RunCommand("convert '" + file.string() +
                                       "' -auto-orient 'PNG24:" + upright.string() + "'"),
                      0);
            const std::optional<Bitmap> theirs = LoadImageFile(upright.string());
            const std::optional<Bitmap> mine = LoadImageFile(file.string());
            ASSERT_TRUE(theirs && mine);
            ExpectUpright(*theirs, o, kW, kH, false);
            ExpectUpright(*mine, o, kW, kH, false);
        }
}

// libtiff's own reader undoes the mirrors of a TIFF page but not its quarter turns.
TEST_F(WithImageMagick, TiffPagesStandUprightInEveryOrientation) {
    const char* const names[] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                 "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(names[o]);
        // -orient writes the tag and leaves the stored rows as they are.
        const std::filesystem::path tif = dir.Path() / (std::string(names[o]) + ".tif");
        ASSERT_EQ(test::RunCommand("convert '" + png.string() + "' -orient " + names[o] +
                                   " -type truecolor 'TIFF:" + tif.string() + "'"),
                  0);
        std::string error;
        const std::optional<Bitmap> page = LoadImageFile(tif.string(), &error);
        ASSERT_TRUE(page) << error;
        ExpectUpright(*page, o, kW, kH, false);
    }
}

TEST(Orientation, ADamagedOrStrangeExifSegmentIsIgnored) {
    using test::ExifData;
    using test::ExifEntry;
    const ExifEntry six{0x0112, 3, 1, 6};
    const std::string good = OrientationExif(6);
    std::string noMagic = good, intoHeader = good, beyondEnd = good, farBeyond = good,
                tooManyEntries = good;
    noMagic[8] = 43;
    intoHeader[10] = 2;  // the directory would start inside the TIFF header
    beyondEnd[10] = 100; // past the segment's end
    farBeyond.replace(10, 4, 4, '\xFF');
    tooManyEntries[14] = 2; // two entries announced, one there
    struct Case {
        const char* What;
        std::string Data;
        int Expected;
    } cases[] = {
        {"little endian", good, 6},
        {"big endian", OrientationExif(8, true), 8},
        {"after other entries", ExifData({{0x010F, 2, 4, 0x6E6F6B69}, {0x0110, 2, 4, 0x3358}, six}),
         6},
        // The chain of directories is never followed, so one that loops cannot hang.
        {"next directory loops back", ExifData({six}, false, 8), 6},
        {"no Exif header", "http://ns.adobe.com/xap/1.0/" + good.substr(6), 1},
        {"cut inside the TIFF header", good.substr(0, 11), 1},
        {"cut inside the entry", good.substr(0, good.size() - 8), 1},
        {"unknown byte order", "Exif" + std::string("\0\0IM", 4) + good.substr(8), 1},
        {"not 42", noMagic, 1},
        {"directory inside the header", intoHeader, 1},
        {"directory beyond the end", beyondEnd, 1},
        {"directory offset overflows", farBeyond, 1},
        {"more entries than the segment holds", tooManyEntries, 1},
        {"value 0", OrientationExif(0), 1},
        {"value 9", OrientationExif(9), 1},
        {"value 65535", OrientationExif(65535), 1},
        {"a LONG", ExifData({{0x0112, 4, 1, 6}}), 1},
        {"two values", ExifData({{0x0112, 3, 2, 6}}), 1},
        {"no orientation", ExifData({{0x0110, 2, 4, 0x3358}}), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codec::ExifOrientation(c.Data), c.Expected) << c.What;

    // In a file: a damaged segment leaves the picture as stored; a segment of another kind
    // before the Exif one does not hide it.
    const std::optional<std::string> plain = EncodeImage(Quarters(kW, kH), ImageFormat::Jpeg);
    ASSERT_TRUE(plain);
    const std::optional<Bitmap> asStored = DecodeImage(WithApp1(*plain, beyondEnd));
    ASSERT_TRUE(asStored);
    ExpectUpright(*asStored, 1, kW, kH, false);
    const std::string xmp = "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0') + "<x/>";
    const std::optional<Bitmap> turned = DecodeImage(WithApp1(WithApp1(*plain, good), xmp));
    ASSERT_TRUE(turned);
    ExpectUpright(*turned, 6, kW, kH, false);
}

} // namespace
} // namespace pendlar
