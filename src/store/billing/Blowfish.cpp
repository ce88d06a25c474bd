/*
 * Builds the Blowfish key schedule and runs the 16-round Feistel network over a 64-bit block held
 * as two 32-bit halves. The constructor copies the initial P and S tables, folds the key into P,
 * then keeps encrypting one running block to overwrite P and then every S-box entry. EncryptBytes
 * is the byte-level entry on top of EncryptBlock, and DecryptBlock walks the same P entries in
 * reverse.
 */
#include "store/billing/Blowfish.h"

#include <cstring>
#include <utility>

namespace pendlar {

TBlowfish::TBlowfish(std::string_view key) {
    std::memcpy(p_, kBlowfishInitialP, sizeof p_);
    std::memcpy(s_, kBlowfishInitialS, sizeof s_);
    // Returning here also keeps the modulo below from dividing by a length of zero.
    if (key.empty())
        return;
    // Bytes past 72 are ignored and shorter keys repeat: a 5-byte key abcde gives P[0] from
    // a,b,c,d and P[1] from e,a,b,c.
    const std::size_t length = key.size() > 72 ? 72 : key.size();
    std::size_t k = 0;
    for (auto& p : p_) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | static_cast<std::uint8_t>(key[k]);
            k = (k + 1) % length;
        }
        p ^= word;
    }
    // l and r start at zero and carry from call to call: 9 pairs refill P, then 512 pairs (4 boxes
    // of 128) refill S, each encryption using the entries already replaced.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void TBlowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= p_[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[16];
    l ^= p_[17];
    left = l;
    right = r;
}

void TBlowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
    std::uint32_t l = left, r = right;
    // Runs i from 17 down to 2, so the P entries are applied in reverse and EncryptBlock is
    // undone.
    for (int i = 17; i > 1; --i) {
        l ^= p_[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
    left = l;
    right = r;
}

void TBlowfish::EncryptBytes(std::uint8_t block[8]) const {
    // Bytes 0-3 form the left half high byte first, so bytes 01 02 03 04 give 0x01020304; the
    // result is written back in the same order.
    std::uint32_t l = (std::uint32_t{block[0]} << 24) | (std::uint32_t{block[1]} << 16) |
                      (std::uint32_t{block[2]} << 8) | block[3];
    std::uint32_t r = (std::uint32_t{block[4]} << 24) | (std::uint32_t{block[5]} << 16) |
                      (std::uint32_t{block[6]} << 8) | block[7];
    EncryptBlock(l, r);
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(l >> (24 - 8 * i));
        block[4 + i] = static_cast<std::uint8_t>(r >> (24 - 8 * i));
    }
}

} // namespace pendlar
