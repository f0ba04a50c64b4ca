/*
 * Checks how the game's net structs are laid out as bytes, from both ends. Values written with
 * Write and read back with Read must come out the same, and for the options and for empty player
 * data the bytes must also equal a sequence written by hand with NetWriter. That second comparison
 * is needed because a round trip alone still passes when Write and Read swap two fields in the
 * same way. The last test feeds the reader shortened records and expects it to report them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/WireTypes.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetWriter.h"

namespace sixdice {
namespace {

template <class T>
T RoundTrip(const T& value, std::vector<std::uint8_t>* bytes = nullptr) {
    NetWriter writer;
    Write(writer, value);
    EXPECT_TRUE(writer.Ok());
    if (bytes != nullptr) {
        *bytes = writer.Bytes();
    }
    // The reader gets exactly the bytes just written, so AtEnd below catches a Read that consumes
    // fewer bytes than Write produced, which Ok alone would not show.
    NetReader reader(writer.Bytes());
    T read = Read<T>(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
    return read;
}

// The packed fields hold the distinct values 7, -3, 10000, 500, 1 and 2, so swapping any two of
// them changes the bytes.
GameOptions SampleOptions() {
    GameOptions options;
    options.gameType = GameType::SplitScreen;
    options.rewardRateModifiers = {7, -3};
    options.winningScore = 10000;
    options.firstTurn = FirstTurn::Random;
    options.pointsToStart = 500;
    options.komi = 1;
    options.againstAI = true;
    options.tokenCost = 2;
    return options;
}

TEST(WireTypes, GameOptionsTravelInWireOrder) {
    std::vector<std::uint8_t> bytes;
    const GameOptions read = RoundTrip(SampleOptions(), &bytes);
    EXPECT_EQ(read.gameType, GameType::SplitScreen);
    EXPECT_EQ(read.rewardRateModifiers.global, 7);
    EXPECT_EQ(read.rewardRateModifiers.rarity, -3);
    EXPECT_EQ(read.winningScore, 10000);
    EXPECT_EQ(read.firstTurn, FirstTurn::Random);
    EXPECT_EQ(read.pointsToStart, 500);
    EXPECT_EQ(read.komi, 1);
    EXPECT_TRUE(read.againstAI);
    EXPECT_EQ(read.tokenCost, 2);

    // The same fields written by hand with the framework's encodings, in the order of our protocol table.
    NetWriter expected;
    // The two enums go out through WriteInt32, SplitScreen as 3 here and Random as 2 below, while
    // the other numbers are packed. Renumbering either enum would break this comparison.
    expected.WriteInt32(3);
    expected.WritePacked(7);
    // WritePacked gets an unsigned value: -3 becomes 4294967293, which has the same 32 bits, so
    // the reader can turn it back into -3.
    expected.WritePacked(static_cast<std::uint32_t>(-3));
    expected.WritePacked(10000);
    expected.WriteInt32(2);
    expected.WritePacked(500);
    expected.WritePacked(1);
    expected.WriteBool(true);
    expected.WritePacked(2);
    EXPECT_EQ(bytes, expected.Bytes());
}

TEST(WireTypes, NegativeValuesSurviveThePackedEncoding) {
    GameStateStruct state;
    state.gameOptions.komi = -1;
    state.gameOptions.winningScore = -2000;
    state.gameOptions.pointsToStart = -50;
    state.currentPlayerTurn = PlayerType::Opponent;
    // These are the two ends of the 32-bit range. The minimum is spelled as a subtraction because
    // 2147483648 does not fit an int, and the minus sign applies only after the literal has its
    // type.
    state.playerPoints = {-100, -2147483647 - 1, 2147483647};
    state.opponentPoints = {1, 2, -3};
    const GameStateStruct read = RoundTrip(state);
    EXPECT_EQ(read.gameOptions.komi, -1);
    EXPECT_EQ(read.gameOptions.winningScore, -2000);
    EXPECT_EQ(read.gameOptions.pointsToStart, -50);
    EXPECT_EQ(read.currentPlayerTurn, PlayerType::Opponent);
    EXPECT_EQ(read.playerPoints.bankedPoints, -100);
    EXPECT_EQ(read.playerPoints.roundPoints, -2147483647 - 1);
    EXPECT_EQ(read.playerPoints.selectedPoints, 2147483647);
    EXPECT_EQ(read.opponentPoints.selectedPoints, -3);
}

TEST(WireTypes, PlayerDataRoundTripsAndAbsentArraysArriveEmpty) {
    PlayerData full;
    full.version = 1;
    full.name = "Ada";
    full.playDiceIds = {"plain", "ruby", "plain", "plain", "jade", "plain"};
    full.diceCollection = {{"plain", PlayerCollectedDie::DEFAULT_DIE_QUANTITY}, {"ruby", 2}};
    EXPECT_EQ(RoundTrip(full), full);

    PlayerData absent;
    absent.version = 1;
    std::vector<std::uint8_t> bytes;
    const PlayerData read = RoundTrip(absent, &bytes);
    EXPECT_TRUE(read.name.empty());
    EXPECT_TRUE(read.playDiceIds.empty());
    EXPECT_TRUE(read.diceCollection.empty());
    // version, an empty string (16-bit length 0) and two arrays of count 0.
    NetWriter expected;
    expected.WritePacked(1);
    expected.WriteString("");
    expected.WriteUInt16(0);
    expected.WriteUInt16(0);
    EXPECT_EQ(bytes, expected.Bytes());
}

TEST(WireTypes, TruncatedRecordsAreReportedNotInvented) {
    NetWriter writer;
    Write(writer, SampleOptions());
    // Tries each proper prefix, from no bytes up to one byte short. The full length is left out
    // because that record is valid. A cut that falls exactly between two fields must fail too,
    // since the next field finds nothing to read.
    for (size_t cut = 0; cut < writer.Size(); ++cut) {
        NetReader reader(std::span<const std::uint8_t>(writer.Bytes().data(), cut));
        Read<GameOptions>(reader);
        EXPECT_FALSE(reader.Ok()) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace sixdice
