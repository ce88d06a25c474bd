#include "intake/coversheet/CoverSheet.h"

#include "intake/codecs/ImageFile.h"
#include "qrcode/CoverSheetGeometry.h"
#include "qrdecode/FinderScout.h"
#include "qrdecode/QRDecode.h"
#include "settings/Registory.h"
#include "util/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace pendlar {
namespace {

// Pixels per module at which both the finder scout and the decoder read a scanned symbol
// well. With fewer (a 200 dpi page decoded at half its size has 2.3) a blot or a blur
// that leaves a sheet readable at full size can hide a finder from the scout, and a
// hidden cover sheet is worse than a slower check; with many more the pictures only grow.
constexpr double kReadModule = 4.0;

// Modules of the symbol control's picture across (version 1, 21 modules, and the quiet
// zone of 4 on each side).
constexpr int kSymbolModules = 29;

// The margin around the symbol's place, for what moves a printed symbol on the scan: the
// sheet shifted or turned a little in the feeder, the printer's own offset, and the page's
// scale guessed from its pixel size (a scanner set to a larger paper than the sheet).
constexpr double kMarginMm = 12;
constexpr double kScaleSlack = 0.06;

// The largest side, in pixels, of a picture the scout or the decoder is given; a drawn
// frame as large as a poster is looked at reduced to it.
constexpr int kLargestSide = 2048;

// The design page's density as the printing takes it (below 1, or not a number: 1).
double PanelDensity(const TRegistory& settings) {
    return std::isfinite(settings.PanelDensity) && settings.PanelDensity >= 1
               ? settings.PanelDensity
               : 1.0;
}

// Where a layout puts its symbol and how large its modules come out, in design dots.
struct LayoutSymbol {
    double Left = 0, Top = 0, Side = 0; // the symbol with its quiet zone
    double Module = 0;                  // the smallest module a sheet of it can have
};

LayoutSymbol SymbolOf(const TRegistory& settings) {
    const double panel = PanelDensity(settings);
    // Printing enlarges the control by whole printer dots, so the printed symbol is up to
    // half a printer dot per design dot smaller than the layout.
    const int k = SymbolMagnification(kCoverSymbolArea, settings.PrintDensity, panel);
    const double shrink = k > 0 && settings.PrintDensity > 0
                              ? std::clamp(k * panel / settings.PrintDensity, 0.5, 1.0)
                              : 1.0;
    // A symbol larger than its control is never printed.
    const int pxmag = std::clamp(settings.QRCodeImage.Pxmag, 1, kCoverSymbolArea / kSymbolModules);
    LayoutSymbol s;
    s.Left = settings.QRCodeImage.Left;
    s.Top = settings.QRCodeImage.Top;
    s.Side = kSymbolModules * pxmag * shrink;
    // Sheets printed before the module size was raised still have the designer's
    // smallest modules (2 dots).
    s.Module = std::min(pxmag, 2) * shrink;
    return s;
}

// Design dots to page pixels: the design page is printed from the paper's corner, and a
// scanner gives at least the paper, so the smaller of the two ratios is the page's scale.
double PixelsPerDot(const TRegistory& settings, int pageWidth, int pageHeight) {
    return std::min(static_cast<double>(pageWidth) / std::max(settings.PageWidth, 1),
                    static_cast<double>(pageHeight) / std::max(settings.PageHeight, 1));
}

CoverSheetZone Clipped(CoverSheetZone z, int width, int height) {
    z.Left = std::clamp(z.Left, 0, width);
    z.Right = std::clamp(z.Right, 0, width);
    z.Top = std::clamp(z.Top, 0, height);
    z.Bottom = std::clamp(z.Bottom, 0, height);
    if (z.Left >= z.Right || z.Top >= z.Bottom)
        return {};
    return z;
}

bool EmptyZone(const CoverSheetZone& z) {
    return z.Left >= z.Right || z.Top >= z.Bottom;
}

// The zone of the page turned by 180 degrees, in the page's own pixels.
CoverSheetZone Turned(const CoverSheetZone& z, int width, int height) {
    return {width - z.Right, height - z.Bottom, width - z.Left, height - z.Top};
}

// The patient number a cover sheet's symbol holds: decimal digits and nothing else, 1 to
// 99,999,999. Leading zeros are read as the intake's QR read reads them: the number is
// the value.
std::optional<long> CoverPatientNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 99'999'999)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

