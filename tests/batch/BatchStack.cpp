/*
 * Prepares stations and scan stacks for the batch tests by running the external tool and script,
 * then inspects what a run left behind. A station profile gets a database, three patient records
 * and its settings, all through tool commands. Charts are found under an eight-digit patient
 * folder tree, and review folders are read as name, files and reason. Pages of a written PDF are
 * identified by rendering them and matching a coarse brightness grid against each original
 * picture.
 */
#include "BatchStack.h"

#include "TempDir.h"

#include "intake/codecs/ImageFile.h"
#include "util/Sjis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace pendlar::test {
namespace {

namespace fs = std::filesystem;

// PENDLAR_TEST_DATA is supplied at build time.
const fs::path kScript = fs::path(PENDLAR_TEST_DATA) / "batch" / "make-test-stack";

// Single quotes keep paths with spaces as one shell argument.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A picture as a small grid of mean brightness, the same for a page of any size.
constexpr int kCols = 20, kRows = 28;
using Grid = std::array<double, kCols * kRows>;

// Standard luma weights for turning a colour into one brightness value.
double Grey(const Rgb& c) {
    return 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
}

// The grid of a picture, or, with `trim`, of the part of it that is not white paper: a
// page of a chart PDF holds its image within a margin, and every drawn page has bars from
// edge to edge, so what is not white is the image.
Grid GridOf(const fs::path& picture, bool trim) {
    // An all-zero grid comes back when loading fails or nothing is non-white, and Correlation
    // scores such a grid as 0.
    Grid grid{};
    const std::optional<Bitmap> image = LoadImageFile(FileNameToSjisPath(picture.string()));
    if (!image)
        return grid;
    int left = 0, top = 0, right = image->Width(), bottom = image->Height();
    if (trim) {
        // Starting from inverted bounds lets the first non-white pixel set all four edges.
        // Brightness under 250 counts as drawing, not paper.
        left = right;
        top = bottom;
        right = bottom = 0;
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                if (Grey(image->Pixel(x, y)) < 250) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        if (right <= left || bottom <= top)
            return grid;
    }
    const int w = right - left, h = bottom - top;
    std::array<int, kCols * kRows> counts{};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // Each pixel goes to a row and column in proportion to its offset. For example, with w
            // = 100, x - left = 99 gives column 99 * 20 / 100 = 19, the last one.
            const int cell = ((y - top) * kRows / h) * kCols + (x - left) * kCols / w;
            grid[cell] += Grey(image->Pixel(x, y));
            ++counts[cell];
        }
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] /= std::max(counts[i], 1);
    return grid;
}

// Pearson's correlation: the same drawing on another paper, or thresholded, still matches.
double Correlation(const Grid& a, const Grid& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= a.size();
    mb /= b.size();
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    // A constant grid has no spread, so it scores 0 rather than dividing by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

} // namespace

// Each entry is a patient number with the names, without extension, of the originals expected in
// that patient's chart, in order.
const std::vector<StackChart>& StackCharts() {
    static const std::vector<StackChart> charts = {
        {10483, {"Scan_0003", "Scan_0004", "Scan_0005", "Scan_0006"}},
        {11236, {"Scan_0012", "Scan_0013"}},
        {77777,
         {"Scan_0019", "Scan_0020", "Scan_0021", "Scan_0022", "Scan_0023", "Scan_0024",
          "Scan_0025"}},
    };
    return charts;
}

// The number is zero-padded to eight digits and split into four two-digit folders: 10483 becomes
// "00010483", which gives 00/01/04/83.
fs::path ChartFolderOf(const fs::path& charts, long patient) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08ld", patient);
    const std::string d = digits;
    return charts / d.substr(0, 2) / d.substr(2, 2) / d.substr(4, 2) / d.substr(6, 2);
}

std::vector<std::string> TestStation::ChartFiles(long patient) const {
    const fs::path folder = ChartFolderOf(Charts, patient);
    // A patient with no folder has no files.
    return fs::is_directory(folder) ? PlainFilesIn(folder) : std::vector<std::string>{};
}

// Each folder under review becomes one Review with its name, its files except reason.txt, and the
// text of reason.txt. Results are sorted by file list, because directory order is unspecified.
std::vector<TestStation::Review> TestStation::Reviews() const {
    std::vector<Review> out;
    if (!fs::is_directory(Scan / "review"))
        return out;
    for (const auto& e : fs::directory_iterator(Scan / "review")) {
        std::vector<std::string> files = PlainFilesIn(e.path());
        std::erase(files, "reason.txt");
        out.push_back({e.path().filename().string(), files, ReadFile(e.path() / "reason.txt")});
    }
    std::sort(out.begin(), out.end(),
              [](const Review& a, const Review& b) { return a.Files < b.Files; });
    return out;
}

