/*
 * Pins down the byte layout that NetWriter produces and NetReader takes back, type by type, and
 * how both behave on bad input. Encode and Decode carry most checks: one writes a value and
 * returns its bytes, the other reads a value and expects no bytes left over. Structured types join
 * in through a Serialize template that lists their fields once for both directions. Errors are
 * kept as state in the writer or reader, so the tests look at Ok after the calls instead of
 * catching anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/netfw/Serialize.h"

namespace sixdice {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Side { Left = 0, Right = 1 };

struct Item {
    std::string id;
    int quantity = 0;
    // Compares all members, which lets a round trip be checked with one comparison of whole
    // objects.
    bool operator==(const Item&) const = default;
};

// One body serves writer and reader alike, so the two directions cannot disagree on field order.
// The item is a non-const reference because reading fills it in.
template <Stream S>
void Serialize(S& s, Item& item) {
    Serialize(s, item.id);
    Serialize(s, item.quantity);
}

struct Loadout {
    std::uint32_t version = 0;
    std::string name;
    std::vector<std::string> ids;
    std::vector<Item> items;
    Side side = Side::Left;
    int komi = 0;
    bool operator==(const Loadout&) const = default;
};

// The order of these calls is the wire layout. Swapping two of them changes the bytes, and peers
// built with different orders would misread each other, since no field names or tags are sent.
template <Stream S>
void Serialize(S& s, Loadout& loadout) {
    Serialize(s, loadout.version);
    Serialize(s, loadout.name);
    Serialize(s, loadout.ids);
    Serialize(s, loadout.items);
    Serialize(s, loadout.side);
    Serialize(s, loadout.komi);
}

template <class T>
Bytes Encode(const T& value) {
    NetWriter writer;
    Write(writer, value);
    EXPECT_TRUE(writer.Ok()) << writer.Error();
    return writer.Bytes();
}

// The end check runs just where success is expected: bytes left over there mean that the reader
// took less than the value's full encoding.
template <class T>
T Decode(const Bytes& bytes, bool expectOk = true) {
    NetReader reader(bytes);
    T value = Read<T>(reader);
    EXPECT_EQ(reader.Ok(), expectOk) << reader.Error();
    if (expectOk) {
        EXPECT_TRUE(reader.AtEnd());
    }
    return value;
}

TEST(WireEncoding, PackedUnsignedIsLeb128) {
    // Seven bits go in each byte, lowest first, and the top bit says that more follow. 300 is 2 *
    // 128 + 44, so it becomes 0x2C with the top bit set, 0xAC, and then 0x02. 127 to 128 and 16383
    // to 16384 are the steps where one more byte is needed.
    const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
        {0u, {0x00}},
        {1u, {0x01}},
        {127u, {0x7F}},
        {128u, {0x80, 0x01}},
        {300u, {0xAC, 0x02}},
        {16383u, {0xFF, 0x7F}},
        {16384u, {0x80, 0x80, 0x01}},
        {0x4C5D5645u, {0xC5, 0xAC, 0xF5, 0xE2, 0x04}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(Encode(value), bytes) << value;
        EXPECT_EQ(Decode<std::uint32_t>(bytes), value) << value;
    }
}

TEST(WireEncoding, SignedIntTravelsPackedAsItsBitPattern) {
    // Negative numbers have their high bits set and therefore take the full five bytes: -1 is
    // packed as 0xFFFFFFFF. Small positive values stay short, as 500 does with two.
    const std::vector<std::pair<int, Bytes>> cases = {
        {0, {0x00}},
        {500, {0xF4, 0x03}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {-500, {0x8C, 0xFC, 0xFF, 0xFF, 0x0F}},
        {std::numeric_limits<int>::min(), {0x80, 0x80, 0x80, 0x80, 0x08}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(Encode(value), bytes) << value;
        EXPECT_EQ(Decode<int>(bytes), value) << value;
    }
}

TEST(WireEncoding, FixedWidthValuesAreLittleEndian) {
    NetWriter writer;
    // WriteInt32 spends four bytes on any value, unlike the packed form that Encode gives an int.
    // The bytes carry no type, so the reads below must mirror these writes in kind and order.
    writer.WriteInt32(-2);
    writer.WriteInt32(0x01020304);
    writer.WriteBool(true);
    writer.WriteBool(false);
    writer.WriteFloat(1.0f);
    writer.WriteFloat(-2.5f);
    writer.WriteUInt16(0xBEEF);
    // -2 is FE FF FF FF, 1.0f is 0x3F800000 sent as 00 00 80 3F, and -2.5f is 0xC0200000 sent as
    // 00 00 20 C0.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,
                            0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0, 0xEF, 0xBE};
    EXPECT_EQ(writer.Bytes(), expected);

    NetReader reader(writer.Bytes());
    EXPECT_EQ(reader.ReadInt32(), -2);
    EXPECT_EQ(reader.ReadInt32(), 0x01020304);
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadFloat(), -2.5f);
    EXPECT_EQ(reader.ReadUInt16(), 0xBEEF);
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
}

TEST(WireEncoding, EnumerationsTravelAsInt32) {
    // Four bytes even for the value 1, where a plain int would take one.
    EXPECT_EQ(Encode(Side::Right), (Bytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Decode<Side>({0x01, 0x00, 0x00, 0x00}), Side::Right);
}

TEST(WireEncoding, StringHasA16BitByteCount) {
    EXPECT_EQ(Encode(std::string()), (Bytes{0x00, 0x00}));
    EXPECT_EQ(Encode(std::string("ab")), (Bytes{0x02, 0x00, 0x61, 0x62}));
    // UTF-8 counts bytes, not characters.
    EXPECT_EQ(Encode(std::string("\xC3\xA9")), (Bytes{0x02, 0x00, 0xC3, 0xA9}));
    EXPECT_EQ(Decode<std::string>({0x03, 0x00, 0x61, 0x62, 0x63}), "abc");

    // A string of exactly the limit must still pass; the next test goes one byte further.
    const std::string longest(NetWriter::MAX_STRING_BYTES, 'x');
    EXPECT_EQ(Decode<std::string>(Encode(longest)), longest);
}

TEST(WireEncoding, StringOverTheLimitFailsTheWriter) {
    NetWriter writer;
    writer.WriteString(std::string(NetWriter::MAX_STRING_BYTES + 1, 'x'));
    EXPECT_FALSE(writer.Ok());
    // The length is checked before anything is written, so a refused string leaves not even its
    // count behind.
    EXPECT_TRUE(writer.Bytes().empty());
}

TEST(WireEncoding, ArraysHaveA16BitCount) {
    EXPECT_EQ(Encode(std::vector<std::string>{}), (Bytes{0x00, 0x00}));
    // The count 02 00 comes first, then 01 00 61 for "a" and 00 00 for the empty string.
    EXPECT_EQ(Encode(std::vector<std::string>{"a", ""}), (Bytes{0x02, 0x00, 0x01, 0x00, 0x61, 0x00, 0x00}));
    // Elements use their own type's encoding and so may differ in size: 1 takes one byte here and
    // -1 takes five.
    EXPECT_EQ(Encode(std::vector<int>{1, -1}), (Bytes{0x02, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_EQ(Decode<std::vector<std::string>>({0x00, 0x00}), std::vector<std::string>{});

    std::vector<std::uint32_t> most(NetWriter::MAX_ARRAY_COUNT, 7u);
    EXPECT_EQ(Decode<std::vector<std::uint32_t>>(Encode(most)), most);

    NetWriter writer;
    Write(writer, std::vector<std::uint32_t>(NetWriter::MAX_ARRAY_COUNT + 1, 7u));
    EXPECT_FALSE(writer.Ok());
}

// Looks ids up in a plain map and answers null for those it lacks. The pointers are not owned, so
// the scene must outlive their use.
class MapResolver : public NetIdResolver {
public:
    std::map<std::uint32_t, Entity*> entities;
    Entity* FindByNetId(std::uint32_t netId) const override {
        const auto it = entities.find(netId);
        return it != entities.end() ? it->second : nullptr;
    }
};

TEST(WireEncoding, EntityReferenceIsTheNetworkIdAndUnknownIdsArriveAsNoEntity) {
    ManualClock clock;
    Scene scene(clock);
    Entity& known = scene.CreateEntity("known");
    MapResolver resolver;
    resolver.entities[5] = &known;

    Entity* none = nullptr;
    EXPECT_EQ(Encode(none), (Bytes{0x00}));
    // An entity that was never spawned has no network id to send.
    Entity* unspawned = &scene.CreateEntity("local only");
    EXPECT_EQ(Encode(unspawned), (Bytes{0x00}));

    // An unknown id is no error: the reader stays Ok and yields null, just as for id 0. The last
    // case is 300 in two bytes, which shows that ids travel packed.
    const std::vector<std::pair<Bytes, Entity*>> cases = {
        {{0x05}, &known},
        {{0x06}, nullptr},
        {{0x00}, nullptr},
        {{0xAC, 0x02}, nullptr},
    };
    for (const auto& [bytes, expected] : cases) {
        NetReader reader(bytes, &resolver);
        EXPECT_EQ(reader.ReadEntityRef(), expected);
        EXPECT_TRUE(reader.Ok());
    }
}

TEST(WireEncoding, StructuredTypeIsWrittenFieldByFieldInOrder) {
    const Loadout loadout{3, "Al", {"a"}, {{"d1", 2}}, Side::Right, -5};
    const Bytes expected = {
        0x03,                                      // version
        0x02, 0x00, 0x41, 0x6C,                    // name
        0x01, 0x00, 0x01, 0x00, 0x61,              // ids
        0x01, 0x00, 0x02, 0x00, 0x64, 0x31, 0x02,  // items
        0x01, 0x00, 0x00, 0x00,                    // side
        0xFB, 0xFF, 0xFF, 0xFF, 0x0F,              // komi
    };
    EXPECT_EQ(Encode(loadout), expected);
    EXPECT_EQ(Decode<Loadout>(expected), loadout);
}

TEST(WireEncoding, AbsentPartsArriveEmpty) {
    const Loadout empty{};
    const Loadout decoded = Decode<Loadout>(Encode(empty));
    EXPECT_TRUE(decoded.name.empty());
    EXPECT_TRUE(decoded.ids.empty());
    EXPECT_TRUE(decoded.items.empty());
}

TEST(WireEncoding, EveryTruncationFailsWithSafeDefaults) {
    // The encoding is 29 bytes long and komi takes the last five, so each shorter prefix cuts komi
    // or something before it. That is why komi must come back as 0 at all lengths from 0 to 28.
    const Bytes whole = Encode(Loadout{3, "Al", {"a", "b"}, {{"d1", 2}}, Side::Right, -5});
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        NetReader reader(prefix);
        const Loadout value = Read<Loadout>(reader);
        EXPECT_FALSE(reader.Ok()) << "length " << length;
        // Sticky: after the first failure nothing else is read.
        EXPECT_EQ(reader.ReadPacked(), 0u);
        EXPECT_EQ(reader.ReadString(), "");
        EXPECT_EQ(value.komi, 0) << "length " << length;
    }
}

TEST(WireEncoding, MalformedPrimitivesFailTheReaderWithSafeDefaults) {
    struct Case {
        const char* what;
        Bytes bytes;
        // Performs one read and tells whether it gave the type's default value.
        std::function<bool(NetReader&)> readsDefault;
    };
    const auto packed = [](NetReader& r) { return r.ReadPacked() == 0u; };
    // A fifth packed byte has room for bits 28 to 31, so 0x0F is its largest value and 0x1F would
    // set bit 32. The string count 00 80 means 32768 and the array count FF FF means 65535, both
    // far more than the bytes behind them.
    const std::vector<Case> cases = {
        {"packed runs on past five bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, packed},
        {"packed overflows 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, packed},
        {"packed cut short", {0x80}, packed},
        {"bool byte other than 0 or 1", {0x02}, [](NetReader& r) { return !r.ReadBool(); }},
        {"string longer than the limit",
         {0x00, 0x80, 0x61},
         [](NetReader& r) { return r.ReadString().empty(); }},
        {"string cut short", {0x05, 0x00, 0x61}, [](NetReader& r) { return r.ReadString().empty(); }},
        {"float cut short", {0x00, 0x00, 0x80}, [](NetReader& r) { return r.ReadFloat() == 0.0f; }},
        {"int32 cut short", {0x01}, [](NetReader& r) { return r.ReadInt32() == 0; }},
        {"array count beyond the bytes",
         {0xFF, 0xFF, 0x01, 0x00, 0x61},
         [](NetReader& r) { return Read<std::vector<std::string>>(r).empty(); }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh reader, because a failure sticks.
        NetReader reader(c.bytes);
        EXPECT_TRUE(c.readsDefault(reader)) << c.what;
        EXPECT_FALSE(reader.Ok()) << c.what;
        EXPECT_FALSE(reader.Error().empty()) << c.what;
    }
}

TEST(WireEncoding, FloatsKeepEveryBit) {
    const std::vector<float> cases = {0.0f,
                                      -0.0f,
                                      3.14159f,
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::infinity()};
    for (float value : cases) {
        const float decoded = Decode<float>(Encode(value));
        // -0.0f equals 0.0f under ==, so a lost sign shows up just here. NaN could not join the
        // list, as it does not equal itself.
        EXPECT_EQ(std::signbit(decoded), std::signbit(value));
        EXPECT_EQ(decoded, value);
    }
}

}  // namespace
}  // namespace sixdice