// Grey levels of a picture, a row at a time, with the decoder's own weights.
class GreyReader {
public:
    explicit GreyReader(const Bitmap& image) : image_(image) {
        for (std::uint32_t c : image.Palette())
            palette_.push_back(Grey(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF));
    }

    // `count` levels of row y from x on.
    void Row(int y, int x, int count, std::vector<int>& out) const {
        out.resize(static_cast<std::size_t>(count));
        const std::uint8_t* row = image_.Row(y);
        int* o = out.data();
        switch (image_.Format()) {
        case PixelFormat::Rgb24:
            for (const std::uint8_t* p = row + 3 * x; count-- > 0; p += 3)
                *o++ = Grey(p[0], p[1], p[2]);
            break;
        case PixelFormat::Bits8:
            for (const std::uint8_t* p = row + x; count-- > 0; ++p)
                *o++ = Entry(*p);
            break;
        case PixelFormat::Bits4:
            for (; count-- > 0; ++x)
                *o++ = Entry(row[x / 2] >> (x % 2 ? 0 : 4) & 0xF);
            break;
        case PixelFormat::Bits1:
            for (; count-- > 0; ++x)
                *o++ = Entry(row[x / 8] >> (7 - x % 8) & 1);
            break;
        }
    }

private:
    static int Grey(unsigned r, unsigned g, unsigned b) {
        return static_cast<int>((30 * r + 59 * g + 11 * b) / 100);
    }
    int Entry(unsigned index) const { return index < palette_.size() ? palette_[index] : 0; }

    const Bitmap& image_;
    std::vector<int> palette_;
};

// A rectangle of the picture as grey levels, each value the mean of a `step` x `step`
// block.
TPlaneInteger GreyPlane(const Bitmap& image, const CoverSheetZone& r, int step) {
    const int w = (r.Right - r.Left) / step, h = (r.Bottom - r.Top) / step;
    TPlaneInteger plane(w, h);
    const GreyReader reader(image);
    std::vector<int> line, sums(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (step == 1) {
            reader.Row(r.Top + y, r.Left, w, line);
            for (int x = 0; x < w; ++x)
                plane.Set(x, y, line[static_cast<std::size_t>(x)]);
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (int j = 0; j < step; ++j) {
            reader.Row(r.Top + y * step + j, r.Left, w * step, line);
            for (int x = 0; x < w * step; ++x)
                sums[static_cast<std::size_t>(x / step)] += line[static_cast<std::size_t>(x)];
        }
        for (int x = 0; x < w; ++x)
            plane.Set(x, y, sums[static_cast<std::size_t>(x)] / (step * step));
    }
    return plane;
}

// A rectangle of the picture, whose modules cover `module` pixels, as a grey bitmap with
// about kReadModule pixels per module: enlarged by a whole number (at most four times), or
// reduced by one where a fine scan has twice that or more; never more than kLargestSide
// across.
Bitmap GreyCrop(const Bitmap& image, const CoverSheetZone& r, double module) {
    const int side = std::max(r.Right - r.Left, r.Bottom - r.Top);
    int times = module < kReadModule
                    ? static_cast<int>(std::min(std::ceil(kReadModule / module - 0.01), 4.0))
                    : 1;
    int by = module >= 2 * kReadModule ? static_cast<int>(module / kReadModule) : 1;
    times = std::min(times, std::max(1, kLargestSide / side));
    by = std::max(by, (side - 1) / kLargestSide + 1);
    const TPlaneInteger grey = GreyPlane(image, r, by);
    const int w = grey.Width(), h = grey.Height();
    Bitmap crop(w, h, PixelFormat::Bits8);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = crop.Row(y);
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<std::uint8_t>(grey.At(x, y));
    }
    return times > 1 && by == 1 ? ResizeImage(crop, w * times, h * times) : crop;
}

enum class ZoneRead {
    Nothing,    // no finder pattern in the zone
    Number,     // a cover sheet's symbol with a patient number
    Unreadable, // a symbol, but no patient number from it
};

struct ZoneResult {
    ZoneRead Read = ZoneRead::Nothing;
    long Patient = 0;
};

