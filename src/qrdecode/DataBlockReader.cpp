/*
 * Turns the corrected codewords into text by pulling bit fields through one cursor (index_, bit_).
 * Read takes a four-bit mode, then a count whose width CharacterCountBits sets for the version and
 * mode, and hands the segment to the reader for that mode. Every reader draws on ReadBits and
 * checks overrun_, which stays set once raised and pins the cursor at the end. mode_ and count_
 * keep the last segment's header after a failure.
 */
#include "qrdecode/DataBlockReader.h"

#include "qrdecode/SymbolTables.h"

namespace pendlar {
namespace {

constexpr int kModeTerminator = 0;
constexpr int kModeNumeric = 1;
constexpr int kModeAlphanumeric = 2;
constexpr int kModeByte = 4;
constexpr int kModeKanji = 8;

} // namespace

TDataBlockReader::TDataBlockReader(std::vector<std::uint8_t> codewords, int version)
    : codewords_(std::move(codewords)), version_(version) {}

int TDataBlockReader::BitsLeft() const {
    if (index_ >= codewords_.size())
        return 0;
    // Whole codewords after the current one, plus bit_ + 1 bits still in it: three codewords with
    // index_ 1 and bit_ 4 leave 8 + 5 = 13.
    return static_cast<int>(codewords_.size() - index_ - 1) * 8 + bit_ + 1;
}

std::uint32_t TDataBlockReader::ReadBits(int bits) {
    // A request longer than what remains reads nothing; moving index_ to the end makes BitsLeft 0
    // for every later call.
    if (bits > BitsLeft()) {
        overrun_ = true;
        index_ = codewords_.size();
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        value = (value << 1) | ((codewords_[index_] >> bit_) & 1u);
        // Past the least significant bit, the cursor moves on to the next codeword's most
        // significant bit.
        if (--bit_ < 0) {
            bit_ = 7;
            ++index_;
        }
    }
    return value;
}

bool TDataBlockReader::Read(std::string& text) {
    for (;;) {
        // Fewer than four bits left is a terminator cut short by the end of the data.
        if (BitsLeft() < 4)
            return true;
        mode_ = static_cast<int>(ReadBits(4));
        TSegmentMode mode;
        switch (mode_) {
        case kModeNumeric:
            mode = TSegmentMode::Numeric;
            break;
        case kModeAlphanumeric:
            mode = TSegmentMode::Alphanumeric;
            break;
        case kModeByte:
            mode = TSegmentMode::Byte;
            break;
        case kModeKanji:
            mode = TSegmentMode::Kanji;
            break;
        case kModeTerminator:
            return true;
        default:
            // ECI, FNC1, structured append, Hanzi or no mode at all. Stopping here would
            // hand over the text read so far as if it were the whole: "12345" of "12345"
            // + ECI + "678" is a valid patient number, and someone else's.
            return false;
        }
        // The count's width depends on version and mode; running out of bits here fails the read
        // rather than ending it.
        count_ = static_cast<int>(ReadBits(CharacterCountBits(version_, mode)));
        if (overrun_)
            return false;
        bool ok = false;
        switch (mode) {
        case TSegmentMode::Numeric:
            ok = ReadNumeric(text);
            break;
        case TSegmentMode::Alphanumeric:
            ok = ReadAlphanumeric(text);
            break;
        case TSegmentMode::Byte:
            ok = ReadBytes(text);
            break;
        case TSegmentMode::Kanji:
            ok = ReadKanji(text);
            break;
        }
        if (!ok || overrun_)
            return false;
    }
}

bool TDataBlockReader::ReadNumeric(std::string& text) {
    int left = count_;
    while (left > 0) {
        const int digits = left >= 3 ? 3 : left;
        // Three digits take 10 bits, two take 7 and one takes 4, so a count of 5 reads 10 bits and
        // then 7.
        const int bits = digits == 3 ? 10 : digits == 2 ? 7 : 4;
        const std::uint32_t value = ReadBits(bits);
        const std::uint32_t limit = digits == 3 ? 999 : digits == 2 ? 99 : 9;
        // A 10-bit group above 999 (it can reach 1023) or a 7-bit group above 99 holds no valid
        // digits.
        if (overrun_ || value > limit)
            return false;
        // Leading zeros are part of the text: a patient number 00123 stays 00123.
        char group[3];
        std::uint32_t v = value;
        for (int i = digits - 1; i >= 0; --i) {
            group[i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        text.append(group, static_cast<std::size_t>(digits));
        left -= digits;
    }
    return true;
}

bool TDataBlockReader::ReadAlphanumeric(std::string& text) {
    int left = count_;
    while (left > 0) {
        if (left >= 2) {
            // A pair is packed as 45 × first + second, so 1000 gives indices 22 and 10; 11 bits
            // reach 2047, so 2025 and above are refused.
            const std::uint32_t value = ReadBits(11);
            if (overrun_ || value >= 45 * 45)
                return false;
            text += kAlphanumericSet[value / 45];
            text += kAlphanumericSet[value % 45];
            left -= 2;
        } else {
            const std::uint32_t value = ReadBits(6);
            if (overrun_ || value >= 45)
                return false;
            text += kAlphanumericSet[value];
            left -= 1;
        }
    }
    return true;
}

bool TDataBlockReader::ReadBytes(std::string& text) {
    for (int i = 0; i < count_; ++i) {
        const std::uint32_t value = ReadBits(8);
        if (overrun_)
            return false;
        text += static_cast<char>(value);
    }
    return true;
}

bool TDataBlockReader::ReadKanji(std::string& text) {
    for (int i = 0; i < count_; ++i) {
        const std::uint32_t a = ReadBits(13);
        if (overrun_)
            return false;
        // Maps 13 bits to a Shift-JIS code: 426 is 2 × 0xC0 + 0x2A, so w is 0x22A, and adding
        // 0x8140 gives 0x836A; a larger w is shifted by 0xC140 instead. The high byte goes first.
        const std::uint32_t w = (a / 0xC0) * 0x100 + (a % 0xC0);
        const std::uint32_t code = w + 0x8140 <= 0x9FFC ? w + 0x8140 : w + 0xC140;
        text += static_cast<char>((code >> 8) & 0xFF);
        text += static_cast<char>(code & 0xFF);
    }
    return true;
}

} // namespace pendlar
