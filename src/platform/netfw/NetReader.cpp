/*
 * Decodes integers, floats, strings and entity references from a byte span, moving one shared
 * position forward. Fixed-size reads, and the body of a string, first ask Need whether enough
 * bytes remain, while packed integers ask before each byte. Fail records the error text, and a
 * non-empty text is what makes Ok() false and blocks later reads.
 */
#include "platform/netfw/NetReader.h"

#include <bit>

namespace sixdice {

namespace {

constexpr std::size_t MAX_PACKED_BYTES = 5;
constexpr std::uint16_t MAX_STRING_BYTES = 32767;

}  // namespace

bool NetReader::Need(std::size_t count) {
    if (!Ok()) {
        return false;
    }
    // The position never passes the end, so this subtraction cannot wrap, whereas adding count to
    // the position could.
    if (bytes_.size() - position_ < count) {
        Fail("truncated: needed " + std::to_string(count) + " bytes at offset " + std::to_string(position_) +
             ", " + std::to_string(bytes_.size() - position_) + " left");
        return false;
    }
    return true;
}

std::uint32_t NetReader::ReadPacked() {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < MAX_PACKED_BYTES; ++i) {
        if (!Need(1)) {
            return 0;
        }
        const std::uint8_t byte = bytes_[position_++];
        // The fifth byte holds the top 4 bits only; anything more would not fit 32 bits.
        if (i == MAX_PACKED_BYTES - 1 && byte > 0x0Fu) {
            Fail("packed integer does not fit 32 bits");
            return 0;
        }
        // Seven bits per byte, lowest group first, with the top bit meaning more follow. Bytes AC
        // 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
        value |= static_cast<std::uint32_t>(byte & 0x7Fu) << (7 * i);
        if ((byte & 0x80u) == 0) {
            return value;
        }
    }
    // Not reached in practice: a fifth byte either fails the check above or has its top bit clear
    // and returns.
    return 0;
}

std::int32_t NetReader::ReadInt32() {
    if (!Need(4)) {
        return 0;
    }
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(bytes_[position_++]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

std::uint16_t NetReader::ReadUInt16() {
    if (!Need(2)) {
        return 0;
    }
    const auto low = static_cast<std::uint16_t>(bytes_[position_]);
    const auto high = static_cast<std::uint16_t>(bytes_[position_ + 1]);
    position_ += 2;
    // Low byte first: 34 12 reads as 0x1234.
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint8_t NetReader::ReadByte() {
    if (!Need(1)) {
        return 0;
    }
    return bytes_[position_++];
}

bool NetReader::ReadBool() {
    const std::uint8_t byte = ReadByte();
    if (byte > 1) {
        Fail("bool byte " + std::to_string(byte) + " is neither 0 nor 1");
        return false;
    }
    return byte == 1;
}

float NetReader::ReadFloat() {
    const std::int32_t bits = ReadInt32();
    return Ok() ? std::bit_cast<float>(bits) : 0.0f;
}

std::string NetReader::ReadString() {
    const std::uint16_t length = ReadUInt16();
    if (length > MAX_STRING_BYTES) {
        Fail("string length " + std::to_string(length) + " exceeds the limit");
        return {};
    }
    // If reading the length failed, length is 0, but Need still refuses because the reader has
    // already failed.
    if (!Need(length)) {
        return {};
    }
    std::string value(reinterpret_cast<const char*>(bytes_.data() + position_), length);
    position_ += length;
    return value;
}

Entity* NetReader::ReadEntityRef() {
    const std::uint32_t netId = ReadPacked();
    // Id 0 gives null without a lookup. An id the resolver doesn't know also gives null and leaves
    // the reader Ok, so callers must handle null separately from errors.
    if (!Ok() || netId == 0 || resolver_ == nullptr) {
        return nullptr;
    }
    return resolver_->FindByNetId(netId);
}

std::span<const std::uint8_t> NetReader::ReadRest() {
    if (!Ok()) {
        return {};
    }
    const auto rest = bytes_.subspan(position_);
    position_ = bytes_.size();
    return rest;
}

void NetReader::Fail(std::string_view reason) {
    // Keeps the first reason, since later failures are usually consequences of it. The reason must
    // not be empty, or the reader would still count as Ok.
    if (error_.empty()) {
        error_ = reason;
    }
}

}  // namespace sixdice