// Reads the zone `zone` (in pixels of `image`) whose modules cover `module` pixels; the
// scout looks at the zone reduced `step` times. The decoder, whose second look at a crop
// without a symbol costs many times its first, runs only where the scout found three
// candidates for finder centres at least: it cannot locate a symbol from fewer.
ZoneResult ReadZone(const Bitmap& image, const CoverSheetZone& zone, double module, int step,
                    TQRDecode& decoder) {
    ZoneResult result;
    if (EmptyZone(zone))
        return result;
    step = std::max(
        step, (std::max(zone.Right - zone.Left, zone.Bottom - zone.Top) - 1) / kLargestSide + 1);
    TFinderScout scout;
    const TFinderSighting sighting = scout.Look(GreyPlane(image, zone, step));
    // Three candidates at least, or the decoder's finder search has nothing to start from.
    if (sighting.Candidates < 3)
        return result;

    // With the three finders in sight, the decoder gets the symbol and its quiet zone
    // alone: its first look takes one threshold from the crop's middle row, which a
    // symbol in the middle of its crop makes a good one.
    CoverSheetZone crop = zone;
    if (sighting.Symbol) {
        const TPoint* c = sighting.Centres;
        const int xs[4] = {c[0].X, c[1].X, c[2].X, c[1].X + c[2].X - c[0].X};
        const int ys[4] = {c[0].Y, c[1].Y, c[2].Y, c[1].Y + c[2].Y - c[0].Y};
        // From a finder centre to the quiet zone's edge: 3.5 + 4 modules, and one more,
        // along a diagonal where the symbol is turned.
        const double reach = 8.5 * sighting.Module * std::sqrt(2.0);
        auto place = [&](double v, int origin) {
            return origin + static_cast<int>(std::lround(v * step));
        };
        crop = Clipped({place(*std::min_element(xs, xs + 4) - reach, zone.Left),
                        place(*std::min_element(ys, ys + 4) - reach, zone.Top),
                        place(*std::max_element(xs, xs + 4) + reach + 1, zone.Left),
                        place(*std::max_element(ys, ys + 4) + reach + 1, zone.Top)},
                       zone.Right, zone.Bottom);
        if (EmptyZone(crop))
            crop = zone;
    }
    // A crop around three finders that were not the symbol's (ticked boxes beside it)
    // must not hide the symbol: the whole zone gets its turn.
    bool read = decoder.Decode(GreyCrop(image, crop, module));
    bool seen = decoder.FindersSeen();
    if (!read && !(crop == zone)) {
        read = decoder.Decode(GreyCrop(image, zone, module));
        seen = seen || decoder.FindersSeen();
    }
    if (read) {
        const std::optional<long> number = CoverPatientNumber(decoder.Text());
        // Every cover sheet carries a version 1 symbol; a larger one holding digits is
        // someone else's code, and the intake itself reads version 1 only after its first
        // read.
        if (number && decoder.Decorder().Version() == 1) {
            result.Read = ZoneRead::Number;
            result.Patient = *number;
        } else {
            result.Read = ZoneRead::Unreadable;
        }
        return result;
    }
    if (sighting.Symbol || seen)
        result.Read = ZoneRead::Unreadable;
    return result;
}

// The pixel size of a module of the layout's symbol on a page of that size.
double ModulePixels(const TRegistory& settings, int pageWidth, int pageHeight) {
    return SymbolOf(settings).Module * PixelsPerDot(settings, pageWidth, pageHeight);
}

CoverSheetZone Scaled(const CoverSheetZone& z, double by) {
    return {static_cast<int>(std::floor(z.Left * by)), static_cast<int>(std::floor(z.Top * by)),
            static_cast<int>(std::ceil(z.Right * by)), static_cast<int>(std::ceil(z.Bottom * by))};
}

