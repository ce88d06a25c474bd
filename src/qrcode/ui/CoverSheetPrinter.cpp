/*
 * Builds and draws one cover sheet: the ten text items and a QR symbol of a patient number.
 * CoverSheetFor gathers the items from the settings, the captions from the samples, the values
 * from the caller and the symbol picture from CoverSymbolFor. PrintCoverSheet then paints that
 * page through a painter whose printer SetUpCoverPrinter has prepared beforehand. Design positions
 * are in design dots and become printer dots by ScaleToPrinter with the print and panel densities.
 * SetUpCoverSymbol and CoverSymbolPrintable give every symbol the same settings and the same fit
 * rule.
 */
#include "qrcode/ui/CoverSheetPrinter.h"

#include "qrcode/CoverSheetGeometry.h"
#include "qrcode/ui/CoverSheetFont.h"
#include "qrcode/ui/QRCode.h"
#include "util/Sjis.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace pendlar {

// Index order here must match CoverItemRecords and the designer's labels, so one index names one
// item everywhere.
const std::array<const char*, kCoverItemCount>& CoverItemSamples() {
    static const std::array<const char*, kCoverItemCount> samples = {
        "患者番号", "氏名",         "性別", "生年月日", "住所",
        "99999999", "カルテ　太郎", "男性", "2000.1.1", "日本県美国市山手　"};
    return samples;
}

std::array<TCoverItemRecord*, kCoverItemCount> CoverItemRecords(TRegistory& s) {
    return {&s.lblIdno,   &s.lblName,   &s.lblSex,   &s.lblBirth,   &s.lblAddress,
            &s.labelIdno, &s.labelName, &s.labelSex, &s.labelBirth, &s.labelAddress};
}

// Symbol drawing is switched off while the settings change, and the state it had on entry is put
// back at the end.
void SetUpCoverSymbol(QRCodeCore& core, int pxmag) {
    const bool enabled = core.SymbolEnabled();
    core.SetSymbolEnabled(false);
    core.SetMatch(false);
    core.SetControlSize(kCoverSymbolArea, kCoverSymbolArea);
    core.SetVersion(1);
    core.SetEclevel(0);
    core.SetEmode(2);
    core.SetMasktype(0);
    core.SetPxmag(pxmag);
    core.SetSymbolEnabled(enabled);
}

// A symbol exactly filling the area passes; one dot more to the right or below on either axis
// fails, as does one that was never displayed.
bool CoverSymbolPrintable(const QRCodeCore& core) {
    return core.SymbolDisped() && core.SymbolLeft() + core.SymbolWidthA() <= kCoverSymbolArea &&
           core.SymbolTop() + core.SymbolHeightA() <= kCoverSymbolArea;
}

// SetUpCoverSymbol restores the disabled state set just before, so the code is in place before the
// symbol is enabled. Each call works on its own core, so the designer's shown symbol is left as it
// was.
QImage CoverSymbolFor(int pxmag, long number, bool* printable) {
    QRCodeCore core;
    core.SetSymbolEnabled(false);
    SetUpCoverSymbol(core, pxmag);
    core.SetCode(std::to_string(number));
    core.SetSymbolEnabled(true);
    if (printable)
        *printable = CoverSymbolPrintable(core);
    QImage picture = TQRCode::ToImage(core.Picture());
    if (picture.isNull()) {
        picture = QImage(kCoverSymbolArea, kCoverSymbolArea, QImage::Format_RGB888);
        picture.fill(Qt::white);
    }
    return picture;
}

std::array<const TCoverItemRecord*, kCoverItemCount> CoverItemRecords(const TRegistory& s) {
    return {&s.lblIdno,   &s.lblName,   &s.lblSex,   &s.lblBirth,   &s.lblAddress,
            &s.labelIdno, &s.labelName, &s.labelSex, &s.labelBirth, &s.labelAddress};
}