// True only when HaveProgram finds each of the four programs.
bool HaveStackTools() {
    for (const char* tool : {"pdftoppm", "convert", "img2dcm", "iconv"})
        if (!HaveProgram(tool))
            return false;
    return true;
}

bool MakeTestStack(const fs::path& profile, const fs::path& scan, const fs::path& originals,
                   std::string* out) {
    // stderr is merged into out, and success means the script exited with 0.
    return RunCommand(Quoted(kScript) + " " + PENDLAR_TOOL + " " + Quoted(profile) + " " +
                          Quoted(scan) + " " + Quoted(originals) + " 2>&1",
                      out) == 0;
}

// Makes the scan folder and a database in dir, writes the key file, stores three records through
// iji-put, then points the settings at files under dir. The exit codes of these commands are not
// checked.
fs::path MakeStationProfile(const fs::path& dir, fs::path profile) {
    if (profile.empty())
        profile = dir / "profile";
    const std::string tool = PENDLAR_TOOL;
    fs::create_directories(dir / "scan");
    fs::create_directories(profile);
    RunCommand(tool + " db-create " + Quoted(dir) + " > /dev/null");
    WriteFile(profile / "iji.key", "StationKeyForTheBatchTests\n");
    fs::permissions(profile / "iji.key", fs::perms::owner_read | fs::perms::owner_write);
    const std::map<long, std::string> records = {
        {10483, "PName=山田 太郎\nPKana=ヤマダ タロウ\nPsex=0\nPBirth=1952/08/14\n"
                "Padress=東京都新宿区西新宿三丁目7番1号\nPtel=03-3345-6781\n"
                "Gbyoname1=本態性高血圧症\nGshoshinbi1=2019/04/08\n"},
        {11236, "PName=高橋 美咲\nPKana=タカハシ ミサキ\nPsex=1\nPBirth=1995/06/21\n"
                "Padress=千葉県船橋市本町一丁目3番12号\nPkeitai=080-6620-1947\n"},
        {12045, "PName=田中 健二\nPKana=タナカ ケンジ\nPsex=0\nPBirth=1979/01/30\n"
                "Padress=東京都世田谷区三軒茶屋二丁目11番20号\nPtel=03-3424-9051\n"},
    };
    for (const auto& [patient, record] : records) {
        const fs::path file = dir / ("record" + std::to_string(patient) + ".txt");
        WriteFile(file, record);
        RunCommand(tool + " iji-put --profile " + Quoted(profile) + " " + Quoted(dir) + " " +
                   std::to_string(patient) + " " + Quoted(file));
    }
    // ScannerDir is given a trailing slash; DatabasePath and Target are not.
    RunCommand(tool + " settings --profile " + Quoted(profile) +
               " --set 'DatabasePath=" + (dir / "QuilmoCaruteDb.sqb").string() +
               "' --set 'ScannerDir=" + (dir / "scan").string() +
               "/' --set 'Target=" + (dir / "charts").string() +
               "' --set HPCode=1234 --set UseIryoData=1 --set HeaderOut=1 --set Stretch=1"
               " --set Koyomi=1 --set SKugiri=1"
               " --set FirstPage=0 --set WriteInhibit=0 > /dev/null");
    return profile;
}

// Each page is rendered at 20 dpi in grey, trimmed to its image and compared with every untrimmed
// original. A name is kept only when the best score is above 0.8 and beats the next by more than
// 0.2: 0.95 against 0.7 gives the name, 0.9 against 0.8 gives "".
std::vector<std::string> RenderedPages(const fs::path& pdf, const fs::path& originals) {
    std::vector<std::pair<std::string, Grid>> known;
    for (const auto& e : fs::directory_iterator(originals))
        known.emplace_back(e.path().stem().string(), GridOf(e.path(), false));
    const fs::path rendered = pdf.parent_path() / ("rendered-" + pdf.stem().string());
    fs::create_directories(rendered);
    RunCommand("pdftoppm -r 20 -gray -png " + Quoted(pdf) + " " + Quoted(rendered / "p"));
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(rendered))
        pages.push_back(e.path());
    // Sorting by file name puts the pages back in order, because the iteration order is
    // unspecified.
    std::sort(pages.begin(), pages.end());
    std::vector<std::string> names;
    for (const fs::path& page : pages) {
        const Grid grid = GridOf(page, true);
        // The best match must be close, and plainly better than the next best.
        double best = -1, second = -1;
        std::string name;
        for (const auto& [original, g] : known) {
            const double r = Correlation(grid, g);
            // A new best pushes the old best down to second; any other score can still raise
            // second.
            if (r > best) {
                second = best;
                best = r;
                name = original;
            } else {
                second = std::max(second, r);
            }
        }
        names.push_back(best > 0.8 && best - second > 0.2 ? name : "");
    }
    // The rendered images are removed once named, so only the names are kept.
    fs::remove_all(rendered);
    return names;
}

// Only regular files, by name, sorted so callers can compare lists directly.
std::vector<std::string> PlainFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pendlar::test
