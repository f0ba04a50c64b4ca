/*
 * Packs integers into a bit string and reads them back, most significant bit first. The writer and
 * the reader mirror each other, so both sides must make the same calls with the same counts and
 * orders; nothing in the stream describes its layout. A failed read clears ok_, which then makes
 * later reads yield 0, so a caller can check once at the end.
 */
#include "platform/netfw/BitStream.h"

#include <bit>

namespace sixdice {

namespace {

// Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift gives all ones for a
// negative value, which flips the doubled bits.
std::uint32_t ZigZag(std::int32_t value) {
    return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}

std::int32_t UnZigZag(std::uint32_t bits) {
    return static_cast<std::int32_t>((bits >> 1) ^ (~(bits & 1u) + 1u));
}

// Index of the highest set bit; the value is never zero here.
int HighestBit(std::uint64_t value) {
    return static_cast<int>(std::bit_width(value)) - 1;
}

}  // namespace

void BitWriter::Bit(bool one) {
    // A new zero byte starts at every eighth bit, so unused bits at the end stay 0, as AtEnd
    // expects.
    if (used_ % 8 == 0) {
        bytes_.push_back(0);
    }
    if (one) {
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | 0x80u >> (used_ % 8));
    }
    ++used_;
}

void BitWriter::Bits(std::uint32_t& value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        Bit((value >> i & 1u) != 0);
    }
}

// The leading zeros tell the reader how many bits follow the first 1. For value 5 at order 1,
// shifted is 7 (binary 111) and length 2, so one zero and then 111 go out: 4 bits. The sum is 64
// bits wide because adding 2^order can exceed 32 bits.
void BitWriter::Unsigned(std::uint32_t& value, int order) {
    const std::uint64_t shifted = std::uint64_t{value} + (std::uint64_t{1} << order);
    const int length = HighestBit(shifted);
    for (int i = order; i < length; ++i) {
        Bit(false);
    }
    for (int i = length; i >= 0; --i) {
        Bit((shifted >> i & 1u) != 0);
    }
}

void BitWriter::Signed(std::int32_t& value, int order) {
    std::uint32_t bits = ZigZag(value);
    Unsigned(bits, order);
}

int BitWriter::UnsignedLength(std::uint32_t value, int order) {
    return 2 * HighestBit(std::uint64_t{value} + (std::uint64_t{1} << order)) - order + 1;
}

int BitWriter::SignedLength(std::int32_t value, int order) {
    return UnsignedLength(ZigZag(value), order);
}

bool BitReader::Bit() {
    if (!ok_ || used_ >= bytes_.size() * 8) {
        ok_ = false;
        return false;
    }
    const bool one = (bytes_[used_ / 8] & 0x80u >> (used_ % 8)) != 0;
    ++used_;
    return one;
}

void BitReader::Bits(std::uint32_t& value, int count) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 1 | (Bit() ? 1u : 0u);
    }
    if (!ok_) {
        value = 0;
    }
}

void BitReader::Unsigned(std::uint32_t& value, int order) {
    value = 0;
    int zeros = 0;
    while (ok_ && !Bit()) {
        // Bounds the run of zeros, so the shift below stays within 33 bits.
        if (++zeros + order > 32) {
            ok_ = false;
        }
    }
    std::uint64_t shifted = 1;
    for (int i = 0; i < zeros + order && ok_; ++i) {
        shifted = shifted << 1 | (Bit() ? 1u : 0u);
    }
    // After a failure this may wrap around, but ok_ is already false then and value stays 0.
    const std::uint64_t decoded = shifted - (std::uint64_t{1} << order);
    if (decoded > 0xFFFFFFFFu) {
        ok_ = false;
    }
    if (ok_) {
        value = static_cast<std::uint32_t>(decoded);
    }
}

void BitReader::Signed(std::int32_t& value, int order) {
    std::uint32_t bits = 0;
    Unsigned(bits, order);
    value = UnZigZag(bits);
}

bool BitReader::AtEnd() const {
    // A whole unread byte is more than padding, so it counts as leftover data.
    if (!ok_ || used_ + 8 <= bytes_.size() * 8) {
        return false;
    }
    for (std::size_t i = used_; i < bytes_.size() * 8; ++i) {
        if ((bytes_[i / 8] & 0x80u >> (i % 8)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace sixdice
