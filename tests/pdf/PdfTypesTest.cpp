/*
 * Pins the exact text that each PDF object type writes through WriteObject, and the rules behind
 * it. Text strings are written as escaped literals or as hex UTF-16BE, names are escaped with #XX,
 * and content numbers are cut to two decimals. Arrays and dictionaries own their direct items and
 * write indirect ones as references resolved through a TPdfXref registry. The registry tests cover
 * free entry 0, numbering from 1 and the fixed-width entry lines. The last test pins each misuse
 * to its exception type and message.
 */
#include "pdf/PdfTypes.h"

#include "PdfTestSupport.h"

#include <functional>

namespace pendlar {
namespace {

using test::ExpectFailure;
using test::WriteObject;

const std::string kNihon = "\x93\xfa\x96\x7b"; // 日本

TEST(PdfObjects, WrittenForms) {
    auto dictionaryAllHidden = [] {
        auto d = std::make_unique<TPdfDictionary>();
        d->PutHidden("_Font", new TPdfName("Arial"));
        d->PutHidden("Widths", new TPdfArray(nullptr, {1, 2}));
        return std::unique_ptr<TPdfObject>(std::move(d));
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TPdfObject>()> make;
        std::string written;
    } cases[] = {
        {"plain ASCII keeps its bytes", [] { return std::make_unique<TPdfText>("ab(c)\\d ~"); },
         "(ab\\(c\\)\\\\d ~)"},
        {"half-width katakana only", [] { return std::make_unique<TPdfText>("\xca\xdd\xb6\xb8"); },
         "<FEFFFF8AFF9DFF76FF78>"},
        {"control bytes", [] { return std::make_unique<TPdfText>("\r\n\t\b\f"); },
         "(\\r\\n\\t\\b\\f)"},
        {"empty text", [] { return std::make_unique<TPdfText>(""); }, "()"},
        {"double-byte text", [] { return std::make_unique<TPdfText>("A" + kNihon); },
         "<FEFF004165E5672C>"},
        {"lone lead byte at the end", [] { return std::make_unique<TPdfText>("ab\x82"); },
         "<FEFF00610062FFFD>"},
        {"invalid pair in the middle",
         [] {
             // A lead byte followed by a byte that cannot finish a pair becomes one FFFD, and the
             // A after it still comes through as 0041.
             return std::make_unique<TPdfText>("\x82"
                                               "A" +
                                               kNihon);
         },
         "<FEFFFFFD004165E5672C>"},
        {"empty name", [] { return std::make_unique<TPdfName>(""); }, "/"},
        {"comma stays", [] { return std::make_unique<TPdfName>("Gothic,Bold"); }, "/Gothic,Bold"},
        {"space in a name", [] { return std::make_unique<TPdfName>("A B"); }, "/A#20B"},
        {"delimiters in a name", [] { return std::make_unique<TPdfName>("#%()/<>[]{}"); },
         "/#23#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {"bytes outside ASCII", [] { return std::make_unique<TPdfName>("\x7f\xe9\x01"); },
         "/#7F#E9#01"},
        {"integer", [] { return std::make_unique<TPdfNumber>(-42); }, "-42"},
        {"real one", [] { return std::make_unique<TPdfReal>(1); }, "1"},
        {"real half", [] { return std::make_unique<TPdfReal>(0.5); }, "0.5"},
        {"real third", [] { return std::make_unique<TPdfReal>(1.0 / 3); }, "0.333333333333333"},
        {"real minus zero", [] { return std::make_unique<TPdfReal>(-0.0); }, "0"},
        {"true", [] { return std::make_unique<TPdfBoolean>(true); }, "true"},
        {"false", [] { return std::make_unique<TPdfBoolean>(false); }, "false"},
        {"null", [] { return std::make_unique<TPdfNull>(); }, "null"},
        {"array",
         [] {
             // Every array item is written followed by a space, hence the space before the closing
             // bracket; an empty array writes [] with none.
             return std::make_unique<TPdfArray>(
                 nullptr, std::initializer_list<std::int32_t>{0, 0, 596, 842});
         },
         "[0 0 596 842 ]"},
        {"empty array", [] { return std::make_unique<TPdfArray>(); }, "[]"},
        {"empty dictionary", [] { return std::make_unique<TPdfDictionary>(); }, "<<\r\n>>"},
        {"all-hidden dictionary", dictionaryAllHidden, "<<\r\n>>"},
        {"empty stream", [] { return std::make_unique<TPdfStream>(); },
         "<<\r\n/Length 0\r\n/Filter []\r\n>>\r\nstream\r\n\nendstream"},
        {"raw bytes", [] { return std::make_unique<TPdfBinary>("<00 FF >"); }, "<00 FF >"},
        {"reference", [] { return TPdfVirtualObject::CreateVirtual(12); }, "12 0 R"},
    };
    // Text that is all plain ASCII stays a literal with parentheses and backslash escaped, but any
    // other byte, even single-byte half-width katakana, turns the whole string into hex UTF-16BE
    // after a FEFF mark; names escape spaces, delimiters and bytes outside printable ASCII as #XX.
    for (const auto& c : cases)
        EXPECT_EQ(WriteObject(*c.make()), c.written) << c.what;
}

TEST(PdfObjects, StreamLengthFollowsTheBufferAndKeepsItsPlace) {
    TPdfStream stream;
    stream.Attributes()->PutName("Type", "XObject");
    stream.Stream() = "abc\n";
    // Length is taken from the buffer at write time and written first, then Filter, then the
    // caller's entries; a newline is added before endstream even when the data already ends in
    // one.
    EXPECT_EQ(
        WriteObject(stream),
        "<<\r\n/Length 4\r\n/Filter []\r\n/Type /XObject\r\n>>\r\nstream\r\nabc\n\nendstream");
}

TEST(PdfObjects, NumberFormats) {
    struct Case {
        double value;
        const char* content;
    } cases[] = {
        {12.345, "12.35"}, {596, "596"},        {128.0 / 255, "0.5"}, {-3.14159, "-3.13"},
        {-0.005, "0"},     {0.004, "0"},        {-0.006, "0"},        {1000000, "1000000"},
        {0.1, "0.1"},      {-250.5, "-250.49"},
    };
    // Every case fits one rule: multiply by 100, add 0.5, drop the fraction toward zero, then
    // write at most two decimals without trailing zeros; 12.345 gives 1235 and so 12.35, and
    // -3.14159 gives -313.659, cut to -313, written -3.13.
    for (const auto& c : cases)
        EXPECT_EQ(FormatContentNumber(c.value), c.content) << c.value;
    // D: followed by a four-digit year and two-digit month, day, hour, minute and second,
    // zero-padded as the second case shows.
    EXPECT_EQ(PdfDateString({2006, 11, 17, 14, 25, 6}), "D:20061117142506");
    EXPECT_EQ(PdfDateString({2024, 1, 2, 3, 4, 5}), "D:20240102030405");
}

TEST(PdfObjects, DoubleByteTestAndCharacterCount) {
    struct Case {
        std::string text;
        bool multiByte;
        int count;
    } cases[] = {
        {"", false, 0},
        {"abc", false, 3},
        {"\xb1\xb2", false, 2},
        {kNihon, true, 2},
        {"A" + kNihon + "B", true, 4},
        {"ab\x82", true, 3},
    };
    // Only a double-byte lead byte makes a string multi-byte: the two high single-byte values
    // count as two characters, and a lone lead byte at the end still counts as multi-byte and as
    // one character.
    for (const auto& c : cases) {
        EXPECT_EQ(HasMultiByteString(c.text), c.multiByte) << c.text;
        EXPECT_EQ(CharCount(c.text), c.count) << c.text;
    }
}

TEST(PdfObjects, SourceDateEpochIsNowInUtc) {
    // The epoch seconds are read in UTC and give the same stamp as the fixed value in
    // NumberFormats; a value that is not a number is not taken as that time. EXPECT does not stop
    // the test, so unsetenv still runs and later tests see no override.
    setenv("SOURCE_DATE_EPOCH", "1163773506", 1);
    EXPECT_EQ(PdfDateString(PdfDateTime::Now()), "D:20061117142506");
    setenv("SOURCE_DATE_EPOCH", "not a number", 1);
    EXPECT_NE(PdfDateString(PdfDateTime::Now()), "D:20061117142506");
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST(PdfArrays, AppendOwnsDirectItemsAndReferencesIndirectOnes) {
    TPdfXref xref;
    auto* target = xref.AddObject(std::make_unique<TPdfDictionary>(&xref));
    TPdfArray array(&xref);
    auto* name = new TPdfName("X");
    // Appending the pointer the array already holds is ignored, while each append of an indirect
    // object adds one more reference; ItemAt resolves references through the registry, so
    // ItemAt(1) is the target, and index 4 lies past the three items.
    array.Append(name);
    array.Append(name); // the same direct object twice: one item
    array.Append(target);
    array.Append(target); // an indirect object twice: two references
    EXPECT_EQ(WriteObject(array), "[/X 1 0 R 1 0 R ]");
    EXPECT_EQ(array.ItemAt(1), target);
    EXPECT_EQ(array.ItemAt(4), nullptr);
    EXPECT_EQ(array.FindName("X"), name);
    EXPECT_TRUE(array.RemoveName("X"));
    EXPECT_FALSE(array.RemoveName("X"));
    EXPECT_EQ(WriteObject(array), "[1 0 R 1 0 R ]");

    TPdfArray detached; // no registry: references cannot be resolved
    detached.Append(target);
    EXPECT_EQ(detached.ItemAt(0), nullptr);
}

TEST(PdfDictionaries, PutMovesAnExistingKeyToTheEnd) {
    TPdfXref xref;
    auto* pages = xref.AddObject(std::make_unique<TPdfDictionary>(&xref));
    TPdfDictionary d(&xref);
    d.PutName("Type", "Catalog");
    d.Put("Pages", pages);
    d.PutNumber("Count", 1);
    // Putting a key that already exists moves it to the end, so the order becomes Type, Count,
    // Pages and ItemCount stays 3.
    d.Put("Pages", pages);
    EXPECT_EQ(WriteObject(d), "<<\r\n/Type /Catalog\r\n/Count 1\r\n/Pages 1 0 R\r\n>>");
    EXPECT_EQ(d.Lookup("Pages"), pages);
    EXPECT_EQ(d.ItemCount(), 3u);

    // Putting the value a key already holds must not free it on the way.
    auto* kids = new TPdfArray(&xref);
    d.Put("Kids", kids);
    d.PutName("Last", "x");
    d.Put("Kids", kids);
    // After the second Kids put the order is Type, Count, Pages, Last, Kids, which puts Kids at
    // index 4.
    EXPECT_EQ(d.ItemAt(4).Key(), "Kids");
    EXPECT_EQ(d.LookupArray("Kids"), kids);

    d.Remove("Count");
    d.Remove("Missing");
    EXPECT_EQ(d.Lookup("Count"), nullptr);
    EXPECT_EQ(d.Lookup("type"), nullptr); // keys compare case-sensitively
    EXPECT_EQ(d.TypeOf(), "Catalog");
    // TypeOf reads the Type name entry and gives an empty string when there is none.
    EXPECT_EQ(TPdfDictionary().TypeOf(), "");
    // A typed lookup of a value of another kind finds nothing rather than a wrong object.
    EXPECT_EQ(d.LookupNumber("Type"), nullptr);
}

TEST(PdfXref, EntriesAndFrameLines) {
    TPdfXref xref;
    // A new registry holds only entry 0, a free entry with no object, so the first object added
    // gets number 1.
    ASSERT_EQ(xref.ItemCount(), 1u);
    EXPECT_EQ(xref.Items(0).EntryType, 'f');
    EXPECT_EQ(xref.ObjectAt(0), nullptr);
    auto* object = new TPdfNull();
    EXPECT_EQ(xref.AddObject(object), 1);
    EXPECT_EQ(object->ObjectType(), ObjectKind::Indirect);
    EXPECT_EQ(object->ObjectNumber(), 1);
    EXPECT_EQ(xref.ObjectAt(1), object);
    EXPECT_EQ(xref.ObjectAt(2), nullptr);
    EXPECT_EQ(WriteObject(*object), "1 0 R");

    struct Line {
        std::int64_t offset;
        std::uint16_t generation;
        char type;
        const char* written;
    } lines[] = {
        {1234, 0, 'n', "0000001234 00000 n\r\n"},
        {-1, 0, 'n', "0000000000 00000 n\r\n"},
        {0, 65535, 'f', "0000000000 65535 f\r\n"},
        {12345678901, 0, 'n', "12345678901 00000 n\r\n"},
    };
    // Each line is a 10-digit offset, a 5-digit generation, the type and CRLF, 20 bytes; a
    // negative offset is written as zeros, and an offset over ten digits widens the field rather
    // than being cut.
    for (const auto& l : lines) {
        TPdfXrefEntry entry;
        entry.ByteOffset = l.offset;
        entry.GenerationNumber = l.generation;
        entry.EntryType = l.type;
        PdfStringOutStream out;
        entry.SaveToStream(out);
        EXPECT_EQ(out.Data(), l.written);
    }
}

TEST(PdfObjects, Failures) {
    ExpectFailure<EPdfInvalidOperation>(
        [] {
            TPdfNull direct;
            PdfStringOutStream out;
            direct.WriteIndirect(out);
        },
        "internal error wrong object type");
    ExpectFailure<std::runtime_error>([] { TPdfVirtualObject reference; },
                                      "virtualObject must be create by CreateVirtual method.");
    // A null value is refused both by the element constructor and by Put.
    ExpectFailure<EPdfInvalidValue>([] { TPdfDictionaryElement element("Key", nullptr); },
                                    "internal error. wrong object.");
    ExpectFailure<EPdfInvalidValue>([] { TPdfDictionary().Put("Key", nullptr); },
                                    "internal error. wrong object.");
    TPdfXref xref;
    auto* registered = xref.AddObject(std::make_unique<TPdfNull>());
    // Adding an object that is already registered, or a reference, is refused and adds no entry;
    // ItemCount 2 is entry 0 plus the one registered object.
    ExpectFailure<EPdfInvalidOperation>([&] { xref.AddObject(registered); },
                                        "AddObject --wrong object type.");
    auto reference = TPdfVirtualObject::CreateVirtual(1);
    ExpectFailure<EPdfInvalidOperation>([&] { xref.AddObject(reference.get()); },
                                        "AddObject --wrong object type.");
    EXPECT_EQ(xref.ItemCount(), 2u);
}

} // namespace
} // namespace pendlar