// The check of one page given as `image`, a picture of the page at `scale` of its own size
// (pageWidth x pageHeight).
CoverSheetVerdict Check(const Bitmap& image, double scale, int pageWidth, int pageHeight,
                        const TRegistory& settings, const std::optional<CoverSheetZone>& frame,
                        TQRDecode& decoder) {
    const CoverSheetZone upright = CoverSheetZoneOf(settings, pageWidth, pageHeight, frame);
    const CoverSheetZone turned = Turned(upright, pageWidth, pageHeight);
    const double module = ModulePixels(settings, pageWidth, pageHeight) * scale;
    // A fine scan is looked at reduced to about kReadModule pixels per module.
    const int step = std::max(1, static_cast<int>(module / kReadModule));
    auto read = [&](const CoverSheetZone& zone) {
        return ReadZone(image, Clipped(Scaled(zone, scale), image.Width(), image.Height()), module,
                        step, decoder);
    };

    const ZoneResult first = read(upright);
    if (first.Read == ZoneRead::Number)
        return {CoverSheetKind::Cover, first.Patient, false};
    const ZoneResult second = read(turned);
    if (second.Read == ZoneRead::Number)
        return {CoverSheetKind::Cover, second.Patient, true};
    if (first.Read == ZoneRead::Unreadable)
        return {CoverSheetKind::Unreadable, 0, false};
    if (second.Read == ZoneRead::Unreadable)
        return {CoverSheetKind::Unreadable, 0, true};
    return {};
}

// The exact extension test of the intake: "X.DCM" goes to the imaging library.
bool IsDicomPath(std::string_view path) {
    return path.size() >= 4 && path.substr(path.size() - 4) == ".dcm";
}

} // namespace

CoverSheetZone CoverSheetZoneOf(const TRegistory& settings, int pageWidth, int pageHeight,
                                const std::optional<CoverSheetZone>& drawnFrame) {
    if (pageWidth <= 0 || pageHeight <= 0)
        return {};
    if (drawnFrame)
        return Clipped(*drawnFrame, pageWidth, pageHeight);
    const LayoutSymbol s = SymbolOf(settings);
    const double perDot = PixelsPerDot(settings, pageWidth, pageHeight);
    const double panel = PanelDensity(settings);
    const double farX = s.Left + s.Side, farY = s.Top + s.Side;
    const double marginX = kMarginMm / 25.4 * panel + kScaleSlack * std::abs(farX);
    const double marginY = kMarginMm / 25.4 * panel + kScaleSlack * std::abs(farY);
    auto px = [&](double dots) { return static_cast<int>(std::clamp(dots * perDot, -1e9, 1e9)); };
    return Clipped({px(std::floor(s.Left - marginX)), px(std::floor(s.Top - marginY)),
                    px(std::ceil(farX + marginX)), px(std::ceil(farY + marginY))},
                   pageWidth, pageHeight);
}

CoverSheetVerdict CheckCoverSheet(const Bitmap& page, const TRegistory& settings,
                                  const std::optional<CoverSheetZone>& drawnFrame,
                                  TQRDecode& decoder) {
    if (page.Empty())
        return {};
    return Check(page, 1.0, page.Width(), page.Height(), settings, drawnFrame, decoder);
}

CoverSheetVerdict CheckCoverSheetFile(const std::string& sjisPath, const TRegistory& settings,
                                      const std::optional<CoverSheetZone>& drawnFrame,
                                      TQRDecode& decoder) {
    std::optional<ThumbnailSource> decoded;
    return CheckCoverSheetFile(sjisPath, settings, drawnFrame, decoder, decoded);
}

CoverSheetVerdict CheckCoverSheetFile(const std::string& sjisPath, const TRegistory& settings,
                                      const std::optional<CoverSheetZone>& drawnFrame,
                                      TQRDecode& decoder, std::optional<ThumbnailSource>& decoded) {
    decoded.reset();
    if (IsDicomPath(sjisPath))
        return {};
    const std::optional<std::string> content = ReadWholeFile(sjisPath);
    if (!content)
        return {};
    // A JPEG page is decoded at the largest reduction that keeps kReadModule pixels per
    // module: the box is the page size at which the layout's modules are that large.
    const double pixelsPerDot = kReadModule / SymbolOf(settings).Module;
    const int boxWidth =
        static_cast<int>(std::ceil(std::max(settings.PageWidth, 1) * pixelsPerDot));
    const int boxHeight =
        static_cast<int>(std::ceil(std::max(settings.PageHeight, 1) * pixelsPerDot));
    decoded = DecodeImageForThumbnail(*content, boxWidth, boxHeight);
    const std::optional<ThumbnailSource>& source = decoded;
    if (!source || source->Image.Empty() || source->FullWidth <= 0 || source->FullHeight <= 0)
        return {};
    const double scale = static_cast<double>(source->Image.Width()) / source->FullWidth;
    return Check(source->Image, scale, source->FullWidth, source->FullHeight, settings, drawnFrame,
                 decoder);
}

} // namespace pendlar
