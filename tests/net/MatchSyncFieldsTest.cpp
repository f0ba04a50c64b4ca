/*
 * Pins the byte layout of the match's synced fields by comparing a component's output with bytes
 * written by hand. An update is a packed mask of changed fields followed by those fields in bit
 * order, while an initial state has no mask and holds every field. Changing the order or type of a
 * synced field breaks these tests, as it would break devices that exchange the bytes.
 */
#include <gtest/gtest.h>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {
namespace {

std::vector<std::uint8_t> Bytes(const NetComponent& component, bool initial) {
    NetWriter writer;
    component.SerializeState(writer, initial);
    return writer.Bytes();
}

TEST(MatchSyncFields, GameHandlerFieldsTravelInBitOrderWithTheMaskOnUpdates) {
    ManualClock clock;
    Scene scene(clock);
    auto& handler = scene.CreateEntity("Game").AddComponent<GameHandler>();
    handler.tokenCost.Set(-3);
    // Mask 2 is bit 1, so the cost is the second field; its -3 is packed as the unsigned value
    // 4294967293.
    EXPECT_EQ(handler.DirtyBits(), 2u);
    NetWriter onlySecond;
    onlySecond.WritePacked(2);
    onlySecond.WritePacked(static_cast<std::uint32_t>(-3));
    EXPECT_EQ(Bytes(handler, false), onlySecond.Bytes());
    NetWriter initial;
    initial.WriteBool(false);
    initial.WritePacked(static_cast<std::uint32_t>(-3));
    EXPECT_EQ(Bytes(handler, true), initial.Bytes());
    // Once the bits are cleared, an update shrinks to the mask 0 alone.
    handler.ClearDirtyBits();
    NetWriter nothing;
    nothing.WritePacked(0);
    EXPECT_EQ(Bytes(handler, false), nothing.Bytes());
}

TEST(MatchSyncFields, DicePlayerSideAndDataArriveWhole) {
    ManualClock clock;
    Scene scene(clock);
    auto& sender = scene.CreateEntity("Sender").AddComponent<DicePlayer>();
    sender.playerType.Set(PlayerType::Opponent);
    PlayerData data;
    data.name = "Grace";
    data.playDiceIds = {"plain", "plain", "plain", "plain", "plain", "ruby"};
    data.diceCollection = {{"ruby", 1}};
    sender.playerData.Set(data);
    // Mask 3 is 1 + 2: both fields have changed.
    EXPECT_EQ(sender.DirtyBits(), 3u);
    const std::vector<std::uint8_t> update = Bytes(sender, false);
    auto& receiver = scene.CreateEntity("Receiver").AddComponent<DicePlayer>();
    NetReader reader(update);
    receiver.DeserializeState(reader, false);
    ASSERT_TRUE(reader.Ok());
    // CommitState must follow DeserializeState before the received values are read.
    receiver.CommitState();
    EXPECT_EQ(receiver.playerType.Get(), PlayerType::Opponent);
    EXPECT_EQ(receiver.playerData.Get(), data);
}

TEST(MatchSyncFields, HumanReadinessIsOneBool) {
    ManualClock clock;
    Scene scene(clock);
    auto& human = scene.CreateEntity("Human").AddComponent<HumanPlayerInterface>();
    human.isReady.Set(true);
    NetWriter expected;
    expected.WritePacked(1);
    expected.WriteBool(true);
    EXPECT_EQ(Bytes(human, false), expected.Bytes());
}

}  // namespace
}  // namespace sixdice
