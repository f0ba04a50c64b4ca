#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sixdice {

// Bit-level counterparts of NetWriter and NetReader with one interface, so a bit-packed wire type has
// one SerializeBits for both directions. Bits go most significant first. Exponential-Golomb codes of
// order k spend k + 1 bits on values under 2^k and two more for each doubling beyond: small numbers
// cost a few bits where bytes would round them up to eight.
class BitWriter {
public:
    static constexpr bool IsReading() { return false; }

    void Bits(std::uint32_t& value, int count);
    void Unsigned(std::uint32_t& value, int order);
    // Zigzag first, so small negatives stay as short as small positives.
    void Signed(std::int32_t& value, int order);
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // What Unsigned and Signed spend on a value.
    static int UnsignedLength(std::uint32_t value, int order);
    static int SignedLength(std::int32_t value, int order);

private:
    void Bit(bool one);

    std::vector<std::uint8_t> bytes_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// Reads untrusted bits: running out, or a code longer than 32 bits, fails it for good and every later
// read yields 0.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    static constexpr bool IsReading() { return true; }

    void Bits(std::uint32_t& value, int count);
    void Unsigned(std::uint32_t& value, int order);
    void Signed(std::int32_t& value, int order);
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }

    std::size_t RemainingBits() const { return ok_ ? bytes_.size() * 8 - used_ : 0; }
    // Whether only the last byte's padding is left, and it is all zero bits, as a writer leaves it.
    bool AtEnd() const;

private:
    bool Bit();

    std::span<const std::uint8_t> bytes_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace sixdice
