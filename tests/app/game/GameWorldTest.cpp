/*
 * Plays the whole game world without a window, by taps, key presses and passing time, and checks
 * what a person would see, hear or find saved. Waiting is done by running frames until a condition
 * holds or a time limit passes; where the autoplay bot plays, it is stepped inside that condition,
 * so bot and game advance together. The running match is reached through GameHandler::singleton,
 * which is null before a game and replaced by a new one. Renderers and services made inside a test
 * are handed on by address, so the world is reset or the current service cleared before they go.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <SDL.h>

#include "GameWorldFixture.h"
#include "app/game/AutoplayBot.h"
#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "app/game/SelectionHud.h"
#include "app/game/TurnSigns.h"
#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "net/MyMatchMaker.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/input/SdlWindowFocus.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/services/AppServices.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/ModelView.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "support/ScriptedHttpClient.h"
#include "table/CameraRigController.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/EffectsController.h"
#include "table/MakePhantom.h"
#include "table/PhantomDie.h"
#include "ui/builders/PostGameOverlaysBuilder.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/events/GameEventListener.h"
#include "ui/menu/DieLooks.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/menus/InternetGameUIManager.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {
namespace {

TEST_F(GameWorldTest, ANoticeShowsItsLinesOverTheScreenAndLetsTapsThrough) {
    ASSERT_NE(world, nullptr);
    Entity& notice = world->ShowNotice({"first line", "second line"});
    world->Tick();
    EXPECT_TRUE(notice.ActiveInHierarchy());
    std::vector<std::string> shown;
    for (const Entity* line : notice.Children()) {
        // Only children with a label count as lines, in child order, so the comparison below also
        // fixes the order in which the lines are shown.
        if (const auto* label = line->GetComponentInChildren<ui2d::TextLabel>()) {
            shown.push_back(label->text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"first line", "second line"}));
    const auto* panel = notice.GetComponent<ui2d::Image>();
    ASSERT_NE(panel, nullptr);
    // The panel covers part of the screen, so as a raycast target it would swallow the taps meant
    // for the controls under it.
    EXPECT_FALSE(panel->raycastTarget);
}

TEST_F(GameWorldTest, TheMenuDiceShowThePlayDiceAndFollowEverySave) {
    ASSERT_TRUE(world);
    ASSERT_EQ(world->MenuDice().Dice().size(), 6u);
    const auto catalogue = DiceCollection::LoadAuthored();
    const Vec4 classic = DieLooks::MaterialFor(catalogue->GetDieById("classic").material).color;
    const Vec4 crimson = DieLooks::MaterialFor(catalogue->GetDieById("crimson").material).color;
    EXPECT_EQ(MenuDie(0).GetComponent<render::MeshRenderer>()->material.color, classic);

    PlayerData record = world->PlayerDataGateway().Load(false);
    // The record gets the die in its collection as well as in play slot 2, so that the slot names
    // a die the player owns.
    record.diceCollection.push_back(PlayerCollectedDie{"crimson", 1});
    record.playDiceIds[2] = "crimson";
    ASSERT_TRUE(world->PlayerDataGateway().Save(record));
    // No frame runs between the save and this check, so the menu dice have to be repainted while
    // the save is being made. Slot 1 is checked too, to show that only the changed slot got the
    // new colour.
    EXPECT_EQ(MenuDie(2).GetComponent<render::MeshRenderer>()->material.color, crimson);
    EXPECT_EQ(MenuDie(1).GetComponent<render::MeshRenderer>()->material.color, classic);
}

TEST_F(GameWorldTest, ATapOnAMenuDieMakesItHopWithASound) {
    ASSERT_TRUE(world);
    Seconds(1.5);  // the dice settle on the tray
    // The die's place in the world is projected to a point on the screen, so the tap takes the
    // same way as a person's finger.
    Tap(world->ScreenPointOf(MenuDie(4).Position()));
    EXPECT_GT(MenuDieRise(4), 1.0f);
    EXPECT_EQ(HopSounds(), 1);
}

TEST_F(GameWorldTest, TheIdleMenuLiesStillAndIsNotDrawnAgainUntilTapped) {
    ASSERT_TRUE(world);
    world->Drawing().SkipUnchangedFrames(10.0);
    // The poses are taken before the waiting starts and compared exactly afterwards, so even a
    // tiny drift of a resting die fails the test.
    std::vector<Mat4> laid;
    for (size_t i = 0; i < 6; ++i) {
        laid.push_back(MenuDie(i).LocalToWorld());
    }
    Seconds(0.5);
    // The count is read after half a second, so that frames drawn while the menu first appears are
    // not held against the five idle seconds that follow.
    const std::uint64_t drawn = world->Drawing().FramesDrawn();
    Seconds(5.0);
    EXPECT_EQ(world->Drawing().FramesDrawn(), drawn) << "an idle menu was drawn again";
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(MenuDie(i).LocalToWorld(), laid[i]) << "menu die " << i << " moved by itself";
    }
    Tap(world->ScreenPointOf(MenuDie(2).Position()));
    EXPECT_GT(MenuDieRise(2), 1.0f);
    Seconds(0.1);
    // More than three new frames are asked for, because a hop drawn only at its start and its end
    // would also raise the count.
    EXPECT_GT(world->Drawing().FramesDrawn(), drawn + 3) << "a hop is drawn as it happens";
}

TEST_F(GameWorldTest, TheMultiplayerPageOpensFromTheMenuAndStartsASplitScreenGame) {
    ASSERT_TRUE(world);
    // The point is optional and is checked before it is used. A failed ASSERT inside a lambda
    // leaves only the lambda, so the test itself runs on to the next check.
    const auto tapOn = [&](const Entity& element) {
        const std::optional<Vec2> at = world->ScreenPointOf(element);
        ASSERT_TRUE(at) << element.name;
        Tap(*at);
    };
    const MultiplayerScreen& multiplayer = world->Multiplayer();
    tapOn(*world->MainMenu().multiplayer.entity);
    EXPECT_FALSE(world->MainMenu().showable->IsShowing());
    EXPECT_TRUE(multiplayer.page->IsShowing());
    // The second of waiting lets the change of pages finish before the next button is looked up
    // and tapped.
    Seconds(1.0);
    tapOn(*multiplayer.close.entity);
    EXPECT_FALSE(multiplayer.page->IsShowing());
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());
    Seconds(1.0);

    tapOn(*world->MainMenu().multiplayer.entity);
    Seconds(1.0);
    ASSERT_NE(GameCreator::singleton, nullptr);
    std::optional<GameType> started;
    // The listener writes into a local by reference. It is declared after that local and so is
    // destroyed before it, which keeps a late event from writing to a dead variable.
    ScopedListener gameDidStart(GameCreator::singleton->m_GameDidStart,
                                [&started](const GameOptions& options) { started = options.gameType; });
    // The start button belongs to the split screen tab, so that tab is opened first.
    tapOn(*multiplayer.splitScreenTab.entity);
    tapOn(*multiplayer.startSplitScreen.entity);
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 10.0));
    EXPECT_EQ(*started, GameType::SplitScreen);
    EXPECT_TRUE(world->Flow().InGame());
    EXPECT_FALSE(multiplayer.page->IsShowing());
}

TEST_F(GameWorldTest, AQuickGameIsPlayedWithTapsAndTheRollTab) {
    ASSERT_TRUE(world);
    const std::optional<Vec2> button = world->ScreenPointOf(*world->MainMenu().quickGame.entity);
    ASSERT_TRUE(button);
    Tap(*button);
    // The moving camera is the sign that the tap was taken and the game is opening. The next tap
    // has to fall inside this slide, and the second wait below covers its end.
    ASSERT_TRUE(RunUntil([&] { return world->Rig().IsMoving(); }, 3.0));
    EXPECT_TRUE(world->Flow().InGame());
    // While the camera slides, a menu die under the pointer stays put.
    Tap(world->ScreenPointOf(MenuDie(1).Position()));
    EXPECT_LT(MenuDieRise(1), 1.0f);
    EXPECT_EQ(HopSounds(), 0);
    ASSERT_TRUE(RunUntil([&] { return !world->Rig().IsMoving(); }, 3.0));
    EXPECT_FLOAT_EQ(world->Camera().GetEntity().Position().x, 0.0f);

    // Busts hand the turn over; wait for a throw of the person's that scored.
    ASSERT_TRUE(RunUntil([&] { return PersonToAct(); }, 120.0));
    DicePlayer& person = *Person();
    Entity* scoring = nullptr;
    size_t index = 0;
    // Looks for the first die that is still free and scores by itself, a 1 or a 5. Its index is
    // kept along with it, because the keyboard check below addresses dice by their place in the
    // set.
    for (size_t i = 0; i < person.playerDiceSet.dice.size() && scoring == nullptr; ++i) {
        Entity* die = person.playerDiceSet.dice[i];
        const int value = die->GetComponent<DiePhysicsHandler>()->dieValue;
        const bool free = die->GetComponent<DiePhysicsHandler>()->State() == DieState::Active;
        if (free && (value == 1 || value == 5)) {
            scoring = die;
            index = i;
        }
    }
    // A throw such as 2 2 2 3 4 6 scores only as a set, and selecting one die of it would not make
    // Roll available. That is luck and not a failure, so the test is skipped.
    if (scoring == nullptr) {
        GTEST_SKIP() << "this throw scored only with a set of three or more";
    }
    TabManager& tabs = *world->Interface().controls.tabManager;
    ASSERT_TRUE(RunUntil([&] { return tabs.CurrentRollButton()->IsShowing(); }, 3.0));
    // The Roll button shows as soon as the person may act but stays disabled until a scoring die
    // is selected.
    EXPECT_FALSE(tabs.CurrentRollButton()->Interactable());
    // 1-6 on the keyboard tap the person's dice.
    world->OnKey(static_cast<char>('1' + index));
    world->Tick();
    EXPECT_TRUE(scoring->GetComponent<DieStateController>()->isSelected.Get());
    ASSERT_TRUE(RunUntil([&] { return tabs.CurrentRollButton()->Interactable(); }, 1.0));
    // The counter is read before the key is pressed, and exactly one more is expected, so a key
    // press that caused two throws would fail.
    const int throws = GameHandler::singleton->counters.throws;
    world->OnKey('r');
    ASSERT_TRUE(RunUntil([&] { return GameHandler::singleton->counters.throws == throws + 1; }, 3.0));
}

TEST_F(GameWorldTest, ABustFlingsThePlankWithItsOwnSound) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil([&] { return PersonToAct(); }, 120.0));
    // Earlier turns may already have played this sound. Clearing the list makes sure that the play
    // found below belongs to the bust forced on the next line.
    audio.ClearPlays();
    GameHandler::singleton->PlayerDidBust();
    ASSERT_TRUE(RunUntil([&] { return Played("plankThrow"); }, 2.0));
}

// The selection effect the game picks for the device it runs on, as the selected die is drawn.
TEST_F(GameWorldTest, ASelectedDieIsOutlinedButTintedOnAWeakDevice) {
    struct Case {
        int shaderLevel;
        bool tinted;
    };
    for (const Case c : {Case{render::Renderer::SHADER_LEVEL_GLES3, false},
                         Case{EffectsController::LOW_SHADER_LEVEL, true}}) {
        SCOPED_TRACE(c.shaderLevel);
        // The world from the previous setup goes first, so the new one is built on this round's
        // renderer and not beside another world.
        world.reset();
        render::NullRenderer device(renderer.ScreenSize(), c.shaderLevel);
        world = GameWorld::Create(clock, device, device.ScreenSize(), 3);
        ASSERT_TRUE(world);
        world->Flow().StartQuickGame();
        ASSERT_TRUE(RunUntil([&] { return PersonToAct() && !world->Rig().IsMoving(); }, 120.0));
        const std::optional<size_t> index = FreeDie();
        ASSERT_TRUE(index);
        // The selection goes through the same key a person would use, so the effect is started by
        // the game itself and not set by the test.
        world->OnKey(static_cast<char>('1' + *index));
        Seconds(0.1);
        const Entity& phantom = *world->PlayerPhantoms().at(*index);
        const Entity* mesh = phantom.FindChild("Die Mesh");
        ASSERT_NE(mesh, nullptr);
        const auto& drawn = *mesh->GetComponent<render::MeshRenderer>();
        const auto& die = *phantom.GetComponent<PhantomDie>();
        const Vec4 plain = DieLooks::MaterialFor(die.Look()->material).color;
        // One comparison covers both rows: on the weak device the drawn colour must equal the
        // tinted one, and on the other it must differ from it. The plain colour comes from the
        // die's own look, so the check does not depend on which die is worn.
        EXPECT_EQ(drawn.material.color == die.TintedColor(plain), c.tinted);
        EXPECT_EQ(mesh->GetComponent<render::Outline>()->Enabled(), !c.tinted);
        // The renderer is local to this loop, while the world belongs to the fixture and would
        // outlive it. It has to go before the renderer does.
        world.reset();
    }
}

TEST_F(GameWorldTest, ADeviceFoundSlowAfterItsFirstFramesTintsTheSelectionFromThen) {
    world.reset();
    render::NullRenderer device(renderer.ScreenSize(), render::Renderer::SHADER_LEVEL_GLES3);
    world = GameWorld::Create(clock, device, device.ScreenSize(), 3);
    ASSERT_TRUE(world);
    world->Tick();
    ASSERT_NE(EffectsController::main, nullptr);
    // The first frame runs at full shader level and picks the outline. This fixes the starting
    // point, so that the tint found later can only come from the change in between.
    EXPECT_EQ(EffectsController::main->dieSelectEffectsType, DieSelectEffectsType::Outline);
    // The level drops while the world is running. The next frame has to pick the tint, so the
    // choice may not be made once at creation and kept.
    device.SetGraphicsShaderLevel(EffectsController::LOW_SHADER_LEVEL);
    world->Tick();
    EXPECT_EQ(EffectsController::main->dieSelectEffectsType, DieSelectEffectsType::Tint);
    world.reset();
}

// Builds a window event as SDL would deliver it. The rest of the structure is zeroed, so only the
// event type and the kind of window event carry meaning.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The window's focus events, as SDL delivers them, reach the game's foreground channel.
TEST_F(GameWorldTest, AwayTheSoundIsMutedAndBackItReturnsTheSearchChecksInAndHappyHourIsAskedAgain) {
    ASSERT_TRUE(world);
    HeadlessAppServices app;
    // Both services are locals installed by address as the current ones. They are taken out again
    // at the end of the test, or later code would reach destroyed objects.
    AppServices::SetCurrent(&app);
    ScriptedHttpClient http;
    HttpClient::SetCurrent(&http);
    GameCreator& creator = *world->Content().gameCreator;
    creator.timeServiceAddress = "http://time.test";
    // A volume other than full shows that the earlier value is brought back, not a fixed 1.0.
    audio.SetMasterVolume(0.8f);
    MyMatchMaker& matchMaker = *world->Internet().controller->myMatchMaker;
    matchMaker.EnableMatchMaker();
    world->Tick();
    // The search may already have checked in during the first frame, so its requests are counted
    // here and only a larger number counts as a new check-in.
    const size_t checkIns = http.To("check-in").size();
    app.SetFocus(false);
    Seconds(5.0);
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.0f);
    app.SetFocus(true);
    world->Tick();
    world->Tick();
    EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.8f);
    EXPECT_GT(http.To("check-in").size(), checkIns) << "the search checks in as soon as it is back";
    // On the happy-hour day the internet tab says so, and the game's own creator gives its rates.
    ASSERT_EQ(http.To("/api/json/utc/now").size(), 1u);
    http.To("/api/json/utc/now")[0]->request->Complete(
        200, R"({"currentDateTime":"2026-12-30T12:00Z","utcOffset":"00:00:00","dayOfTheWeek":"Wednesday"})");
    Seconds(0.1);
    EXPECT_TRUE(creator.happyHourEnabled && creator.isHappyHour);
    EXPECT_TRUE(world->HappyHourNote().GetEntity().ActiveSelf());
    EXPECT_EQ(world->HappyHourNote().text, GameWorld::HAPPY_HOUR_TEXT);
    // A day later, the next time it comes back, it is over.
    app.SetFocus(false);
    Seconds(5.0);
    app.SetFocus(true);
    Seconds(0.1);
    // The second return to the window has to ask again and not reuse the first answer, so two
    // requests are recorded and the new one is at index 1.
    ASSERT_EQ(http.To("/api/json/utc/now").size(), 2u);
    // This reply carries nothing but the name of the day, and that is enough to end happy hour.
    http.To("/api/json/utc/now")[1]->request->Complete(200, R"({"dayOfTheWeek":"Thursday"})");
    Seconds(0.1);
    EXPECT_FALSE(creator.isHappyHour);
    EXPECT_FALSE(world->HappyHourNote().GetEntity().ActiveSelf());
    // The search is stopped while its HTTP client is still installed; only then are the two
    // services taken out.
    matchMaker.DisableMatchMaker();
    HttpClient::SetCurrent(nullptr);
    AppServices::SetCurrent(nullptr);
}

TEST_F(GameWorldTest, ComingBackToTheWindowAfterThreeSecondsAwayRaisesTheForegroundChannel) {
    ASSERT_TRUE(world);
    HeadlessAppServices app;
    AppServices::SetCurrent(&app);
    int raised = 0;
    world->GetScene()
        .CreateEntity("Foreground Listener")
        .AddComponent<GameEventListener>(&world->Channels().willEnterForeground)
        .Response.AddListener([&raised](const std::any&) { ++raised; });
    world->Tick();
    // Plays one absence: focus lost, time passing, focus gained, and a frame in which the game can
    // notice it. FeedFocusEvent returns true when it used the event, which the check on a moved
    // window below relies on for the opposite answer.
    const auto away = [&](double seconds, Uint8 lost, Uint8 gained) {
        EXPECT_TRUE(input::FeedFocusEvent(WindowEvent(lost), AppServices::Current()));
        Seconds(seconds);
        EXPECT_TRUE(input::FeedFocusEvent(WindowEvent(gained), AppServices::Current()));
        world->Tick();
    };
    away(2.0, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(raised, 0);
    away(1.5, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(raised, 1);
    // Other window events leave the focus alone.
    EXPECT_FALSE(input::FeedFocusEvent(WindowEvent(SDL_WINDOWEVENT_MOVED), AppServices::Current()));
    EXPECT_TRUE(app.HasFocus());
    AppServices::SetCurrent(nullptr);
}

TEST_F(GameWorldTest, TheAutoplayBotPlaysAWholeGameAndTheRewardIsKept) {
    ASSERT_TRUE(world);
    AutoplayBot bot(*world);
    const bool finished = RunUntil(
        [&] {
            // The bot acts once each time the condition is checked, so it keeps playing for
            // exactly as long as the test waits. The limit of 900 seconds only stops a game that
            // never ends.
            bot.Step();
            return ResultsShowing();
        },
        900.0);
    ASSERT_TRUE(finished);
    // The collection is read while the results are still showing, before the bot presses exit,
    // although the number is checked only once the menu is back.
    const size_t collected = world->PlayerDataGateway().Load(false).diceCollection.size();
    // The exit button takes the person back to the menu.
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            // Leaving is complete only when three things hold: the results are gone, the camera
            // has come to rest and the flow no longer counts a game. The camera position checked
            // below would be wrong during the slide.
            return !ResultsShowing() && !world->Rig().IsMoving() && !world->Flow().InGame();
        },
        10.0));
    EXPECT_FLOAT_EQ(world->Camera().GetEntity().Position().x, world->Rig().MainMenuTransform->Position().x);
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());
    EXPECT_GE(collected, 1u);
    // Still one: the bot went back to the menu without starting a second game on the way.
    EXPECT_EQ(world->Flow().GamesStarted(), 1);
}

TEST_F(GameWorldTest, TheAutoplayBotMendsAStraySelectionAndLostTaps) {
    ASSERT_TRUE(world);
    // Every other press of the bot's is lost on the way, as a tap that missed would be.
    int presses = 0;
    // The bot sends its taps through this function instead of straight to the world. The count
    // goes up on release, after the press was judged, so both halves of a tap share one fate: tap
    // 0 arrives, tap 1 is lost, tap 2 arrives. Losing only a release would leave a pointer held
    // down.
    AutoplayBot bot(*world, [&](const ui2d::PointerEvent& event) {
        const bool lost = (presses % 2) == 1;
        if (event.type == ui2d::PointerEvent::Type::Up) {
            ++presses;
        }
        if (!lost) {
            world->QueuePointerEvent(event);
        }
    });
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            return PersonToAct() && !world->Rig().IsMoving();
        },
        120.0));
    // A die the computer's rules would never keep, selected behind the bot's back: Roll is refused
    // until it is released.
    DicePlayer& person = *Person();
    // There are seven places so that the values 1 to 6 can be used as indexes directly.
    std::array<int, 7> counts{};
    for (Entity* die : person.playerDiceSet.dice) {
        ++counts[static_cast<size_t>(die->GetComponent<DiePhysicsHandler>()->dieValue)];
    }
    Entity* stray = nullptr;
    size_t strayIndex = 0;
    for (size_t i = 0; i < person.playerDiceSet.dice.size(); ++i) {
        const int value = person.playerDiceSet.dice[i]->GetComponent<DiePhysicsHandler>()->dieValue;
        // A die is useless by itself when it is neither 1 nor 5 and fewer than three show its
        // value. In a throw of 1 2 3 3 4 6 the first such die is the 2 at index 1, which is then
        // selected with key '2'.
        if (value != 1 && value != 5 && counts[static_cast<size_t>(value)] < 3 && stray == nullptr) {
            stray = person.playerDiceSet.dice[i];
            strayIndex = i;
        }
    }
    if (stray == nullptr) {
        GTEST_SKIP() << "every die of this throw scores";
    }
    world->OnKey(static_cast<char>('1' + strayIndex));
    world->Tick();
    ASSERT_TRUE(stray->GetComponent<DieStateController>()->isSelected.Get());
    const int throws = GameHandler::singleton->counters.throws;
    const int turns = GameHandler::singleton->counters.turns;
    // Either counter may move first: the bot can roll again, or the turn can pass to the other
    // side. Both prove that it got past the stray selection.
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            return GameHandler::singleton->counters.throws > throws ||
                   GameHandler::singleton->counters.turns > turns;
        },
        60.0))
        << "the bot stalled";
    // Three or more finished taps mean that at least one was lost, since the second one is
    // dropped. Without this the test could pass with every tap arriving.
    EXPECT_GT(presses, 2);
    // And it plays on to the end with half its taps lost.
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            return ResultsShowing();
        },
        1800.0));
    EXPECT_EQ(world->Flow().GamesFinished(), 1);
}

TEST_F(GameWorldTest, TheBoardOfTheSideToPlayIsMarkedNamedAndAnnouncedAndABustSaysSo) {
    ASSERT_TRUE(world);
    AutoplayBot bot(*world);
    // Board 0 is the near one, the person's, and board 1 the far one. The colours are compared
    // with each other and not with fixed values, so the palette can change without touching this
    // test.
    const auto frameColor = [&](size_t board) {
        return world->TableSet().boards[board].root->GetComponent<render::MeshRenderer>()->material.color;
    };
    const TurnSigns& signs = world->Signs();
    EXPECT_EQ(signs.MarkedBoard(), -1) << "no game, no mark";
    const Entity* sign = world->GetScene().FindEntity(signs.sign->Id());
    ASSERT_NE(sign, nullptr);
    // Both sides' turns are marked on their own boards, the near one being the person's.
    bool sawPlayer = false;
    bool sawOpponent = false;
    std::set<std::string> shown;
    // The mark follows the state in the frame after it changes.
    std::optional<PlayerType> lastTurn;
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            // Every text that was on the sign is collected over the whole game, because the bust
            // and the two turn signs are never up together.
            shown.insert(signs.SignShown());
            const GameHandler* handler = GameHandler::singleton;
            // Outside a running game there is no turn, and the empty value keeps the handler from
            // being read while it is null.
            const std::optional<PlayerType> turn =
                handler != nullptr && handler->gameInProgress.Get()
                    ? std::optional<PlayerType>(handler->gameStateStruct.currentPlayerTurn)
                    : std::nullopt;
            // A turn counts as settled once it was seen in two checks in a row. In the check where
            // it changes from Player to Opponent the mark may still be on the old board, so that
            // one is passed over.
            const bool settled = turn && turn == lastTurn;
            lastTurn = turn;
            if (!settled) {
                return false;
            }
            const bool personToPlay = *turn == PlayerType::Player;
            const size_t marked = personToPlay ? 0 : 1;
            EXPECT_EQ(signs.MarkedBoard(), static_cast<int>(marked));
            EXPECT_NE(frameColor(marked), frameColor(1 - marked));
            EXPECT_EQ(signs.boardNames[0]->text, "You");
            EXPECT_EQ(signs.boardNames[1]->text, "Computer");
            EXPECT_TRUE(signs.boardNames[0]->GetEntity().ActiveInHierarchy());
            (personToPlay ? sawPlayer : sawOpponent) = true;
            // The wait ends in the frame that supplies the last missing piece: both sides seen and
            // all three signs shown. The sign read below is therefore the one of that frame.
            return sawPlayer && sawOpponent && shown.count("Bust") == 1 && shown.count("Your turn") == 1 &&
                   shown.count("Computer's turn") == 1;
        },
        900.0))
        << "player " << sawPlayer << " opponent " << sawOpponent << " signs " << shown.size();
    // The bust is on show now; it goes after its time, and the next turn is named after it.
    const auto* text = sign->FindChild("Text")->GetComponent<ui2d::TextLabel>();
    ASSERT_EQ(text->text, "Bust");
    // The bust is given its full time and a tenth of a second more, so that the check does not
    // fall on the very moment of the change.
    Seconds(TurnSigns::BUST_SHOWN_SECONDS + 0.1);
    EXPECT_NE(signs.SignShown(), "Bust");
    // Out of a game the boards carry no names.
    world->Flow().ExitGame();
    Seconds(0.1);
    EXPECT_FALSE(signs.boardNames[0]->GetEntity().ActiveInHierarchy());
    EXPECT_EQ(signs.SignShown(), "");
}

TEST_F(GameWorldTest, ASplitScreenConcessionNamesTheWinnerAndTheReasonAndOffersAnotherGame) {
    ASSERT_TRUE(world);
    world->Flow().StartSplitScreenGame();
    // The bot plays the first player's turn; the second player then gives up on theirs.
    AutoplayBot bot(*world);
    // In split screen both sides sit at this device, so the wait ends at the change of turn and
    // the concession that follows belongs to the second player.
    ASSERT_TRUE(RunUntil(
        [&] {
            bot.Step();
            const GameHandler* handler = GameHandler::singleton;
            return handler != nullptr && handler->gameInProgress.Get() &&
                   handler->gameStateStruct.currentPlayerTurn == PlayerType::Opponent;
        },
        300.0));
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.gameOptions.gameType, GameType::SplitScreen);
    world->Interface().pauseMenu.controller->Concede();
    const ConfirmDialogScreen& confirm = world->Pages().confirm;
    // The question has to be asked and its page at rest. While the page still moves, the button's
    // place on the screen changes and the tap could miss it.
    ASSERT_TRUE(
        RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
    Tap(*world->ScreenPointOf(*confirm.confirm.entity));
    ASSERT_TRUE(RunUntil([&] { return ResultsShowing(); }, 5.0));
    const PostGameOverlays& overlays = world->Interface().overlays;
    // The second player gave up, so the first one won. In split screen the victory sign would be
    // up in the opposite case too, which is why the headline and the line are read as well.
    ASSERT_TRUE(overlays.victorySign->ActiveInHierarchy());
    EXPECT_FALSE(overlays.defeatSign->ActiveInHierarchy());
    // Walks down the named children and reads the label at the end. A missing child turns the
    // pointer to null and gives "(none)", so a renamed element shows up as a failed comparison and
    // not as a crash.
    const auto text = [](const Entity* e, std::initializer_list<const char*> path) {
        for (const char* child : path) {
            e = e != nullptr ? e->FindChild(child) : nullptr;
        }
        return e != nullptr ? e->GetComponent<ui2d::TextLabel>()->text : std::string("(none)");
    };
    EXPECT_EQ(text(overlays.victorySign, {"Banner", "Face", "Headline"}), "Player 1 wins");
    EXPECT_EQ(text(overlays.victorySign, {"Line"}), "Player 2 conceded");
    ASSERT_TRUE(overlays.replay.entity->ActiveInHierarchy());
    EXPECT_EQ(world->Flow().GamesFinished(), 0) << "a game given up is not a finished one";
    // Kept only to tell the old match from the new one. It is compared and never followed, since
    // the old handler may be gone by then.
    const GameHandler* first = GameHandler::singleton;
    Tap(*world->ScreenPointOf(*overlays.replay.entity));
    ASSERT_TRUE(RunUntil(
        [&] {
            const GameHandler* handler = GameHandler::singleton;
            return handler != nullptr && handler != first && handler->gameInProgress.Get();
        },
        10.0));
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.gameOptions.gameType, GameType::SplitScreen);
    // Playing again counts as a new start, although the game that was given up never counted as
    // finished.
    EXPECT_EQ(world->Flow().GamesStarted(), 2);
}

// In split screen the keys and Take Scoring act for whichever side is to play, the second player too.
TEST_F(GameWorldTest, InSplitScreenTheKeysActForTheSideToPlay) {
    ASSERT_TRUE(world);
    world->Flow().StartSplitScreenGame();
    AutoplayBot bot(*world);
    TabManager& tabs = *world->Interface().controls.tabManager;
    // Gives the player of the wanted side only when that side can really choose dice: a game is
    // running, it is their turn, the Roll button is up, the dice have stopped and the throw scored
    // something. In any other case it gives null, so it can be asked again in every frame.
    const auto sideToPick = [&](PlayerType side) -> DicePlayer* {
        const GameHandler* handler = GameHandler::singleton;
        if (handler == nullptr || !handler->gameInProgress.Get() ||
            handler->gameStateStruct.currentPlayerTurn != side || !tabs.CurrentRollButton()->IsShowing()) {
            return nullptr;
        }
        // Players are found by their tag and told apart by their side, as both belong to the same
        // device here.
        for (Entity* entity : world->GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
            auto* player = entity->GetComponent<DicePlayer>();
            if (player != nullptr && player->playerType.Get() == side && !player->diceRolling &&
                player->lastScoreSetResult && player->lastScoreSetResult->potentialScore > 0) {
                return player;
            }
        }
        return nullptr;
    };
    // The bot plays the first player's turns until the second player has a throw that scored.
    ASSERT_TRUE(RunUntil(
        [&] {
            // This is asked before the bot takes its step. The other way round, the bot could use
            // up the second player's throw before the test got to see it.
            if (sideToPick(PlayerType::Opponent) != nullptr) {
                return true;
            }
            bot.Step();
            return false;
        },
        300.0));
    DicePlayer& second = *sideToPick(PlayerType::Opponent);
    // The number keys have to point at the second player's six dice now, in the same order, or key
    // '1' would act on the wrong side.
    EXPECT_EQ(world->KeyedDice(), second.playerDiceSet.dice);
    ASSERT_TRUE(world->Selection().takeAll.entity->ActiveInHierarchy());
    world->OnKey('a');
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton->gameStateStruct.opponentPoints.selectedPoints > 0; }, 2.0));
    // The points selected with the key went to the side to play, and nothing was added to the
    // first player.
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.playerPoints.selectedPoints, 0);
    // A taken die is let go with its key, and taken again.
    const std::vector<Entity*> taken = second.SelectedDiceObjects();
    ASSERT_FALSE(taken.empty());
    // The place of the die in the set gives its key, as with the dice of a quick game. The same
    // key lets the die go and then takes it again, so the state is awaited after each press.
    const size_t index = static_cast<size_t>(second.IndexOfDie(taken.front()));
    const auto* state = taken.front()->GetComponent<DieStateController>();
    world->OnKey(static_cast<char>('1' + index));
    ASSERT_TRUE(RunUntil([&] { return !state->isSelected.Get(); }, 2.0));
    world->OnKey(static_cast<char>('1' + index));
    ASSERT_TRUE(RunUntil([&] { return state->isSelected.Get(); }, 2.0));
}

TEST_F(GameWorldTest, AWonDieShowsOnTheOverlayInItsLookUntilCollected) {
    ASSERT_TRUE(world);
    const CollectibleDie& crimson = world->Content().catalogue->GetDieById("crimson");
    // The die is awarded directly, so the overlay can be checked without playing and winning a
    // game.
    ASSERT_TRUE(world->Content().rewards->AwardDie(crimson));
    world->Tick();
    const PostGameOverlays& overlays = world->Interface().overlays;
    ASSERT_TRUE(overlays.collect.entity->ActiveInHierarchy());
    world->Tick();
    // What the renderer is given in the interface: the won die's own mesh and material, on the plate.
    const ui2d::ModelView& view = world->WonDie();
    EXPECT_TRUE(view.GetEntity().ActiveInHierarchy());
    // The model is looked up in what the renderer was given, not in the scene, so this fails if
    // the view exists but was never handed over for drawing.
    const render::NullRenderer::UiModel* drawn = renderer.FindUiModel(view.modelId);
    ASSERT_NE(drawn, nullptr);
    // The mesh has to be the very one the menu dice use for this look, and still loaded. A
    // matching colour alone would also be found on a die of the wrong shape.
    EXPECT_EQ(drawn->mesh.id, world->MenuDice().dieLooks->MeshFor(crimson).id);
    EXPECT_TRUE(renderer.IsLiveMesh(drawn->mesh));
    const render::Material expected = DieLooks::MaterialFor(crimson.material);
    EXPECT_EQ(drawn->material.color, expected.color);
    EXPECT_EQ(drawn->material.paintColor, expected.paintColor);
    EXPECT_EQ(drawn->material.pattern, expected.pattern);
    const std::optional<ui2d::Rect> plate = world->Canvas().WindowRectOf(*overlays.dieDisplay);
    const std::optional<ui2d::Rect> shown = world->Canvas().WindowRectOf(view.GetEntity());
    // Either rectangle may be missing when its element is not laid out, so both are checked before
    // they are read.
    ASSERT_TRUE(plate && shown);
    EXPECT_EQ(shown->x, plate->x);
    EXPECT_EQ(shown->width, plate->width);
    // It turns while it is shown.
    const Quat before = view.rotation;
    world->Tick();
    EXPECT_NE(view.rotation, before);
    // The die is the player's now, and the menu dice could wear it.
    EXPECT_EQ(world->PlayerDataGateway().GetPlayerCollectedDie("crimson").quantity, 1);
    Tap(*world->ScreenPointOf(*overlays.collect.entity));
    EXPECT_FALSE(overlays.collect.entity->ActiveInHierarchy());
    // Collecting has to remove the model as well as the button, or the die would keep turning over
    // the next screen.
    EXPECT_FALSE(view.GetEntity().ActiveInHierarchy());
}

TEST_F(GameWorldTest, ConcedingShowsTheLossAndExitGoesBackToTheMenu) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; }, 10.0));
    world->Interface().pauseMenu.controller->Concede();
    // Nothing is given up until the person says yes.
    const ConfirmDialogScreen& confirm = world->Pages().confirm;
    ASSERT_TRUE(
        RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
    EXPECT_TRUE(GameHandler::singleton->gameInProgress);
    Tap(*world->ScreenPointOf(*confirm.confirm.entity));
    ASSERT_TRUE(RunUntil([&] { return ResultsShowing(); }, 5.0));
    // Against the computer a concession is the person's own loss, so the defeat sign is shown
    // here, unlike in split screen.
    EXPECT_TRUE(world->Interface().overlays.defeatSign->ActiveInHierarchy());
    Tap(*world->ScreenPointOf(*world->Interface().overlays.exit.entity));
    EXPECT_FALSE(ResultsShowing());
    ASSERT_TRUE(RunUntil([&] { return !world->Flow().InGame() && !world->Rig().IsMoving(); }, 5.0));
    EXPECT_FLOAT_EQ(world->Camera().GetEntity().Position().x, world->Rig().MainMenuTransform->Position().x);
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());
}

// Giving a game up past its first 10 seconds costs a loss: a concession through its results, a
// restart or a closed window through the grace period's own record, which alone logs the warning.
TEST_F(GameWorldTest, AGameGivenUpPastTheGracePeriodCountsAsOneLossHoweverItIsLeft) {
    ASSERT_TRUE(world);
    enum class Leave { Restart, CloseWindow, Concede };
    struct Case {
        Leave leave;
        double seconds;
        int played;
        bool warned;
    };
    // Each game is left after 2 or 12 seconds, on either side of the 10 second limit. Restarting
    // or closing the window after 12 adds one game played and the warning. Conceding after 12 adds
    // one game too, but without the warning, as its results screen records the loss; a warning
    // there would mean it was recorded twice.
    const Case cases[] = {
        {Leave::Restart, 2.0, 0, false},     {Leave::Restart, 12.0, 1, true},
        {Leave::CloseWindow, 2.0, 0, false}, {Leave::CloseWindow, 12.0, 1, true},
        {Leave::Concede, 12.0, 1, false},
    };
    const ConfirmDialogScreen& confirm = world->Pages().confirm;
    const auto answerYes = [&] {
        ASSERT_TRUE(
            RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
        Tap(*world->ScreenPointOf(*confirm.confirm.entity));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.leave)) + " after " + std::to_string(c.seconds) +
                     " s");
        // The stored counter is removed before every case, so the number read below belongs to
        // this game alone and not to the ones before it.
        world->Prefs().DeleteKey("singlePlayer.gamesPlayed");
        world->Flow().StartQuickGame();
        // Every fourth game against the computer waits for its advertisement first.
        ASSERT_TRUE(RunUntil(
            [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; },
            60.0));
        Seconds(c.seconds);
        const GameHandler* game = GameHandler::singleton;
        // The capture starts only now, so that messages from opening and playing the game are not
        // taken for messages about leaving it.
        LogCapture log;
        if (c.leave == Leave::Restart) {
            world->Interface().pauseMenu.controller->Restart();
            answerYes();
            // A new game takes the old one's place.
            ASSERT_TRUE(RunUntil(
                [&] { return GameHandler::singleton != game && GameHandler::singleton != nullptr; }, 10.0));
        } else if (c.leave == Leave::CloseWindow) {
            // Only the notice of closing is given. The world lives on, so its record can be read
            // below and the next case can use it.
            world->WindowClosed();
        } else {
            world->Interface().pauseMenu.controller->Concede();
            answerYes();
            ASSERT_TRUE(RunUntil([&] { return ResultsShowing(); }, 5.0));
        }
        Seconds(0.1);
        EXPECT_EQ(world->Prefs().GetInt("singlePlayer.gamesPlayed", 0), c.played);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Missed grace-period, record stats loss"), c.warned);
        // A concession leaves the results on the screen, and they are left by their own button.
        // After a restart a new game is running, which is ended through the flow; the counter has
        // been read by then, so this cannot change the result.
        if (ResultsShowing()) {
            Tap(*world->ScreenPointOf(*world->Interface().overlays.exit.entity));
        } else {
            world->Flow().ExitGame();
        }
        ASSERT_TRUE(RunUntil([&] { return !world->Flow().InGame() && !world->Rig().IsMoving(); }, 10.0));
    }
}

TEST_F(GameWorldTest, RestartAsksFirstAndSaysWhenTheGameWouldCountAsALoss) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; }, 10.0));
    const GameHandler* game = GameHandler::singleton;
    const ConfirmDialogScreen& confirm = world->Pages().confirm;
    // Asked shortly after the start, within the grace period, so the question does not mention a
    // loss.
    world->Interface().pauseMenu.controller->Restart();
    ASSERT_TRUE(
        RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
    EXPECT_EQ(confirm.dialog->question->text, "Start this game again?");
    // No: the same game plays on.
    Tap(*world->ScreenPointOf(*confirm.cancel.entity));
    Seconds(1.0);
    EXPECT_EQ(GameHandler::singleton, game);
    EXPECT_TRUE(game->gameInProgress);
    // Together with the second already waited this makes 12 seconds, past the 10 second limit, so
    // the same request now has to warn of a loss.
    Seconds(11.0);
    world->Interface().pauseMenu.controller->Restart();
    ASSERT_TRUE(
        RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
    EXPECT_EQ(confirm.dialog->question->text, "Start again? This game counts as a loss.");
}

TEST_F(GameWorldTest, EscapeClosesThePageOnTopAndInAGameOpensAndClosesThePausePage) {
    ASSERT_TRUE(world);
    // Pages take some time to move in and out. A second between two presses keeps a key from
    // reaching a page that is still on its way.
    const auto settle = [&] { Seconds(1.0); };
    // At the menu: the page on top goes, the menu comes back.
    CanvasPage* about = world->Pages().about.page;
    world->ShowPage("about");
    settle();
    ASSERT_TRUE(about->IsShowing());
    world->OnKey(GameWorld::BACK_KEY);
    settle();
    EXPECT_FALSE(about->IsShowing());
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());
    // The multiplayer page closes its own way, which brings the menu back too.
    Tap(*world->ScreenPointOf(*world->MainMenu().multiplayer.entity));
    settle();
    ASSERT_TRUE(world->Multiplayer().page->IsShowing());
    world->OnKey(GameWorld::BACK_KEY);
    settle();
    EXPECT_FALSE(world->Multiplayer().page->IsShowing());
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());

    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; }, 10.0));
    CanvasPage* pause = world->Interface().pauseMenu.page;
    world->OnKey(GameWorld::BACK_KEY);
    settle();
    EXPECT_TRUE(pause->IsShowing());
    // In a game the key works as a switch: the first press opened the pause page and the second
    // closes it. Neither may end the match.
    world->OnKey(GameWorld::BACK_KEY);
    settle();
    EXPECT_FALSE(pause->IsShowing());
    EXPECT_TRUE(GameHandler::singleton->gameInProgress) << "Escape never gives a game up";
    // A question is answered "no".
    world->Interface().pauseMenu.controller->Concede();
    settle();
    ASSERT_TRUE(world->Pages().confirm.dialog->IsAsking());
    // The same key now has to go to the open question. If it were taken as a yes, the game would
    // be conceded.
    world->OnKey(GameWorld::BACK_KEY);
    settle();
    EXPECT_FALSE(world->Pages().confirm.dialog->IsAsking());
    EXPECT_TRUE(GameHandler::singleton->gameInProgress);
}

TEST_F(GameWorldTest, TheTakeScoringKeyIsNamedOnlyWhereThereIsAKeyboard) {
    ASSERT_TRUE(world);
    const ui2d::TextLabel& label = *world->Selection().takeAll.label;
    world->SetKeyboardPresent(false);
    EXPECT_EQ(label.text, "Take Scoring");
    world->SetKeyboardPresent(true);
    EXPECT_EQ(label.text, "Take Scoring (A)");
    // Set back to no keyboard, so that the change of the label below can come only from the key
    // press.
    world->SetKeyboardPresent(false);
    // A key pressed shows there is a keyboard after all.
    world->OnKey('p');
    EXPECT_EQ(label.text, "Take Scoring (A)");
}

TEST_F(GameWorldTest, AThrowOfAllSixAfterPointsWereSetAsideIsAnnouncedAsHotDice) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil([&] { return PersonToAct(); }, 60.0));
    TurnSigns& signs = world->Signs();
    // The sign naming the turn is still up after the throw. It has to run out first, or the check
    // for an empty sign would fail for a reason that has nothing to do with hot dice.
    Seconds(TurnSigns::TURN_SHOWN_SECONDS + 0.1);
    GameHandler& handler = *GameHandler::singleton;
    // The turn's first throw carries no points: nothing to announce.
    handler.gameStateStruct.playerPoints.roundPoints = 0;
    signs.ThrowScored(PlayerType::Player);
    EXPECT_EQ(signs.SignShown(), "");
    // Points carried and every die back on the felt: hot dice.
    handler.gameStateStruct.playerPoints.roundPoints = 350;
    signs.ThrowScored(PlayerType::Player);
    EXPECT_EQ(signs.SignShown(), "Hot dice!");
    Seconds(TurnSigns::BUST_SHOWN_SECONDS + 0.1);
    // A die set aside on the rail means only the rest were thrown.
    Entity& die = *Person()->playerDiceSet.dice[0];
    // The die is placed just above the rail, and the points stay at 350. What changes between the
    // two reports is where the die lies, so the position of the dice has to decide whether all six
    // were thrown.
    die.SetPosition(world->TableSet().topRailSurfaces[0] + Vec3(0.0f, 0.5f, 0.0f));
    signs.ThrowScored(PlayerType::Player);
    EXPECT_EQ(signs.SignShown(), "");
}

TEST_F(GameWorldTest, AParkedBustPlankCastsNoShadowOnTheFeltAndAThrownOneDoes) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil(
        [&] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress; }, 10.0));
    const std::vector<Entity*> planks = world->GetScene().FindAllWithTag("BustPlank");
    // Two planks are expected. The count is fixed because the loop below would pass without
    // checking anything if none were found.
    ASSERT_EQ(planks.size(), 2u);
    for (Entity* plank : planks) {
        const Entity* mesh = plank->FindChild("Plank Mesh");
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(mesh->GetComponent<render::MeshRenderer>()->castShadows) << "parked beside the table";
    }
    // Over the felt, as after a bust's throw.
    planks[0]->SetPosition(Vec3(2.0f, 1.0f, 0.0f));
    // The shadow follows the position of the plank, which is looked at in the frame, so moving it
    // alone is not enough.
    world->Tick();
    EXPECT_TRUE(planks[0]->FindChild("Plank Mesh")->GetComponent<render::MeshRenderer>()->castShadows);
}

TEST_F(GameWorldTest, ADieCarriedAcrossAScoreBoardIsNotDrawnOverIt) {
    ASSERT_TRUE(world);
    world->Flow().StartQuickGame();
    ASSERT_TRUE(RunUntil([&] { return PersonToAct() && !world->Rig().IsMoving(); }, 120.0));
    Entity& phantom = *world->PlayerPhantoms().at(0);
    // The drawn mesh is a child of the phantom, and the phantom follows the real die. Whether the
    // die can be seen is therefore read from the mesh renderer being enabled.
    const auto drawn = [&] {
        return phantom.FindChild("Die Mesh")->GetComponent<render::MeshRenderer>()->Enabled();
    };
    EXPECT_TRUE(drawn()) << "at rest on the felt";
    // Where the far board is drawn, as a die carried off the far end passes it.
    Entity& die = *phantom.GetComponent<PhantomDie>()->GetFollowObject();
    const Vec3 far = world->TableSet().boards[1].root->Position() + Vec3(0.0f, 2.0f, 0.0f);
    // The die and its phantom are both moved. If only the die were, the phantom might still be on
    // its way after one frame and not yet over the board.
    die.SetPosition(far);
    phantom.SetPosition(far);
    world->Tick();
    EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace sixdice::game
