/*
 * Checks how a component's sync fields become bytes and come back. A Set that changes a value
 * marks the field's dirty bit, SerializeState writes either all fields or a mask with the marked
 * ones, and DeserializeState reads them into a pending state. The pending values show in the
 * fields only after CommitState, and DiscardState drops them. Both players live in one scene
 * without a network, so the tests carry the bytes across by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestNetComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"

namespace sixdice {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TestMarker;
using test::TestPlayer;

class SyncFieldTest : public ::testing::Test {
protected:
    Bytes State(const NetComponent& component, bool initial, bool* changed = nullptr) {
        NetWriter writer;
        const bool wrote = component.SerializeState(writer, initial);
        if (changed != nullptr) {
            *changed = wrote;
        }
        return writer.Bytes();
    }

    ManualClock clock;
    Scene scene{clock};
    // Members are built in declaration order: the scene needs the clock, and both players need the
    // scene.
    TestPlayer& host = scene.CreateEntity("host").AddComponent<TestPlayer>();
    TestPlayer& copy = scene.CreateEntity("copy").AddComponent<TestPlayer>();
};

TEST_F(SyncFieldTest, BitsFollowDeclarationOrder) {
    EXPECT_EQ(host.score.Bit(), 1u);
    EXPECT_EQ(host.label.Bit(), 2u);
    EXPECT_EQ(host.SyncFieldCount(), 2u);
}

TEST_F(SyncFieldTest, SetMarksTheBitOnlyWhenTheValueChanges) {
    // Zero is the starting value, so this Set changes nothing and leaves the mask at 0.
    host.score.Set(0);
    EXPECT_EQ(host.DirtyBits(), 0u);
    host.label.Set("Al");
    EXPECT_EQ(host.DirtyBits(), 2u);
    host.score.Set(4);
    EXPECT_EQ(host.DirtyBits(), 3u);
    EXPECT_EQ(host.score.Get(), 4);
    EXPECT_EQ(static_cast<const std::string&>(host.label), "Al");
}

TEST_F(SyncFieldTest, InitialStateIsEveryFieldWithoutMask) {
    host.score.Set(-1);
    host.label.Set("ab");
    bool changed = false;
    // The int -1 goes out as 0xFFFFFFFF in groups of seven bits: four bytes FF carry 28 bits and
    // 0F the last four. The string is a two-byte length, low byte first, then its characters.
    EXPECT_EQ(State(host, true, &changed), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x02, 0x00, 0x61, 0x62}));
    EXPECT_TRUE(changed);
}

TEST_F(SyncFieldTest, UpdateWithOnlyTheSecondBitCarriesTheMaskAndTheSecondField) {
    host.label.Set("ab");
    bool changed = false;
    EXPECT_EQ(State(host, false, &changed), (Bytes{0x02, 0x02, 0x00, 0x61, 0x62}));
    EXPECT_TRUE(changed);
}

TEST_F(SyncFieldTest, UpdateWithoutDirtyBitsIsAZeroMaskAlone) {
    host.label.Set("ab");
    host.ClearDirtyBits();
    // Starts true, so the false expected below must come from SerializeState.
    bool changed = true;
    EXPECT_EQ(State(host, false, &changed), (Bytes{0x00}));
    EXPECT_FALSE(changed);
}

TEST_F(SyncFieldTest, ComponentWithoutFieldsWritesNothing) {
    TestMarker& marker = scene.CreateEntity("marker").AddComponent<TestMarker>();
    bool changed = true;
    EXPECT_TRUE(State(marker, true, &changed).empty());
    EXPECT_FALSE(changed);
    EXPECT_TRUE(State(marker, false, &changed).empty());
    EXPECT_FALSE(changed);
}

TEST_F(SyncFieldTest, UpdateAssignsOnlyTheFieldsInTheMask) {
    copy.score.Set(9);
    copy.label.Set("old");
    host.label.Set("new");
    const Bytes update = State(host, false);
    NetReader reader(update);
    copy.DeserializeState(reader, false);
    ASSERT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
    copy.CommitState();
    EXPECT_EQ(copy.score.Get(), 9);
    EXPECT_EQ(copy.label.Get(), "new");
}

TEST_F(SyncFieldTest, InitialStateRoundTrips) {
    host.score.Set(-300);
    host.label.Set("Player");
    const Bytes state = State(host, true);
    NetReader reader(state);
    copy.DeserializeState(reader, true);
    ASSERT_TRUE(reader.Ok());
    copy.CommitState();
    EXPECT_EQ(copy.score.Get(), -300);
    EXPECT_EQ(copy.label.Get(), "Player");
    // Taking a value from the host is not a change of this copy's own.
    EXPECT_EQ(copy.DirtyBits(), 0u);
}

TEST_F(SyncFieldTest, DiscardedStateLeavesTheFieldsAlone) {
    copy.score.Set(9);
    host.score.Set(1);
    host.label.Set("new");
    Bytes update = State(host, false);
    // The length still says 3 while two characters remain. The score, 1, comes before the label
    // and reads well, so this also shows that a half-read update does not leak into the fields.
    update.pop_back();  // the label is cut short
    NetReader reader(update);
    copy.DeserializeState(reader, false);
    EXPECT_FALSE(reader.Ok());
    copy.DiscardState();
    copy.CommitState();
    EXPECT_EQ(copy.score.Get(), 9);
    EXPECT_EQ(copy.label.Get(), "");
}

}  // namespace
}  // namespace sixdice
