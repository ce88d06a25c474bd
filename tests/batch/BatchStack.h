// The test stack of a batch (make-test-stack beside this file) on a station profile, and
// what a filed chart is made of, told by rendering it.
#pragma once

#include "TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pendlar::test {

// The charts of the stack whose cover sheets read (upright or upside down), with the names
// of their pages after the cover sheet (the originals, without extension), in order: 10483,
// 11236, and 77777, who has no billing record.
struct StackChart {
    long Patient;
    std::vector<std::string> Pages;
};
const std::vector<StackChart>& StackCharts();

// The folder of a patient's charts below the chart folder (the default levels).
std::filesystem::path ChartFolderOf(const std::filesystem::path& charts, long patient);

// The programs the stack is made and told with; a test without them is skipped.
inline constexpr const char* kStackTools = "pdftoppm, convert, img2dcm or iconv";
bool HaveStackTools();

// Makes the stack in `scan` with the cover-sheet layout of `profile`, and the drawn pages
// in `originals`. False (with the script's output in `out`) when it could not be made.
bool MakeTestStack(const std::filesystem::path& profile, const std::filesystem::path& scan,
                   const std::filesystem::path& originals, std::string* out);

// A station profile in `profile` (default `dir`/profile): a new database in `dir` with the
// billing records of 10483, 11236 and 12045 (none for 77777) under the profile's key, the
// scanner folder `dir`/scan, charts filed in `dir`/charts with outpatient header pages
// (Western dates), the images stretched to the page, the cover sheet left out. Returns the
// profile folder.
std::filesystem::path MakeStationProfile(const std::filesystem::path& dir,
                                         std::filesystem::path profile = {});

// A station profile of MakeStationProfile in a folder of its own, removed at the end, and
// what a run left in it.
struct TestStation {
    TempDir Dir;
    std::filesystem::path Profile = MakeStationProfile(Dir.Path());
    std::filesystem::path Scan = Dir.Path() / "scan";
    std::filesystem::path Originals = Dir.Path() / "originals";
    std::filesystem::path Charts = Dir.Path() / "charts";

    // The chart files of a patient, by name.
    std::vector<std::string> ChartFiles(long patient) const;
    // Every folder of review: its name, the files in it and its reason, by their files.
    struct Review {
        std::string Folder;
        std::vector<std::string> Files;
        std::string Reason;
    };
    std::vector<Review> Reviews() const;
};

// The pages of a chart PDF told by rendering: for each page, the name of the original in
// `originals` it shows (a page that matches none well, such as a header page, gives "").
std::vector<std::string> RenderedPages(const std::filesystem::path& pdf,
                                       const std::filesystem::path& originals);

// The plain files directly in a folder, by name.
std::vector<std::string> PlainFilesIn(const std::filesystem::path& folder);

} // namespace pendlar::test
