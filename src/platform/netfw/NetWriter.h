#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice {

class Entity;

// Builds one message in the wire encodings: packed is LEB128 (7 bits a byte, low first), fixed-width
// values are little-endian. A value that cannot be written (a string or array over its limit) fails
// the writer for good; its owner must then drop the message instead of sending half of it.
class NetWriter {
public:
    static constexpr std::size_t MAX_STRING_BYTES = 32767;
    static constexpr std::size_t MAX_ARRAY_COUNT = 65535;

    static constexpr bool IsReading() { return false; }

    // The Stream side, shared with NetReader so one Serialize serves both directions.
    void Packed(std::uint32_t& value) { WritePacked(value); }
    void Int32(std::int32_t& value) { WriteInt32(value); }
    void UInt16(std::uint16_t& value) { WriteUInt16(value); }
    void Bool(bool& value) { WriteBool(value); }
    void Float(float& value) { WriteFloat(value); }
    void String(std::string& value) { WriteString(value); }
    // Written as the entity's network id; 0 for no entity or one that was never spawned.
    void EntityRef(Entity*& entity) { WriteEntityRef(entity); }

    void WritePacked(std::uint32_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteByte(std::uint8_t value);
    void WriteBool(bool value);
    void WriteFloat(float value);
    void WriteString(std::string_view value);
    void WriteEntityRef(const Entity* entity);
    void WriteBytes(std::span<const std::uint8_t> bytes);

    void Fail(std::string_view reason);
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    void Clear();

private:
    std::vector<std::uint8_t> bytes_;
    std::string error_;
};

}  // namespace sixdice
