#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sixdice {

class Entity;

// Turns a network id into this side's copy of the entity, or null when the id is unknown here.
class NetIdResolver {
public:
    virtual ~NetIdResolver() = default;
    virtual Entity* FindByNetId(std::uint32_t netId) const = 0;
};

// Reads the encodings NetWriter writes from untrusted bytes. The first problem (truncation, an
// overlong varint, a bad bool or string length) fails the reader for good: every later read returns
// a safe default and moves nothing, so a caller checks Ok() once at the end and drops the message.
class NetReader {
public:
    explicit NetReader(std::span<const std::uint8_t> bytes, const NetIdResolver* resolver = nullptr)
        : bytes_(bytes), resolver_(resolver) {}

    static constexpr bool IsReading() { return true; }

    void Packed(std::uint32_t& value) { value = ReadPacked(); }
    void Int32(std::int32_t& value) { value = ReadInt32(); }
    void UInt16(std::uint16_t& value) { value = ReadUInt16(); }
    void Bool(bool& value) { value = ReadBool(); }
    void Float(float& value) { value = ReadFloat(); }
    void String(std::string& value) { value = ReadString(); }
    void EntityRef(Entity*& entity) { entity = ReadEntityRef(); }

    std::uint32_t ReadPacked();
    std::int32_t ReadInt32();
    std::uint16_t ReadUInt16();
    std::uint8_t ReadByte();
    bool ReadBool();
    float ReadFloat();
    std::string ReadString();
    Entity* ReadEntityRef();
    // The rest of the message, left unread; used to hand a call's arguments to its handler.
    std::span<const std::uint8_t> ReadRest();

    void Fail(std::string_view reason);
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    bool AtEnd() const { return position_ == bytes_.size(); }
    std::size_t Remaining() const { return Ok() ? bytes_.size() - position_ : 0; }
    const NetIdResolver* Resolver() const { return resolver_; }

private:
    bool Need(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    const NetIdResolver* resolver_;
    std::size_t position_ = 0;
    std::string error_;
};

}  // namespace sixdice
