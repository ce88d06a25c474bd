/*
 * Tests text and path helpers that work on Shift_JIS byte strings: trimming blanks, including the
 * full-width space; reading numbers that mix full-width and ASCII digits; turning backslashes into
 * slashes without splitting two-byte characters; cutting paths into folder and name; and building
 * a four-level chart folder from a number. The last two tests check TDirFile creating such a
 * folder and EmptyFolder removing plain files only. Most tests run a table of cases through the
 * helper and name the failing input in the message. SkipBlanks and ReadNumber count positions from
 * 1, so a result of length + 1 means the end of the text.
 */
#include "util/TextHelpers.h"
#include "util/DirFile.h"
#include "util/Sjis.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pendlar {
namespace {

TEST(TextHelpers, TrimAndSkipBlanks) {
    const std::string zen = "\x81\x40"; // full-width space
    struct Case {
        std::string in, out;
    } trims[] = {
        {" " + zen + "abc", "abc"}, {"abc ", "abc "}, {"   ", ""}, {zen + zen, ""}, {"", ""},
        {"\x81", "\x81"},
    };
    // Only leading blanks go ("abc " keeps its space), and a lone lead byte 0x81 with no second
    // byte is kept, not read as half a full-width space.
    for (const auto& c : trims)
        EXPECT_EQ(TrimLeadingBlanks(c.in), c.out) << c.in;

    // From position 1 of "  ab", positions 1 and 2 are blanks, so the result is 3, where the 'a'
    // is.
    EXPECT_EQ(SkipBlanks("  ab", 1), 3u);
    // A start that is already on a non-blank comes back unchanged.
    EXPECT_EQ(SkipBlanks("ab", 2), 2u);
    EXPECT_EQ(SkipBlanks("a  ", 2), 4u); // only blanks left: length + 1
    EXPECT_EQ(SkipBlanks("ab", 5), 5u);  // past the end: start itself
    EXPECT_EQ(SkipBlanks(" ab", 0), 2u); // positions count from 1, never before the text
}

// The first case is two full-width digits (two bytes each) and an ASCII 3, five bytes in all, so
// 123 is read and the position ends at 6, on 年.
TEST(TextHelpers, ReadNumber) {
    struct Case {
        std::string text;
        std::size_t start;
        int value;
        std::size_t end;
    } cases[] = {
        {SjisOf("１２3年"), 1, 123, 6},
        {"x12", 1, 0, 1},
        {"2010/1", 1, 2010, 5},
        {"2010/1", 6, 1, 7},
        {"99999999999", 1, 0, 12}, // does not fit: 0, but the digits are consumed
        {"2147483647", 1, 2147483647, 11},
        {"\x82", 1, 0, 1}, // a lone lead byte at the end
        {"", 1, 0, 1},
    };
    for (const auto& c : cases) {
        // The position is in and out: ReadNumber moves it past the digits it read and leaves it in
        // place when none start there, as with "x12".
        std::size_t p = c.start;
        EXPECT_EQ(ReadNumber(c.text, p), c.value) << c.text;
        EXPECT_EQ(p, c.end) << c.text;
    }
}

TEST(TextHelpers, SmallOnes) {
    // The byte comes back as an unsigned value, so 0x82 is not negative.
    EXPECT_EQ(FirstByte(""), 0);
    EXPECT_EQ(FirstByte("\x82\xa0"), 0x82);
    // The leading blank and the trailing lone lead byte are both dropped.
    EXPECT_EQ(TrimFieldText(" ABC\x82"), "ABC");
    EXPECT_EQ(TrimFieldText("ABC"), "ABC");
    EXPECT_EQ(TrimFieldText("\x81\x40"), "");
    EXPECT_EQ(TrimFieldText("\x89\x8a"), "\x89\x8a"); // a whole kanji ending in 0x8A stays
    // Only the dangling 0x89 after the whole kanji is cut off.
    EXPECT_EQ(TrimFieldText("\x89\x8a\x89"), "\x89\x8a");
}

TEST(TextHelpers, BackslashesBecomeSlashesCharacterByCharacter) {
    // Each of these characters ends in 0x5C, the byte of the backslash.
    const std::string hyo = SjisOf("表"), so = SjisOf("ソ"), no = SjisOf("能"), yo = SjisOf("予"),
                      ju = SjisOf("十");
    // This guard checks that each of these characters really has 0x5C as its second byte; without
    // that, the cases below would not test the two-byte rule at all.
    for (const std::string& c : {hyo, so, no, yo, ju})
        ASSERT_EQ(c.back(), '\\') << SjisToUtf8(c);
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\x\\y", "C:/x/y"},
        {"/charts/" + hyo + "/01/" + so + no + "/" + yo + ju + ".pdf",
         "/charts/" + hyo + "/01/" + so + no + "/" + yo + ju + ".pdf"},
        {"\\\\srv\\" + hyo + "\\" + ju, "//srv/" + hyo + "/" + ju},
        {hyo + "\\", hyo + "/"}, // a backslash right after one
        {"\x95", "\x95"},        // a lead byte at the end stays
        {"\x95\\\\", "\x95\\/"}, // a lead byte takes the next byte, whatever it is
        {"", ""},
    };
    // Both functions must give the same result for every case; each steps over the second byte of
    // a two-byte character before looking for a backslash.
    for (const auto& c : cases) {
        EXPECT_EQ(ToLinuxPath(c.in), c.out) << SjisToUtf8(c.in);
        EXPECT_EQ(ReplaceChar(c.in, '\\', '/'), c.out) << SjisToUtf8(c.in);
    }
}

