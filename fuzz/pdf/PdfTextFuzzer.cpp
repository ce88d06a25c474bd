// Any byte string a chart can carry (cut by bytes, or plainly not Shift-JIS) goes through the
// text forms of the writer and through the measuring and wrapping of the canvas with a fixed
// and a proportional Japanese font, without a crash and with well-formed results.
#include "pdf/PdfDoc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

pendlar::TPdfDoc& Document() {
    static pendlar::TPdfDoc* doc = [] {
        auto* d = new pendlar::TPdfDoc();
        d->NewDoc();
        d->AddPage();
        return d;
    }();
    return *doc;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pendlar;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Plain ASCII as a literal string; anything else as UTF-16BE hexadecimal after the
    // byte-order mark alone, at least one code unit per character.
    std::string written = PdfTextString(text);
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        Require(written.front() == '(' && written.back() == ')');
    } else {
        Require(written.rfind("<FEFF", 0) == 0 && written.back() == '>');
        Require((written.size() - 6) % 4 == 0);
        Require((written.size() - 6) / 4 >= static_cast<std::size_t>(CharCount(text)));
        Require(written.find_first_not_of("0123456789ABCDEF", 1) == written.size() - 1);
        // No language escape: U+001B is never a code unit of a text written here unless
        // the text holds the control byte itself.
        if (text.find('\x1b') == std::string::npos)
            for (std::size_t i = 5; i + 4 < written.size(); i += 4)
                Require(written.compare(i, 4, "001B") != 0);
    }
    std::string name = PdfNameString(text);
    for (char c : name)
        Require(c > 0x20 && c < 0x7F);
    Require(CharCount(text) <= static_cast<int>(text.size()));

    TPdfDoc& doc = Document();
    TPdfCanvas* canvas = doc.GetCanvas();
    auto* contents = dynamic_cast<TPdfStream*>(canvas->GetPage()->Lookup("Contents"));
    for (const char* font : {"Gothic", "PMincyo,Bold"}) {
        canvas->SetFont(font, 10);
        canvas->SetLeading(12);
        double width = canvas->TextWidth(text);
        Require(width >= 0);
        int fit = canvas->FitLength(text, 100);
        Require(fit >= 0 && fit <= static_cast<int>(text.size()));
        canvas->TextInRect({0, 100, 100, 80}, text, TextAlignment::Center, true);
        canvas->TextInRectWrapped({0, 800, 200, 0}, text, true);
        contents->Stream().clear();
    }
    return 0;
}
