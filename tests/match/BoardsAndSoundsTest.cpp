/*
 * Checks which sound clips scripted throws set off and what the score boards show. The sound tests
 * put a recorder in the place of the audio output, script the dice, play a turn and then count the
 * recorded clips by family. The board tests run at two levels: a bare board group with six labels,
 * for the swapping of sides, and a whole match, where points scored at the table must turn up in
 * the labels a couple of frames later.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchTestScene.h"
#include "match/BoardGroupManager.h"
#include "match/GameSetup.h"
#include "platform/audio/AudioOutput.h"
#include "platform/ui2d/TextLabel.h"
#include "table/GameAudioController.h"

namespace sixdice::test {
namespace {

class RecordingAudio final : public AudioOutput {
public:
    std::vector<AudioClipPtr> played;
    void Play(const AudioClipPtr& clip, float) override { played.push_back(clip); }
    void SetMasterVolume(float) override {}
    float MasterVolume() const override { return 1.0f; }
};

class Sounds : public MatchTestScene {
protected:
    // The body runs after the members are built, so the recorder already exists when its address
    // goes to the controller, and it is in place before a test starts a match.
    Sounds() { game->Content().audio->audioSource = &audio; }
    // Counts plays, not distinct clips: one clip played twice counts as 2, and whichever clip of
    // the family was played, it counts.
    int Count(const std::vector<AudioClipPtr>& family) const {
        return static_cast<int>(
            std::count_if(audio.played.begin(), audio.played.end(), [&](const AudioClipPtr& clip) {
                return std::find(family.begin(), family.end(), clip) != family.end();
            }));
    }
    GameAudioController& Audio() { return *game->Content().audio; }
    RecordingAudio audio;
};

TEST_F(Sounds, RollingSoundForThreeDiceOrMorePickupOnlyWhenDiceLieOnTheTable) {
    Start(Options(false));
    // The second entry has two values because four dice are set aside after the first throw. Its 1
    // scores, so that throw is no bust and the bust sound must stay silent.
    Rolls(PlayerType::Player).script = {{1, 1, 5, 5, 2, 3}, {1, 2}};
    WaitForThrow(PlayerType::Player);
    EXPECT_EQ(Count(Audio().diceThrowClips), 1) << "six dice at the first throw";
    EXPECT_EQ(Count(Audio().dicePickupClips), 0) << "the dice waited off the table";
    Tap(PlayerType::Player, {0, 1, 2, 3});
    Human(PlayerType::Player).RollTapped();
    WaitForThrow(PlayerType::Player);
    EXPECT_EQ(Count(Audio().diceThrowClips), 1) << "two dice make no rolling sound";
    EXPECT_EQ(Count(Audio().dicePickupClips), 1) << "the two free dice were fetched from the table";
    EXPECT_EQ(Count(Audio().bustThrowClips), 0);
}

TEST_F(Sounds, ABustPlaysTheBustSound) {
    Start(Options(false));
    // No 1, no 5 and no three of a kind: nothing scores, so the turn is a bust.
    Rolls(PlayerType::Player).script = {{2, 2, 3, 4, 6, 6}};
    WaitForThrow(PlayerType::Player);
    Frames(2);
    EXPECT_EQ(Count(Audio().bustThrowClips), 1);
}

TEST(Boards, SwappedBoardsShowEachSideOnTheOtherBoard) {
    ManualClock clock;
    Scene scene(clock);
    Entity& entity = scene.CreateEntity("Board Group");
    auto& boards = entity.AddComponent<BoardGroupManager>();
    ui2d::TextLabel labels[6];
    boards.playerBoardText = {&labels[0], &labels[1], &labels[2]};
    boards.opponentBoardText = {&labels[3], &labels[4], &labels[5]};
    boards.phantomDiceContainer = &scene.CreateEntity("Phantoms");
    EXPECT_EQ(&boards.BoardTextFor(PlayerType::Player), &boards.playerBoardText);
    EXPECT_EQ(&boards.BoardTextFor(PlayerType::Opponent), &boards.opponentBoardText);
    boards.SwapBoards();
    EXPECT_EQ(&boards.BoardTextFor(PlayerType::Player), &boards.opponentBoardText);
    EXPECT_EQ(&boards.BoardTextFor(PlayerType::Opponent), &boards.playerBoardText);
    EXPECT_NEAR(ToEulerDegrees(boards.phantomDiceContainer->LocalRotation()).y, 180.0f, 0.01f);
    // After the swap the player's three numbers land on the opponent's labels, indices 3 to 5, in
    // the order given.
    boards.BoardTextFor(PlayerType::Player).SetPoints({1200, 350, 50});
    EXPECT_EQ(labels[3].text, "1200");
    EXPECT_EQ(labels[4].text, "350");
    EXPECT_EQ(labels[5].text, "50");
    boards.ResetBoards();
    EXPECT_EQ(&boards.BoardTextFor(PlayerType::Player), &boards.playerBoardText);
    EXPECT_NEAR(glm::angle(boards.phantomDiceContainer->LocalRotation()), 0.0f, 0.001f);
    // The scene and its board group die with this test. If the static pointer still names this
    // group it is cleared, or later tests would find a dangling pointer; a pointer to another
    // group stays.
    BoardGroupManager::singleton =
        BoardGroupManager::singleton == &boards ? nullptr : BoardGroupManager::singleton;
}

TEST(Boards, WinningScoreIsShownWithThousandsSeparators) {
    EXPECT_EQ(FormatThousands(500), "500");
    EXPECT_EQ(FormatThousands(2000), "2,000");
    EXPECT_EQ(FormatThousands(10000), "10,000");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    // The minus sign takes no part in the grouping by three.
    EXPECT_EQ(FormatThousands(-2500), "-2,500");
    EXPECT_EQ(FormatThousands(0), "0");
}

TEST_F(MatchTestScene, TheScoreBoardsShowTheReplicatedPoints) {
    Start(Options(false, FirstTurn::Player, 500));
    EXPECT_EQ(game->Content().boardGroup->winningScoreText->text, "To Win: 500");
    Rolls(PlayerType::Player).script = {{1, 5, 2, 3, 4, 6}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0, 1});
    Frames(2);
    // The 1 gives 100 and the 5 gives 50.
    EXPECT_EQ(game->Content().boardGroup->playerBoardText.selected->text, "150");
    EXPECT_EQ(game->Content().boardGroup->opponentBoardText.selected->text, "0");
}

}  // namespace
}  // namespace sixdice::test
