#include <gtest/gtest.h>

#include <cmath>

#include "MatchTestScene.h"
#include "match/GameRecorder.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui2d/TextLabel.h"
#include "rules/Coach.h"
#include "rules/ExpertTables.h"
#include "rules/ScoreSet.h"
#include "ui/coach/CoachHud.h"
#include "ui/coach/CoachSetting.h"
#include "ui/coach/HintMarks.h"
#include "ui/coach/ReviewArchive.h"

namespace sixdice::test {
namespace {

std::string Percent(double chance) {
    return std::to_string(static_cast<int>(std::lround(chance * 100.0))) + " %";
}

// The coach's HUD on the headless host, with plain labels where the game draws its pills.
class CoachHudTest : public MatchTestScene {
protected:
    void Attach(bool coachOn = true) {
        game->Content().prefs->SetInt(CoachSetting::KEY, coachOn ? 1 : 0);
        Scene& scene = game->GetScene();
        recorder = &scene.CreateEntity("Recorder").AddComponent<GameRecorder>();
        Entity& root = scene.CreateEntity("Coach");
        hud = &root.AddComponent<CoachHud>();
        hud->prefs = game->Content().prefs.get();
        hud->recorder = recorder;
        archive = std::make_unique<ReviewArchive>(dataFolder / "reviews");
        hud->archive = archive.get();
        const auto label = [&scene, &root](const char* name) {
            return &scene.CreateEntity(name, &root).AddComponent<ui2d::TextLabel>();
        };
        for (std::size_t i = 0; i < 2; ++i) {
            hud->meterTexts[i] = label("Meter");
            hud->meters[i] = &hud->meterTexts[i]->GetEntity();
        }
        hud->hint.entity = &scene.CreateEntity("Hint", &root);
        hud->hintAdvice = label("Advice");
        hud->hintChances = label("Chances");
        hud->hintPanel = &hud->hintChances->GetEntity();
        hud->noteText = label("Note");
        hud->note = &hud->noteText->GetEntity();
        hud->marks = &scene.CreateEntity("Marks", &root).AddComponent<HintMarks>();
        hud->dieRect = [this](Entity* die) -> std::optional<ui2d::Rect> {
            marked.push_back(die);
            return ui2d::Rect{0.0f, 0.0f, 10.0f, 10.0f};
        };
    }
    std::string MeterText(PlayerType side) const {
        const auto* text = hud->meterTexts[side == PlayerType::Opponent ? 1 : 0];
        return text->GetEntity().ActiveSelf() ? text->text : std::string();
    }
    std::vector<int> Faces(PlayerType side) {
        std::vector<int> faces;
        for (Entity* die : Side(side).lastScoreSetResult->diceObjects) {
            faces.push_back(SimplifiedDie(die).faceValue);
        }
        return faces;
    }

    GameRecorder* recorder = nullptr;
    CoachHud* hud = nullptr;
    std::unique_ptr<ReviewArchive> archive;
    std::vector<Entity*> marked;
};

// The meter shows the table's value of each position a person passes through, the hint the expert's
// decision, and a bank that gives away chance is pointed out with what it cost.
TEST_F(CoachHudTest, TheMeterHintAndNoteAreTheTablesAndTheExperts) {
    Attach();
    Start(Options(true, FirstTurn::Player));
    const Coach coach(ExpertTables::For({2000, 0}));
    Rolls(PlayerType::Player).script = {{2, 3, 4, 6, 6, 5}};
    WaitForThrow(PlayerType::Player);
    ASSERT_TRUE(Human(PlayerType::Player).coachAllowed);
    const std::vector<int> faces = Faces(PlayerType::Player);
    const CoachPosition start{0, 0, 0};
    const double thrown = coach.ThrownChance(faces, start);
    ASSERT_TRUE(hud->MeterChance(PlayerType::Player).has_value());
    EXPECT_DOUBLE_EQ(*hud->MeterChance(PlayerType::Player), thrown);
    EXPECT_DOUBLE_EQ(*hud->MeterChance(PlayerType::Opponent), 1.0 - thrown);
    EXPECT_EQ(MeterText(PlayerType::Player), "Win " + Percent(thrown));
    EXPECT_EQ(MeterText(PlayerType::Opponent), "") << "against the computer only the side to play";

    // The hint: the expert keeps the 5 and throws on.
    hud->ShowHint();
    Frames(1);
    const CoachHint hint = coach.Hint(faces, start);
    std::vector<Entity*> expertDice;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if ((hint.expert.keepMask & (1U << i)) != 0) {
            expertDice.push_back(Side(PlayerType::Player).lastScoreSetResult->diceObjects[i]);
        }
    }
    ASSERT_FALSE(expertDice.empty());
    EXPECT_EQ(std::vector<Entity*>(marked.end() - static_cast<long>(expertDice.size()), marked.end()),
              expertDice);
    EXPECT_EQ(hud->hintChances->text,
              "Bank: " + Percent(*hint.bankChance) + "  Throw on: " + Percent(hint.throwChance));
    EXPECT_EQ(hud->hintAdvice->text,
              std::string("Keep the marked dice: ") + (hint.expert.bank ? "Bank" : "Throw on"));

