// The quick look for finder patterns before a decode, and what a failed decode tells of
// the finders it saw: a symbol the decoder could start on must never pass for plain paper.
#include "qrdecode/FinderScout.h"
#include "SymbolMaker.h"
#include "TempDir.h"
#include "qrdecode/QRDecode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pendlar {
namespace {

using test::Encode;
using test::QrMode;
using test::Render;
using test::RenderOptions;

TPlaneInteger GreyOf(const Bitmap& image) {
    TPlaneInteger grey(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            grey.Set(x, y, image.Pixel(x, y).G);
    return grey;
}

// Paper of one grey with sensor noise of about `spread` levels either way.
Bitmap Paper(int side, int level, int spread) {
    Bitmap image(side, side);
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            const int v = level + static_cast<int>(state >> 24) % (2 * spread + 1) - spread;
            const auto g = static_cast<std::uint8_t>(v);
            image.SetPixel(x, y, {g, g, g});
        }
    return image;
}

RenderOptions Options(double module, double angle, int dark, int light) {
    RenderOptions o;
    o.ModuleSize = module;
    o.QuietZone = 6;
    o.Angle = angle;
    o.Dark = {static_cast<std::uint8_t>(dark), static_cast<std::uint8_t>(dark),
              static_cast<std::uint8_t>(dark)};
    o.Light = {static_cast<std::uint8_t>(light), static_cast<std::uint8_t>(light),
               static_cast<std::uint8_t>(light)};
    return o;
}

TEST(FinderScoutTest, SeesEverySymbolAndNothingOnPaper) {
    ASSERT_TRUE(test::HaveProgram("qrencode"));
    const auto symbol = Encode("10483", 1, 'L', QrMode::Byte);
    ASSERT_TRUE(symbol);
    test::QrMatrix damaged = *symbol;
    test::DamageCodewords(damaged, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Bitmap whole = Render(*symbol, Options(4, 0, 40, 220));
    Bitmap twoFinders(whole.Width(), whole.Height() / 2);
    for (int y = 0; y < twoFinders.Height(); ++y)
        for (int x = 0; x < twoFinders.Width(); ++x)
            twoFinders.SetPixel(x, y, whole.Pixel(x, y));

    const struct {
        const char* Name;
        Bitmap Image;
        bool Symbol;
        double Module; // with Symbol
    } cases[] = {
        {"4 px per module", whole, true, 4},
        {"2 px per module, turned 30°", Render(*symbol, Options(2, 30, 40, 220)), true, 2},
        {"upside down", Render(*symbol, Options(3, 180, 40, 220)), true, 3},
        {"grey ink 20 levels from the paper", Render(*symbol, Options(4, 0, 200, 220)), true, 4},
        {"data beyond correction", Render(damaged, Options(4, 0, 40, 220)), true, 4},
        {"two finders", twoFinders, false, 0},
        {"noisy paper", Paper(150, 220, 6), false, 0},
        {"ink as pale as the noise", Render(*symbol, Options(4, 0, 212, 220)), false, 0},
        {"nothing", Bitmap(), false, 0},
    };
    for (const auto& c : cases) {
        TFinderScout scout;
        const TFinderSighting s = scout.Look(GreyOf(c.Image));
        EXPECT_EQ(s.Symbol, c.Symbol) << c.Name;
        if (c.Symbol) {
            EXPECT_GE(s.Candidates, 3) << c.Name;
            EXPECT_NEAR(s.Module, c.Module, 0.5) << c.Name;
        }
    }
    // Nothing to find on plain paper, not even a candidate.
    TFinderScout scout;
    EXPECT_EQ(scout.Look(GreyOf(Paper(150, 220, 6))).Candidates, 0);
    // The corner finder of an upright symbol lies 3.5 modules inside its quiet zone.
    const TFinderSighting upright = scout.Look(GreyOf(whole));
    EXPECT_NEAR(upright.Centres[0].X, (6 + 3.5) * 4, 2);
    EXPECT_NEAR(upright.Centres[0].Y, (6 + 3.5) * 4, 2);
}

// A failed decode tells a symbol it could not read from a crop without one, whichever of
// its two looks found the finders.
TEST(FinderScoutTest, DecoderTellsWhetherItSawFinders) {
    ASSERT_TRUE(test::HaveProgram("qrencode"));
    const auto symbol = Encode("10483", 1, 'L', QrMode::Byte);
    ASSERT_TRUE(symbol);
    test::QrMatrix damaged = *symbol;
    test::DamageCodewords(damaged, {0, 1, 2, 3});
    // Under a shadow over its left third the one threshold of the first look loses the
    // left finders; the second look's local threshold keeps them.
    Bitmap shaded = Render(damaged, Options(4, 0, 60, 210));
    for (int y = 0; y < shaded.Height(); ++y)
        for (int x = 0; x < shaded.Width() / 3; ++x) {
            const auto v = static_cast<std::uint8_t>(shaded.Pixel(x, y).G / 2);
            shaded.SetPixel(x, y, {v, v, v});
        }

    TQRDecode decoder;
    EXPECT_TRUE(decoder.Decode(Render(*symbol)));
    EXPECT_TRUE(decoder.FindersSeen());
    EXPECT_FALSE(decoder.Decode(Render(damaged)));
    EXPECT_TRUE(decoder.FindersSeen());
    EXPECT_FALSE(decoder.Decode(Paper(150, 220, 6)));
    EXPECT_FALSE(decoder.FindersSeen());
    EXPECT_FALSE(decoder.Decode(shaded));
    EXPECT_FALSE(decoder.Decorder().Reader().Coordinates().Finders().Confirmed());
    EXPECT_TRUE(decoder.FindersSeen());
    EXPECT_FALSE(decoder.Decode(Bitmap()));
    EXPECT_FALSE(decoder.FindersSeen());
}

} // namespace
} // namespace pendlar
