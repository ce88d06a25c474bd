// The second look at a crop whose symbol the first, global-threshold path could not read:
// what scans from copiers, faxes and worn sheets need.
//
// The grey picture is enlarged when it is small, smoothed and binarised against the mean
// of its neighbourhood instead of one threshold for the whole crop, so blur, low contrast
// and uneven paper keep the finder rings apart. The finder centres are taken to a fraction
// of a pixel from the scan-line hits through them, and every module is sampled in the
// grey picture at its place on the grid those centres span (with the alignment pattern,
// where the version has one, as a fourth point). The modules are judged first against one
// threshold, then with the share of ink that blur brings in from their neighbours taken
// off, measured on the modules whose colour the version fixes. Every matrix so read must
// pass the same checks as the first path's: format BCH code, Reed-Solomon of every block,
// the segments, and from version 7 on the version information.
#pragma once

#include "qrdecode/FindPattern.h"
#include "qrdecode/Planes.h"

#include <string>
#include <vector>

namespace pendlar {

class TDecorder;

class TTolerantReader {
public:
    // True with the symbol's text when a reading of `grey` (grey levels, [x][y]) passes
    // every check of `decorder`, which then holds that symbol. `forcedVersion` 0 finds the
    // version; 1-40 reads the symbol as that version.
    bool Read(const TPlaneInteger& grey, int forcedVersion, TDecorder& decorder, std::string& text);

    // The binarised (and possibly enlarged) picture of the last read.
    const TPlaneBoolean& Binary() const { return binary_; }
    // True when the last read found three finder patterns that pass the closer look and
    // make one symbol, whether or not the symbol then read.
    bool FindersSeen() const { return findersSeen_; }

private:
    struct Point {
        double X = 0, Y = 0;
    };
    struct Finder {
        Point Centre;
        double Module = 0; // pixels of the original picture
    };

    void Prepare(const TPlaneInteger& grey);
    bool Locate(Finder (&finders)[3]);
    Finder Refine(TPoint centre) const;
    bool ReadVersion(const Finder (&finders)[3], int version, TDecorder& decorder,
                     std::string& text);
    bool ReadGrid(Point p0, Point p1, Point p2, Point fourth, double at, int n, int version,
                  TDecorder& decorder, std::string& text);
    bool FindAlignment(Point predicted, Point column, Point row, Point& found) const;
    bool DecodeSamples(const std::vector<double>& values, int n, int version, TDecorder& decorder,
                       std::string& text);
    double Sample(Point p) const;

    const TPlaneInteger* grey_ = nullptr;
    int scale_ = 1;
    TPlaneInteger work_; // the picture the finders are searched in
    TPlaneBoolean binary_;
    TFindPattern finder_;
    bool findersSeen_ = false;
};

} // namespace pendlar