    // Taking the 5: the meter follows the selection.
    Tap(PlayerType::Player, {5});
    Frames(2);
    const unsigned five = 1U << 5;
    EXPECT_DOUBLE_EQ(*hud->MeterChance(PlayerType::Player), coach.SelectionChance(faces, five, start));

    // Banking 50 at once gives a lot away.
    const double cost = *coach.Cost(faces, five, true, start);
    ASSERT_GT(cost, CoachHud::NOTE_ABOVE_POINTS);
    Human(PlayerType::Player).PassTapped();
    Frames(1);
    EXPECT_TRUE(hud->note->ActiveSelf());
    EXPECT_EQ(hud->noteText->text, "Banking here cost " +
                                       std::to_string(static_cast<int>(std::lround(cost))) +
                                       " % of your chance to win");

    // The computer's turn: its throw in the air is worth its turn's start.
    WaitUntil([this] {
        return State().currentPlayerTurn == PlayerType::Opponent && Side(PlayerType::Opponent).diceRolling;
    });
    Frames(1);
    ASSERT_TRUE(Side(PlayerType::Opponent).diceRolling);
    // The turn's value worked out afresh, against the table's single-precision one.
    EXPECT_NEAR(*hud->MeterChance(PlayerType::Opponent), coach.TurnStartChance(0, 50), 2e-6);
}

// Split screen shows both sides' meters, which add up; throwing on when a bank would have won, and
// busting, is pointed out with what the throw cost.
TEST_F(CoachHudTest, SplitScreenShowsBothMetersAndABustAfterABadThrowIsPointedOut) {
    Attach();
    // A single 1 wins a game to 100.
    Start(Options(false, FirstTurn::Player, 100));
    Rolls(PlayerType::Player).script = {{1, 3, 4, 6, 6, 2}, {2, 3, 4, 6, 6}};
    WaitForThrow(PlayerType::Player);
    const auto player = hud->MeterChance(PlayerType::Player);
    const auto opponent = hud->MeterChance(PlayerType::Opponent);
    ASSERT_TRUE(player && opponent);
    EXPECT_DOUBLE_EQ(*player + *opponent, 1.0);
    EXPECT_EQ(MeterText(PlayerType::Player), "Win " + Percent(*player));
    EXPECT_EQ(MeterText(PlayerType::Opponent), "Win " + Percent(*opponent));
    const Coach coach(ExpertTables::For({100, 0}));
    const double cost = *coach.Cost(Faces(PlayerType::Player), 1U, false, {0, 0, 0});
    ASSERT_GT(cost, CoachHud::NOTE_ABOVE_POINTS);
    Tap(PlayerType::Player, {0});
    Frames(2);
    Human(PlayerType::Player).RollTapped();
    WaitUntil([this] { return hud->note->ActiveSelf(); });
    EXPECT_EQ(hud->noteText->text, "Throwing on here cost " +
                                       std::to_string(static_cast<int>(std::lround(cost))) +
                                       " % of your chance to win");
}

TEST_F(CoachHudTest, WithTheCoachOffNothingShowsAndNothingIsAsked) {
    Attach(false);
    Start(Options(true, FirstTurn::Player));
    WaitForThrow(PlayerType::Player);
    EXPECT_FALSE(hud->MeterChance(PlayerType::Player).has_value());
    EXPECT_EQ(MeterText(PlayerType::Player), "");
    EXPECT_FALSE(hud->hint.entity->ActiveSelf());
    EXPECT_FALSE(Human(PlayerType::Player).coachAllowed) << "never asked";
}

// A rule set whose table is still being solved shows "…" and then its chance, frame after frame.
TEST_F(CoachHudTest, TheMeterWaitsForTheTableWithAnEllipsis) {
    Attach();
    ExpertTables::ForgetLoaded();
    ExpertTables::SetSolveMode(BackgroundJob::Mode::Slices);
    Start(Options(false, FirstTurn::Player, 1450, 300));
    bool waited = false;
    WaitUntil([&] {
        waited = waited || MeterText(PlayerType::Player) == std::string("Win ") + CoachHud::WAITING;
        return hud->MeterChance(PlayerType::Player).has_value();
    });
    EXPECT_TRUE(waited);
    EXPECT_TRUE(ExpertTables::Loaded({1450, 300}));
    ExpertTables::SetSolveMode(BackgroundJob::DefaultMode());
    ExpertTables::ForgetLoaded();
}

// Every finished game on this device is kept for its review; the record is the game that was played.
TEST_F(CoachHudTest, AFinishedGameIsKeptForItsReview) {
    Attach(false);
    Start(Options(false, FirstTurn::Player, 100));
    Rolls(PlayerType::Player).script = {{1, 3, 4, 6, 6, 2}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0});
    Frames(2);
    Human(PlayerType::Player).PassTapped();
    WaitUntil([this] { return !Handler().gameInProgress.Get(); });
    Frames(2);
    ASSERT_TRUE(hud->LastFinishedGame().has_value());
    const std::vector<GameRecord> kept = archive->Load();
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0], *hud->LastFinishedGame());
    ASSERT_EQ(kept[0].turns.size(), 1U);
    EXPECT_EQ(kept[0].turns[0].throws[0].faces, (std::vector<int>{1, 3, 4, 6, 6, 2}));
    EXPECT_TRUE(kept[0].turns[0].throws[0].bank);
}

}  // namespace
}  // namespace sixdice::test