// Indices 0-4 take the captions converted to Shift-JIS, and 5-9 take values[i - 5]; for example, i
// = 7 takes values[2], the sex.
CoverSheetPage CoverSheetFor(const TRegistory& settings, const std::array<std::string, 5>& values,
                             long number, bool* shown) {
    CoverSheetPage page;
    const auto records = CoverItemRecords(settings);
    for (int i = 0; i < kCoverItemCount; ++i) {
        page.Items[static_cast<std::size_t>(i)] = *records[static_cast<std::size_t>(i)];
        page.Texts[static_cast<std::size_t>(i)] =
            i < 5 ? SjisOf(CoverItemSamples()[static_cast<std::size_t>(i)])
                  : values[static_cast<std::size_t>(i - 5)];
    }
    page.SymbolLeft = settings.QRCodeImage.Left;
    page.SymbolTop = settings.QRCodeImage.Top;
    page.Symbol = CoverSymbolFor(settings.QRCodeImage.Pxmag, number, shown);
    return page;
}

void SetUpCoverPrinter(QPrinter& printer, const TRegistory& settings) {
    // A panel density below 1 is raised to 1, so the page size below never divides by zero.
    const double panel = settings.PanelDensity < 1.0 ? 1.0 : settings.PanelDensity;
    const double density = std::clamp(settings.PrintDensity, 1.0, 100000.0);
    // A density of 599.6, for example, rounds to a resolution of 600.
    printer.setResolution(static_cast<int>(std::lround(density)));
    printer.setFullPage(true);
    // A real printer keeps the paper chosen in its setup dialog; a PDF file gets the
    // design page's size.
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return;
    // The page size in inches is design dots over panel density: a 1200-dot-wide page at density
    // 200 gives 6 inches.
    const QSizeF inches(settings.PageWidth / panel, settings.PageHeight / panel);
    const QPageSize size(inches, QPageSize::Inch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void PrintCoverSheet(QPainter& painter, const CoverSheetPage& page, TRegistory& settings) {
    if (settings.PanelDensity < 1.0)
        settings.PanelDensity = 1.0;
    const double print = settings.PrintDensity, panel = settings.PanelDensity;
    // The floor on PanelDensity above is written into the settings, so later scaling uses the same
    // value.
    auto S = [&](int v) { return ScaleToPrinter(v, print, panel); };

    painter.save();
    const int w = page.Symbol.width(), h = page.Symbol.height();
    const int k = SymbolMagnification(w, print, panel);
    // A density typed into the settings file by hand could ask for a picture beyond memory.
    constexpr int kMaxSide = 32768;
    // Testing w <= kMaxSide / k rather than w * k <= kMaxSide keeps the product from overflowing.
    // With k of 0 or less, the symbol is skipped but the texts still print.
    if (k > 0 && w > 0 && h > 0 && w <= kMaxSide / k && h <= kMaxSide / k) {
        // Enlarged here by repeating pixels, so no later step can smooth the modules.
        const QImage enlarged =
            page.Symbol.scaled(w * k, h * k, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.drawImage(QPoint(S(page.SymbolLeft), S(page.SymbolTop)), enlarged);
    }

    for (int i = 0; i < kCoverItemCount; ++i) {
        const TCoverItemRecord& item = page.Items[static_cast<std::size_t>(i)];
        if (!item.Print)
            continue;
        // Building the font for the printer device sizes its points at the printer's resolution,
        // not the screen's.
        const QFont font(CoverItemFont(item), painter.device());
        painter.setFont(font);
        painter.setPen(CoverItemColour(item));
        const QFontMetrics fm(font, painter.device());
        // The position is the text's top-left corner, as on the design page.
        painter.drawText(QPoint(S(item.Left), S(item.Top) + fm.ascent()),
                         SjisQString(page.Texts[static_cast<std::size_t>(i)]));
    }
    // Restoring here hands the painter back with the caller's font, pen and render hints.
    painter.restore();
}

} // namespace pendlar
