// The verdicts of the cover-sheet check on the bench's pages, with what zbarimg reads from
// the same files, as Markdown tables on standard output: the timed pages, cover sheets
// degraded by kind, and pages that look like cover sheets to any reader. Not a Google
// Benchmark program (scripts/bench leaves it out); bench/README.md shows how to run it.
#include "BenchStack.h"
#include "intake/coversheet/CoverSheet.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"

#include <cstdio>
#include <string>

namespace pendlar::bench {
namespace {

using test::PageKind;

// Returns true if any line of the text is non-empty and holds only the digits 0 to 9. Lines are
// split on '\n', and the last line runs to the end of the text even without a newline. For
// "ab\n123\n", "ab" fails and "123" passes, so the result is true. Empty text gives false.
bool DigitsOnlyLine(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// One table row. The first five counters come from the check's verdicts and the last three from
// zbarimg's output. Each counted page adds exactly one of Right, Wrong, Unreadable or NotCover.
struct Tally {
    int Pages = 0, Right = 0, Unreadable = 0, NotCover = 0, Wrong = 0;
    int ZbarRight = 0, ZbarDigits = 0, ZbarAny = 0;
};

// A page counts as a cover sheet when its Patient is non-zero. A Cover verdict is Right only if
// both the number and the side match. Any Cover verdict on a page with Patient 0 is Wrong.
void Count(Tally& t, const BenchPage& p, const CoverSheetVerdict& v, const std::string& zbar) {
    ++t.Pages;
    const bool cover = p.Patient != 0;
    if (v.Kind == CoverSheetKind::Cover)
        ++(cover && v.Patient == p.Patient && v.UpsideDown == p.UpsideDown ? t.Right : t.Wrong);
    else if (v.Kind == CoverSheetKind::Unreadable)
        ++t.Unreadable;
    else
        ++t.NotCover;
    // zbarimg's output must be exactly the number and one newline. For patient 4711 that is
    // "4711\n", so a page with a second symbol fails.
    if (cover && zbar == std::to_string(p.Patient) + "\n")
        ++t.ZbarRight;
    if (DigitsOnlyLine(zbar))
        ++t.ZbarDigits;
    if (!zbar.empty())
        ++t.ZbarAny;
}

// Picks the columns to match the header printed before it. For ordinary pages, Wrong fills the
// Cover column, because there every Cover verdict counts as Wrong.
void PrintRow(const std::string& what, const Tally& t, bool covers) {
    if (covers)
        std::fprintf(stdout, "| %s | %d | %d | %d | %d | %d | %d |\n", what.c_str(), t.Pages,
                     t.Right, t.Unreadable, t.NotCover, t.Wrong, t.ZbarRight);
    else
        std::fprintf(stdout, "| %s | %d | %d | %d | %d | %d | %d |\n", what.c_str(), t.Pages,
                     t.NotCover, t.Unreadable, t.Wrong, t.ZbarDigits, t.ZbarAny);
}

// Builds one settings object and one decoder and reuses them for every page. The check and zbarimg
// each run once per page.
void PrintFigures() {
    const TRegistory settings;
    TQRDecode decoder;
    std::fprintf(stdout, "Cover sheets (pages read as Cover with the right number and side; "
                         "zbarimg: the right number as the page's only symbol):\n\n");
    std::fprintf(stdout, "| Pages | n | Cover | Unreadable | NotCover | Wrong number | zbarimg "
                         "read |\n|---|---|---|---|---|---|---|\n");
    for (Group g : {CoverSheets, UpsideDown}) {
        Tally t;
        for (const BenchPage& p : TimedPages(g))
            Count(t, p, CheckCoverSheetFile(p.File, settings, std::nullopt, decoder),
                  Zbarimg(p.File));
        PrintRow(kGroupNames[g], t, true);
    }
    for (const std::string& kind : DegradedKinds()) {
        Tally t;
        for (const BenchPage& p : DegradedSheets(kind))
            Count(t, p, CheckCoverSheetFile(p.File, settings, std::nullopt, decoder),
                  Zbarimg(p.File));
        PrintRow(std::string("degraded: ") + kind, t, true);
    }
    std::fprintf(stdout, "\nOrdinary pages (a false Cover would file pages under another "
                         "patient; zbarimg: a symbol holding only digits anywhere on the "
                         "page, and any symbol):\n\n");
    std::fprintf(stdout, "| Pages | n | NotCover | Unreadable | Cover | zbarimg digits | "
                         "zbarimg any |\n|---|---|---|---|---|---|---|\n");
    Tally all;
    std::string kind;
    Tally t;
    // Pages of one Kind come one after another here. A row is printed when the kind changes, and
    // the tally is then reset.
    for (const BenchPage& p : TimedPages(Ordinary)) {
        // The Pages test stops a row from being printed before the first page, while kind is still
        // empty.
        if (p.Kind != kind && t.Pages > 0) {
            PrintRow(kind, t, false);
            t = {};
        }
        kind = p.Kind;
        const CoverSheetVerdict v = CheckCoverSheetFile(p.File, settings, std::nullopt, decoder);
        const std::string zbar = Zbarimg(p.File);
        Count(t, p, v, zbar);
        // The same verdict and zbarimg text feed both the kind's tally and the running total, so
        // no page is checked twice.
        Count(all, p, v, zbar);
    }
    // Prints the last kind, since no change of kind follows it inside the loop.
    PrintRow(kind, t, false);
    PrintRow("**all**", all, false);
    // Pages that show a finder triple in the zone: a person must look at them.
    for (PageKind kind : {PageKind::TickedBoxes, PageKind::ForeignQr, PageKind::ForeignDigits}) {
        // These rows use the ordinary-page columns, so a Cover verdict shows up under Cover.
        Tally l;
        for (const BenchPage& p : LookAlikes(kind))
            Count(l, p, CheckCoverSheetFile(p.File, settings, std::nullopt, decoder),
                  Zbarimg(p.File));
        PrintRow(std::string("look-alike: ") + test::KindName(kind), l, false);
    }
    std::fprintf(stdout, "\n");
}

} // namespace
} // namespace pendlar::bench

// Prints the tables and always returns 0, whatever the verdicts were.
int main() {
    pendlar::bench::PrintFigures();
    return 0;
}
