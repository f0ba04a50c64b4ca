/*
 * Checks when a request for the coach is granted. A case puts a listener on m_CoachAnswered, calls
 * RequestCoach and then runs frames until the answer arrives. Between two devices both the joining
 * person and the host's own person must be refused; on one device the coach is granted, against
 * the computer and in split screen alike. Besides the answer, the cases look at the coachAllowed
 * flag and at the error the refusal logs.
 */
#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "RemotePeer.h"
#include "platform/core/Log.h"

namespace sixdice::test {
namespace {

// Two devices on one network: the coach would be an aid against the other device, so the host refuses
// it to the joining device, and to its own person as well.
class CoachBetweenDevices : public RemoteGameScene {};

TEST_F(CoachBetweenDevices, TheHostRefusesTheCoachToEveryPersonOfTheGame) {
    GameOptions options = GameOptions::CustomGame(2000, FirstTurn::Player, 0, 0);
    options.againstAI = false;
    Creator().AssignNextMultiplayerGame(options);
    HostSession();
    RemotePeer& joiner = Join();
    ASSERT_TRUE(RunUntil([] {
        const GameHandler* handler = GameHandler::singleton;
        return handler != nullptr && handler->gameInProgress.Get();
    }));
    HumanPlayerInterface* remote = joiner.Human(PlayerType::Opponent);
    ASSERT_NE(remote, nullptr);
    // Empty means no answer yet, which keeps a refusal (false) apart from silence. The listener
    // goes on before the request, so an answer cannot slip past it.
    std::optional<bool> answer;
    const ScopedListener answered(remote->m_CoachAnswered, [&answer](bool allowed) { answer = allowed; });
    LogCapture log;
    remote->RequestCoach();
    ASSERT_TRUE(RunUntil([&answer] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(remote->coachAllowed);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Refusing the coach"));

    HumanPlayerInterface& own =
        *GameHandler::singleton->playerDicePlayer->GetEntity().GetComponent<HumanPlayerInterface>();
    std::optional<bool> ownAnswer;
    const ScopedListener ownAnswered(own.m_CoachAnswered, [&ownAnswer](bool allowed) { ownAnswer = allowed; });
    own.RequestCoach();
    ASSERT_TRUE(RunUntil([&ownAnswer] { return ownAnswer.has_value(); }));
    EXPECT_FALSE(*ownAnswer);
}

using CoachOnOneDevice = MatchTestScene;

TEST_F(CoachOnOneDevice, AGameAgainstTheComputerOrSplitScreenHasTheCoach) {
    for (const bool againstAI : {true, false}) {
        rolls.clear();
        // The old game is destroyed before the next one is built. The assignment alone would build
        // the new one first, with both alive at once around the one GameHandler::singleton.
        game.reset();
        SceneOptions sceneOptions;
        sceneOptions.dataFolder = dataFolder;
        game = std::make_unique<HeadlessGame>(7, sceneOptions);
        Start(Options(againstAI));
        HumanPlayerInterface& human = Human(PlayerType::Player);
        std::optional<bool> answer;
        const ScopedListener answered(human.m_CoachAnswered, [&answer](bool allowed) { answer = allowed; });
        LogCapture log;
        human.RequestCoach();
        WaitUntil([&answer] { return answer.has_value(); });
        // An answer that never came counts as a refusal here, instead of reading an empty
        // optional.
        EXPECT_TRUE(answer.value_or(false)) << againstAI;
        EXPECT_TRUE(human.coachAllowed);
        EXPECT_FALSE(log.Contains(LogLevel::Error, "Refusing the coach"));
    }
}

}  // namespace
}  // namespace sixdice::test
