// The chart page images a station makes while the cover-sheet check has each page decoded:
// the same page as the composer makes from the file, taken once, and only for the file as
// it was and the settings it was made with.
#include "PreparedPages.h"
#include "TempDir.h"

#include "intake/BatchSplit.h"
#include "intake/codecs/ImageFile.h"
#include "settings/Registory.h"

#include <gtest/gtest.h>

namespace pendlar::test {
namespace {

TEST(PreparedPages, TakenOnceForTheFileAsItWasAndTheSameSettings) {
    TempDir dir;
    Bitmap page(1241, 1755, PixelFormat::Bits8);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            page.Row(y)[x] = (y / 40) % 3 == 0 && x > 100 && x < 1100 ? 30 : 235;
    const std::string path = dir.Sjis("page.jpg");
    ASSERT_TRUE(SaveImageFile(page, path, {85}));
    const std::string content = ReadFile(dir.Path() / "page.jpg");

    TRegistory settings;
    settings.PdfPageWidth = 700;
    settings.PdfPageHeight = 1000;
    settings.Stretch = true;
    settings.Quality = 80;
    const PageImageSettings composer{634, 934, true, 80};
    tool::PreparedPages prepared(settings);
    const auto prepare = [&] {
        const std::optional<ThumbnailSource> decoded =
            DecodeImageForThumbnail(content, page.Width(), page.Height());
        ASSERT_TRUE(decoded);
        prepared.Prepare("page.jpg", *FileStampOf(path), *decoded, HalveImage(decoded->Image));
    };

    prepare();
    const std::optional<JpegPicture> picture = prepared.Take(path, composer);
    ASSERT_TRUE(picture);
    const std::optional<JpegPicture> fromFile = ComposePageImage(content, composer);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(picture->Width, fromFile->Width);
    EXPECT_EQ(picture->Height, fromFile->Height);
    EXPECT_FALSE(prepared.Take(path, composer)) << "taken once";

    prepare();
    EXPECT_FALSE(prepared.Take(path, {634, 934, true, 90})) << "another quality";
    prepare();
    EXPECT_FALSE(prepared.Take(path, {634, 934, false, 80})) << "cut, not fitted";
    prepare();
    WriteFile(dir.Path() / "page.jpg", content + "x");
    EXPECT_FALSE(prepared.Take(path, composer)) << "the file changed since";
    EXPECT_FALSE(prepared.Take(dir.Sjis("other.jpg"), composer));
}

} // namespace
} // namespace pendlar::test
