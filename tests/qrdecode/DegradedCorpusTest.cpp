// The decoder on cover-sheet crops degraded as scanners, faxes and copiers degrade them
// (DegradedCorpus.h): never a text other than the symbol's, and by kind of damage at
// least the share of crops read when the floors below were set. bench/qrdecode compares
// the same crops with zbarimg.
#include "DegradedCorpus.h"
#include "SymbolMaker.h"
#include "qrcode/QRSymbolEncoder.h"
#include "qrdecode/Decorder.h"
#include "qrdecode/FrontImage.h"
#include "qrdecode/QRDecode.h"
#include "qrdecode/TolerantReader.h"

#include <gtest/gtest.h>

#include <map>

namespace pendlar {
namespace {

constexpr int kCropsPerKind = 40;

// Crops read of the 40 of each kind: what the decoder read when they were set, less one
// for the rounding of another compiler. zbarimg reads 36, 39, 33, 39, 39, 40 and 20 of
// them, in this order.
const std::map<std::string, int> kFloors = {
    {"blur", 38}, {"skew", 39},     {"resample", 38}, {"noise", 39},
    {"jpeg", 39}, {"contrast", 39}, {"combined", 36},
};

TEST(DegradedCorpusTest, NoMisreadAndEveryKindAboveItsFloor) {
    const std::vector<test::DegradedCrop> corpus = test::MakeDegradedCorpus(kCropsPerKind);
    ASSERT_EQ(corpus.size(), kFloors.size() * kCropsPerKind);
    // As pendlar-tool qr-read and the first read of the patient check use it, and as the
    // patient check leaves it for the reads after: the default brightness offset of the
    // settings and every symbol read as version 1.
    TQRDecode fresh, asIntake;
    asIntake.SetResolver(1);
    asIntake.SetForceVersion(1);
    std::map<std::string, int> read;
    for (const test::DegradedCrop& crop : corpus)
        for (TQRDecode* decoder : {&fresh, &asIntake}) {
            if (!decoder->Decode(crop.Image))
                continue;
            EXPECT_EQ(decoder->Text(), crop.Number) << crop.Kind << " misread";
            if (decoder == &fresh && decoder->Text() == crop.Number)
                ++read[crop.Kind];
        }
    for (const auto& [kind, floor] : kFloors)
        EXPECT_GE(read[kind], floor) << kind;
}

// The second look alone, on symbols with alignment patterns and version information:
// found as its version, or read as a forced version, and refused as any other.
TEST(DegradedCorpusTest, SecondLookReadsLargerVersions) {
    for (int version : {2, 7, 10}) {
        QRSymbolRequest request;
        const std::string data = "CHART-" + std::to_string(version) + "-0012345678";
        request.Data = data;
        request.Version = version;
        request.Eclevel = 1;
        const QRSymbol symbol = EncodeQRSymbol(request);
        ASSERT_TRUE(symbol.Ok);
        const Bitmap image = test::DegradeSymbol(symbol.Matrix, "skew", 100 + version);
        TFrontImage front;
        front.Binarise(test::ColoursOf(image));

        TTolerantReader reader;
        TDecorder decorder;
        for (int forced : {0, version, version + 1}) {
            std::string text;
            const bool read = reader.Read(front.Grey(), forced, decorder, text);
            EXPECT_EQ(read, forced != version + 1) << version << " forced " << forced;
            if (read) {
                EXPECT_EQ(text, data) << version;
                EXPECT_EQ(decorder.Version(), version);
            }
        }
    }
}

} // namespace
} // namespace pendlar
