/*
 * Appends values to a byte buffer in wire form, one method per encoding, with the wider writers
 * built from the narrower ones. An entity goes out as its net id, or 0 when it is null or has no
 * identity. A failed write adds no bytes and leaves an error that lasts until Clear.
 */
#include "platform/netfw/NetWriter.h"

#include <bit>

#include "platform/core/Entity.h"
#include "platform/netfw/NetworkIdentity.h"

namespace sixdice {

// Low seven bits go first, with the top bit set while more bytes follow: 300 becomes 0xAC 0x02,
// and any value below 128 takes one byte.
void NetWriter::WritePacked(std::uint32_t value) {
    while (value >= 0x80u) {
        bytes_.push_back(static_cast<std::uint8_t>(value | 0x80u));
        value >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(value));
}

void NetWriter::WriteInt32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

void NetWriter::WriteUInt16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void NetWriter::WriteByte(std::uint8_t value) {
    bytes_.push_back(value);
}

void NetWriter::WriteBool(bool value) {
    bytes_.push_back(value ? 1 : 0);
}

void NetWriter::WriteFloat(float value) {
    WriteInt32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

void NetWriter::WriteString(std::string_view value) {
    // Checked before the length goes out, so a refused string leaves no half-written field. The
    // limit also keeps the size within the 16-bit prefix.
    if (value.size() > MAX_STRING_BYTES) {
        Fail("string of " + std::to_string(value.size()) + " bytes exceeds the limit of " +
             std::to_string(MAX_STRING_BYTES));
        return;
    }
    WriteUInt16(static_cast<std::uint16_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void NetWriter::WriteEntityRef(const Entity* entity) {
    const NetworkIdentity* identity = entity != nullptr ? entity->GetComponent<NetworkIdentity>() : nullptr;
    WritePacked(identity != nullptr ? identity->NetId() : 0);
}

void NetWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void NetWriter::Fail(std::string_view reason) {
    // Only the first reason is kept.
    if (error_.empty()) {
        error_ = reason;
    }
}

void NetWriter::Clear() {
    bytes_.clear();
    error_.clear();
}

}  // namespace sixdice