TEST(TextHelpers, PathPieces) {
    struct Case {
        const char* Path;
        const char* Folder;
        const char* Name;
    } cases[] = {
        {"/scan/a.jpg", "/scan", "a.jpg"},
        {"/a.jpg", "/", "a.jpg"},
        {"a.jpg", "", "a.jpg"},
        {"/scan/", "/scan", ""},
        {"/\x8c\x9f/\x8d\xb8.jpg", "/\x8c\x9f", "\x8d\xb8.jpg"},
    };
    // The root keeps "/" as its folder, a bare name has an empty folder, and a trailing slash
    // leaves an empty name.
    for (const auto& c : cases) {
        EXPECT_EQ(FolderPart(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(FileNamePart(c.Path), c.Name) << c.Path;
    }
    // Every trailing slash is removed, but the root alone stays "/".
    EXPECT_EQ(WithoutTrailingSlash("/home/clerk//"), "/home/clerk");
    EXPECT_EQ(WithoutTrailingSlash("/"), "/");
    EXPECT_EQ(WithoutTrailingSlash("/scan"), "/scan");
}

// The number is written as eight zero-padded digits in four pairs, so 123456789 keeps only
// 23456789 and becomes /23/45/67/89. A trailing slash on the base and doubled slashes are removed,
// and the default prefixes are A to D.
TEST(PathString, FolderPaths) {
    struct Case {
        std::string base;
        std::uint32_t number;
        bool initialPrefixes;
        std::string part, path;
    } cases[] = {
        {"/srv/charts/", 1234567, false, "/01/23/45/67", "/srv/charts/01/23/45/67"},
        {"/srv/charts", 123456789, false, "/23/45/67/89", "/srv/charts/23/45/67/89"},
        {"/", 0, false, "/00/00/00/00", "/00/00/00/00"},
        {"/c/", 1234567, true, "/A01/B23/C45/D67", "/c/A01/B23/C45/D67"},
        {"//server//share/", 5, false, "/00/00/00/05", "/server/share/00/00/00/05"},
    };
    for (const auto& c : cases) {
        TPathString p;
        p.BaseFolder = c.base;
        // With the prefixes cleared, each level is only its two digits.
        if (!c.initialPrefixes)
            p.Prefix1 = p.Prefix2 = p.Prefix3 = p.Prefix4 = "";
        p.SetNumber(c.number);
        EXPECT_EQ(p.FolderPart(), c.part);
        EXPECT_EQ(p.FolderPath(), c.path);
    }
    // Setting only Prefix1 replaces A and leaves B, C and D; the suffixes go after the digits of
    // their own level.
    TPathString p;
    p.BaseFolder = "/b/";
    p.Prefix1 = "P";
    p.Suffix1 = "x";
    p.Suffix4 = "z";
    p.SetNumber(99999999);
    EXPECT_EQ(p.FolderPath(), "/b/P99x/B99/C99/D99z");
}

TEST(DirFile, EnsureFolderAndFileExistsIn) {
    test::TempDir dir;
    TDirFile f;
    f.BaseFolder = dir.Sjis() + "/" + SjisOf("カルテ") + "/";
    f.Prefix1 = f.Prefix2 = f.Prefix3 = f.Prefix4 = "";
    f.SetNumber(1234567);
    // The whole chain under a Shift_JIS folder name is created, and a second call on an existing
    // folder still succeeds.
    EXPECT_TRUE(f.EnsureFolder());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "カルテ/01/23/45/67"));
    EXPECT_TRUE(f.EnsureFolder());
    EXPECT_FALSE(f.FileExistsIn("a.pdf"));
    test::WriteFile(dir.Path() / "カルテ/01/23/45/67/a.pdf", "x");
    EXPECT_TRUE(f.FileExistsIn("a.pdf"));

    // A plain file where the base folder should be makes EnsureFolder fail.
    test::WriteFile(dir.Path() / "blocker", "x");
    f.BaseFolder = dir.Sjis("blocker");
    EXPECT_FALSE(f.EnsureFolder());
}

TEST(DirFile, EmptyFolderTakesOnlyPlainFiles) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    test::WriteFile(dir.Path() / "p1.jpg", "1");
    test::WriteFile(dir.Path() / "ページ.png", "2");
    test::WriteFile(dir.Path() / "readonly.tif", "3");
    fs::permissions(dir.Path() / "readonly.tif", fs::perms::owner_read);
    test::WriteFile(dir.Path() / ".hidden", "4");
    test::WriteFile(dir.Path() / "sub" / "inner.jpg", "5");
    test::WriteFile(dir.Path() / "../outside-target", "6");
    fs::create_symlink(dir.Path() / "sub" / "inner.jpg", dir.Path() / "link.jpg");

    // Regular files go, the read-only one included; the hidden file, the symbolic link and the
    // sub-folder with its content stay.
    EmptyFolder(dir.Sjis());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden", "link.jpg", "sub"}));
    EXPECT_TRUE(fs::exists(dir.Path() / "sub" / "inner.jpg"));
    fs::remove(dir.Path() / "../outside-target");

    // A folder that does not exist is left alone with no exception.
    EmptyFolder(dir.Sjis("missing")); // nothing to list, no failure
}

} // namespace
} // namespace pendlar
