/*
 * Checks that a GameEvent channel calls its newest listener first, calls each once per raise,
 * passes a value or a placeholder, and drops listeners that are disabled or destroyed. The
 * fixture's listeners write their names into one shared list, from which a test reads order and
 * count after a raise. The same channel then serves a detector that raises it when the app regains
 * focus after long enough away, and a last test checks Dispatch through the captured log.
 */
#include "ui/events/GameEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/AppServices.h"
#include "ui/events/AppForegroundDetector.h"
#include "ui/events/Dispatch.h"
#include "ui/events/GameEventListener.h"

namespace sixdice {
namespace {

class GameEventTest : public ::testing::Test {
protected:
    // The lambda outlives the argument, so it captures the name by value. Adding the component is
    // enough to join the channel.
    GameEventListener& Listen(const std::string& name) {
        auto& listener = scene.CreateEntity(name).AddComponent<GameEventListener>(&channel);
        listener.Response.AddListener([this, name](const std::any&) { calls.push_back(name); });
        return listener;
    }

    // The channel outlives the scene, whose listeners leave it as they are destroyed.
    GameEvent channel{"OverlayHiddenGameEvent"};
    ManualClock clock;
    Scene scene{clock};
    std::vector<std::string> calls;
};

TEST_F(GameEventTest, LastRegisteredIsCalledFirstAndOnlyOnce) {
    channel.Raise();  // nobody listens yet: nothing happens
    GameEventListener& a = Listen("A");
    Listen("B");
    Listen("C");
    // A is already registered, so this call must neither add a fourth entry nor move A to the
    // front.
    channel.RegisterListener(a);
    EXPECT_EQ(channel.ListenerCount(), 3u);
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(GameEventTest, AListenerThatDisablesItselfMidRaiseSkipsNobody) {
    Listen("A");
    GameEventListener& b = Listen("B");
    // B still records this raise although it switches itself off during it. The walk over the
    // listeners must survive that removal, or A, which comes after B, would be missed.
    b.Response.AddListener([&](const std::any&) { b.GetEntity().SetActive(false); });
    Listen("C");
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
    calls.clear();
    channel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "A"}));
    b.GetEntity().SetActive(true);
    EXPECT_EQ(channel.ListenerCount(), 3u);
}

TEST_F(GameEventTest, ResponsesGetTheValueOrAPlaceholder) {
    GameEventListener& listener = Listen("A");
    std::vector<std::any> seen;
    listener.Response.AddListener([&](const std::any& v) { seen.push_back(v); });
    channel.Raise();
    channel.Raise(PlayerType::Opponent);
    channel.Raise(2.5f);
    channel.Raise(std::any(std::string("text")));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].has_value());
    // A raise without a value hands over a filled std::any; a type other than EmptyEventArgument
    // would make this cast throw.
    EXPECT_NO_THROW(std::any_cast<EmptyEventArgument>(seen[0]));
    EXPECT_EQ(std::any_cast<PlayerType>(seen[1]), PlayerType::Opponent);
    EXPECT_FLOAT_EQ(std::any_cast<float>(seen[2]), 2.5f);
    EXPECT_EQ(std::any_cast<std::string>(seen[3]), "text");
}

TEST_F(GameEventTest, DestroyedListenersLeaveTheChannel) {
    GameEventListener& a = Listen("A");
    scene.Destroy(a.GetEntity());
    scene.Tick();
    channel.Raise();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(channel.ListenerCount(), 0u);
}

TEST_F(GameEventTest, ForegroundAfterThreeSecondsAwayInAll) {
    HeadlessAppServices app;
    AppServices::SetCurrent(&app);
    clock.SetFrameStep(0.1);
    scene.CreateEntity("App").AddComponent<AppForegroundDetector>(&channel);
    Listen("returned");
    auto away = [&](int frames) {
        app.SetFocus(false);
        for (int i = 0; i < frames; ++i) {
            scene.Tick();
        }
        app.SetFocus(true);
        scene.Tick();
    };
    away(20);  // 2 s
    EXPECT_TRUE(calls.empty());
    away(15);  // 1.5 s more: 3.5 s in all
    EXPECT_EQ(calls, (std::vector<std::string>{"returned"}));
    // 29 ticks of 0.1 s are 2.9 s. On top of the earlier 3.5 s they would raise the channel again,
    // so the unchanged count shows that the time away was cleared.
    away(29);  // the count started again
    EXPECT_EQ(calls.size(), 1u);
    // The local app dies before the fixture's scene, so the global pointer must not keep its
    // address.
    AppServices::SetCurrent(nullptr);
}

TEST(DispatchTest, KnowsOnlyTheWinAction) {
    LogCapture log;
    Dispatch::Send({"GAME_DID_WIN", {}});
    Dispatch::Send({"GAME_DID_LOSE", {}});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Game Did Win"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Action type GAME_DID_LOSE not recognized."));
}

}  // namespace
}  // namespace sixdice
