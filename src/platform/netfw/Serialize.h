#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {

// NetWriter or NetReader. A structured type gets one `template <Stream S> void Serialize(S&, T&)`
// that lists its fields in wire order, so writing and reading can never drift apart.
template <class S>
concept Stream = requires(S s, std::uint32_t& u, std::int32_t& i, std::uint16_t& h, bool& b, float& f,
                          std::string& str, Entity*& e) {
    { S::IsReading() } -> std::convertible_to<bool>;
    s.Packed(u);
    s.Int32(i);
    s.UInt16(h);
    s.Bool(b);
    s.Float(f);
    s.String(str);
    s.EntityRef(e);
    s.Fail("");
    { s.Ok() } -> std::convertible_to<bool>;
};

// The encoding follows the C++ type: unsigned and int travel packed (an int as its two's-complement
// bits, so negatives survive), enumerations as int32, bool, float32, string, Entity* as a network id.
template <Stream S>
void Serialize(S& s, std::uint32_t& value) {
    s.Packed(value);
}

template <Stream S>
void Serialize(S& s, int& value) {
    auto bits = static_cast<std::uint32_t>(value);
    s.Packed(bits);
    value = static_cast<int>(bits);
}

// Fixed width, for the fields that are written as int32 without being enumerations.
template <Stream S>
void SerializeInt32(S& s, std::int32_t& value) {
    s.Int32(value);
}

template <Stream S, class E>
requires std::is_enum_v<E>
void Serialize(S& s, E& value) {
    auto number = static_cast<std::int32_t>(value);
    s.Int32(number);
    value = static_cast<E>(number);
}

template <Stream S>
void Serialize(S& s, bool& value) {
    s.Bool(value);
}

template <Stream S>
void Serialize(S& s, float& value) {
    s.Float(value);
}

template <Stream S>
void Serialize(S& s, std::string& value) {
    s.String(value);
}

template <Stream S>
void Serialize(S& s, Entity*& entity) {
    s.EntityRef(entity);
}

template <Stream S>
void Serialize(S& s, Vec3& value) {
    s.Float(value.x);
    s.Float(value.y);
    s.Float(value.z);
}

template <Stream S>
void Serialize(S& s, Quat& value) {
    s.Float(value.x);
    s.Float(value.y);
    s.Float(value.z);
    s.Float(value.w);
}

// A 16-bit count, then the elements in order. Absent and empty are the same thing on the wire.
template <Stream S, class T>
void Serialize(S& s, std::vector<T>& values) {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element references");
    if constexpr (S::IsReading()) {
        std::uint16_t count = 0;
        s.UInt16(count);
        values.clear();
        for (std::uint16_t i = 0; i < count && s.Ok(); ++i) {
            T element{};
            Serialize(s, element);
            values.push_back(std::move(element));
        }
        if (!s.Ok()) {
            values.clear();
        }
    } else {
        if (values.size() > NetWriter::MAX_ARRAY_COUNT) {
            s.Fail("array of " + std::to_string(values.size()) + " elements exceeds the limit of 65535");
            return;
        }
        auto count = static_cast<std::uint16_t>(values.size());
        s.UInt16(count);
        for (T& element : values) {
            Serialize(s, element);
        }
    }
}

// Writes a value that the caller holds as const. Safe: the writing side of Serialize only reads.
template <class T>
void Write(NetWriter& writer, const T& value) {
    Serialize(writer, const_cast<T&>(value));
}

template <class T>
T Read(NetReader& reader) {
    T value{};
    Serialize(reader, value);
    return value;
}

}  // namespace sixdice
