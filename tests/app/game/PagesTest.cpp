/*
 * Plays a whole GameWorld through taps, keys and simulated frames, then checks what the pages
 * show, what state the game is in and what has reached the preferences file. The fixture owns the
 * player folder, clock, renderer, audio output and world. A test finds an element through the
 * world's screens, TapOn() turns it into a press and a release, and RunUntil() ticks until the
 * effect shows. References into a world are good only until Restart() replaces it. Singletons, the
 * current AppServices and the development-build flag outlive a single test, so tests that change
 * them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "app/game/SelectionHud.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/GameRecorder.h"
#include "net/MyMatchMaker.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/services/AppServices.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerData.h"
#include "progression/StatsController.h"
#include "table/CameraRigController.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/PhantomDie.h"
#include "ui/coach/CoachHud.h"
#include "ui/coach/WinChanceChart.h"
#include "ui/collection/DiceCollectionManager.h"
#include "ui/collection/DieCollectionCard.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/DieLooks.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/menus/CustomGamePageHandler.h"
#include "ui/menus/InternetGameUIManager.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/pages/PageManager.h"
#include "ui/widgets/AutomaticMultiSelect.h"
#include "ui/widgets/DeveloperOnly.h"
#include "ui/widgets/MultiSelect.h"

namespace sixdice::game {
namespace {

// The whole game on the null renderer at a phone's size, reached as a person reaches it: taps on
// the middle of what is drawn. Restart() starts the game again on the same player files.
class PagesTest : public ::testing::TestWithParam<Vec2> {
protected:
    // Prepares an empty player folder and silent audio, then starts the first world. A fatal
    // failure in Restart() ends only that helper, but GoogleTest then skips the test body.
    PagesTest() : renderer(GetParam()) {
        // Seed, screen width and test name keep runs apart. The name of a parameterised test
        // contains a slash, as in "SomeTest/540x960", so this path is a folder within a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-pages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(static_cast<int>(GetParam().x)) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an earlier run with the same seed would otherwise be taken for this
        // player's own.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The folder override and the audio output have to be in place before Restart() creates a
        // world.
        DataFolder::SetOverride(folder);
        AudioOutput::SetCurrent(&audio);
        Restart();
    }
    // The world goes first, while its audio output and folder override still stand. The files are
    // deleted last, when no world is left to write them.
    ~PagesTest() override {
        world.reset();
        AudioOutput::SetCurrent(nullptr);
        DataFolder::ClearOverride();
        std::filesystem::remove_all(folder);
    }

    // Flushes the preferences and destroys the old world before creating the new one, so two
    // worlds do not exist at once and the new one finds what the old one stored. Pointers and
    // references into the old world dangle afterwards; fetch them again through world. Clock,
    // renderer and audio carry on.
    void Restart() {
        if (world) {
            world->Prefs().Flush();
            world.reset();
        }
        world = GameWorld::Create(clock, renderer, renderer.ScreenSize(), 5);
        ASSERT_TRUE(world);
        // One frame runs here, so tests start from a world that has already ticked.
        world->Tick();
    }
    // Runs simulated time, not real time, at 60 ticks a second. Adding 0.5 rounds to the nearest
    // tick, so 0.7 gives 42 even if the product comes out slightly below it.
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            world->Tick();
        }
    }
    // Checks the condition before each tick and once more after the last, so one that already
    // holds costs no tick. A limit of 10.0 means at most 600 ticks and 601 checks. The condition
    // may also act on the world, as it is called once per frame. False means the time ran out.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0); ++i) {
            if (done()) {
                return true;
            }
            world->Tick();
        }
        return done();
    }
    // A tap on the element where it is drawn now, then time for what it starts to settle.
    void TapOn(const Entity& element, double settle = 0.7) {
        // The point is looked up at the moment of the tap, so an element that is still sliding is
        // hit where it is now, not where it will rest.
        const std::optional<Vec2> at = world->ScreenPointOf(element);
        // These assertions leave only TapOn() when they fail. The calling test is marked as failed
        // but carries on with its next line.
        ASSERT_TRUE(at) << element.name;
        ASSERT_GE(at->x, 0.0f);
        // A coordinate equal to the width is already outside: at 540 wide the last whole pixel is
        // 539.
        ASSERT_LT(at->x, GetParam().x) << element.name << " is off the screen";
        ASSERT_GE(at->y, 0.0f);
        ASSERT_LT(at->y, GetParam().y) << element.name << " is off the screen";
        world->QueuePointerEvent({ui2d::PointerEvent::Type::Down, *at, 0});
        // The press gets a frame to itself, so the world handles it before the release is queued.
        world->Tick();
        world->QueuePointerEvent({ui2d::PointerEvent::Type::Up, *at, 0});
        world->Tick();
        // The default of 0.7 is 42 ticks. Callers pass 1.3, or 78 ticks, where one page has to
        // leave before the next comes up.
        Seconds(settle);
    }
    bool MenuShowing() const { return world->MainMenu().showable->IsShowing(); }
    // Opens a separate store on the same file, so a check sees what was written out and not what
    // the running world holds in memory. Each call builds a new one.
    PrefsStore OnDisk() const { return PrefsStore(FileSystem::Disk(), world->Prefs().FilePath()); }
    // True once a game is running, the ribbon is up and the camera rig has come to rest. The null
    // check comes first because the conditions after it read through the singleton.
    bool AtTheTable() const {
        return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress &&
               world->Interface().controls.ribbon->ActiveSelf() && !world->Rig().IsMoving();
    }

    std::filesystem::path folder;
    // The step matches the 60 ticks a second assumed by Seconds() and RunUntil(); change them
    // together.
    ManualClock clock{1.0 / 60.0};
    render::NullRenderer renderer;
    NullAudioOutput audio;
    // Declared last, so it is destroyed before the clock, renderer and audio even when the
    // destructor body does not run.
    std::unique_ptr<GameWorld> world;
};

TEST_P(PagesTest, EveryMenuButtonOpensItsPageAndClosingItBringsTheMenuBack) {
    const MainMenuScreen& menu = world->MainMenu();
    const MenuPages& pages = world->Pages();
    // Holds references into the current world, so a Route must not be kept across Restart().
    struct Route {
        const widgets::ButtonParts& button;
        CanvasPage* page;
        const widgets::ButtonParts& close;
    };
    // Each round starts and ends on the menu, so the order of the rows does not matter. Quick game
    // and multiplayer are tapped in other tests.
    const Route routes[] = {
        {menu.customGame, pages.customGame.page, pages.customGame.close},
        {menu.collection, pages.collection.page, pages.collection.close},
        {menu.statistics, pages.statistics.page, pages.statistics.close},
        {menu.settings, pages.settings.page, pages.settings.close},
        {menu.howToPlay, pages.howToPlay.page, pages.howToPlay.close},
        {menu.about, pages.about.page, pages.about.close},
    };
    for (const Route& route : routes) {
        // Adds the button's name to a failure message, which would otherwise not tell which row of
        // the table failed.
        SCOPED_TRACE(route.button.entity->name);
        TapOn(*route.button.entity);
        EXPECT_TRUE(route.page->IsShowing());
        EXPECT_FALSE(MenuShowing());
        TapOn(*route.close.entity);
        EXPECT_FALSE(route.page->IsShowing());
        EXPECT_TRUE(MenuShowing());
    }
}

TEST_P(PagesTest, EachPageDoesWhatItsButtonsSay) {
    const MenuPages& pages = world->Pages();
    TapOn(*world->MainMenu().howToPlay.entity);
    EXPECT_TRUE(pages.howToPlay.sheets[0]->ActiveSelf());
    TapOn(*pages.howToPlay.next.entity);
    EXPECT_TRUE(pages.howToPlay.sheets[1]->ActiveSelf());
    EXPECT_EQ(pages.howToPlay.sheetNumber->text, "2 / 2");
    TapOn(*pages.howToPlay.close.entity);

    TapOn(*world->MainMenu().about.entity);
    // A copy of the text, since the next tap on the same button changes the label.
    const std::string first = pages.about.debugInfo.label->text;
    // rfind with position 0 can match only at the start, so this tests for a prefix without fixing
    // the version itself.
    EXPECT_EQ(first.rfind("version: ", 0), 0u) << first;
    TapOn(*pages.about.debugInfo.entity);
    EXPECT_EQ(pages.about.debugInfo.label->text, "shader level: 35");
    TapOn(*pages.about.close.entity);

    TapOn(*world->MainMenu().settings.entity);
    TapOn(*pages.settings.controls.buttons[1].entity);
    // Read before any Restart(), so the choice must reach the file without the flush done there.
    // The default of -1 tells an absent key from a stored 0.
    EXPECT_EQ(OnDisk().GetInt("appSettings.controls", -1), 1);
    TapOn(*pages.settings.shadows.buttons[1].entity);
    // For shadows the stored value is not the button's index: button 1 stores 0, while button 1 of
    // the controls stores 1.
    EXPECT_EQ(OnDisk().GetInt("appSettings.shadows", -1), 0);
    TapOn(*pages.settings.close.entity);

    // The next start finds the choices and applies them before the person sees a thing.
    Restart();
    world->Tick();
    // Everything is fetched through world again, because pages refers to the world that Restart()
    // destroyed.
    EXPECT_EQ(world->Interface().controls.tabManager->controlsMode, ControlsModeType::LeftHand);
    // The stored 0 has to be turned back into button 1, the reverse of what the tap did.
    EXPECT_EQ(world->Pages().settings.shadows.multiSelect->activeButtonIndex, 1);
    EXPECT_EQ(world->TableSet().root->GetScene().FindComponent<render::DirectionalLight>()->shadows,
              render::LightShadows::None);
}

// A device whose browser never opens: no launcher, or the launcher refused.
class NoBrowser final : public AppServices {
public:
    bool HasFocus() const override { return true; }
    void SetFocus(bool) override {}
    std::string VersionText() const override { return "0.0.0"; }
    std::string DeviceUniqueIdentifier() override { return "no-browser"; }
    // Keeps a copy, since a string_view does not own its characters, then reports failure. The
    // test builds the expected note from the kept address.
    bool OpenUrl(std::string_view url) override {
        asked.emplace_back(url);
        return false;
    }
    std::vector<std::string> asked;
};

TEST_P(PagesTest, AboutOpensTheForumOrSaysWhyNotAndOpensTheNewsAgain) {
    const AboutScreen& about = world->Pages().about;
    HeadlessAppServices browser;
    // The forum button must find this service when it is tapped, so it is set first. Only a
    // pointer is handed over, and browser has to outlive its use.
    AppServices::SetCurrent(&browser);
    TapOn(*world->MainMenu().about.entity);
    TapOn(*about.forum.entity);
    ASSERT_EQ(browser.OpenedUrls().size(), 1u);
    // A browser that opened leaves no note; the text appears only after the refusal below.
    EXPECT_EQ(about.forumNote->text, "");
    NoBrowser none;
    AppServices::SetCurrent(&none);
    TapOn(*about.forum.entity);
    ASSERT_EQ(none.asked.size(), 1u);
    EXPECT_EQ(about.forumNote->text, "No web browser could be opened. The forum is at " + none.asked[0]);
    // Both services are locals of this test, so the pointer is cleared before they go out of
    // scope.
    AppServices::SetCurrent(nullptr);
    // The news, seen already, opens again from here and closes back to the menu.
    TapOn(*about.news.entity);
    EXPECT_TRUE(world->Pages().news.page->IsShowing());
    EXPECT_FALSE(about.page->IsShowing());
    TapOn(*world->Pages().news.close.entity);
    EXPECT_FALSE(world->Pages().news.page->IsShowing());
    EXPECT_TRUE(MenuShowing());
}

TEST_P(PagesTest, TheMatchMakersDeveloperPanelKeyWorksOnlyInADevelopmentBuild) {
    // The flag is shared by the whole process, so its value is kept here and put back at the end.
    const bool development = DeveloperOnly::IsDevelopmentBuild();
    const MyMatchMaker& matchMaker = *world->Internet().controller->myMatchMaker;
    for (const bool developer : {false, true}) {
        DeveloperOnly::SetDevelopmentBuild(developer);
        // The key is a toggle. In a development build the first press shows the panel and the
        // second hides it; otherwise both do nothing. Either way the next round starts with the
        // panel hidden.
        world->OnKey('m');
        EXPECT_EQ(matchMaker.showGUI, developer);
        world->OnKey('m');
        EXPECT_FALSE(matchMaker.showGUI);
    }
    DeveloperOnly::SetDevelopmentBuild(development);
}

TEST_P(PagesTest, ACustomGameWithNothingChosenPlaysTheDefaultRules) {
    // Stays empty until the event fires, which is how the wait below knows that a game has
    // started.
    std::optional<GameOptions> started;
    // Declared after started, which its lambda writes to by reference, so the listener is
    // destroyed first.
    ScopedListener listener(GameCreator::singleton->m_GameDidStart,
                            [&](const GameOptions& options) { started = options; });
    TapOn(*world->MainMenu().customGame.entity);
    TapOn(*world->Pages().customGame.start.entity);
    // The game need not have started when the tap has settled, so up to 600 frames are allowed.
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 10.0));
    EXPECT_EQ(started->gameType, GameType::Custom);
    EXPECT_EQ(started->winningScore, 2000);
    EXPECT_EQ(started->firstTurn, FirstTurn::Player);
    EXPECT_EQ(started->pointsToStart, 0);
    EXPECT_EQ(started->komi, 0);
    // Difficulty is read from the handler's own options, not from those the event carried.
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.gameOptions.difficulty, AIDifficulty::Basic);
    EXPECT_TRUE(started->againstAI);
    EXPECT_TRUE(world->Flow().InGame());
}

TEST_P(PagesTest, ACustomGamePlaysTheChosenRulesAndTheChoiceIsThereNextTime) {
    const CustomGameScreen& custom = world->Pages().customGame;
    TapOn(*world->MainMenu().customGame.entity);
    // Buttons count from 0. Button 2 of the winning score means 5000, and button 2 of the first
    // turn means Random. Button 1 means 300 points to start, a komi of 1 and the Expert computer.
    TapOn(*custom.winningScore.buttons[2].entity);
    TapOn(*custom.firstTurn.buttons[2].entity);
    TapOn(*custom.pointsToStart.buttons[1].entity);
    TapOn(*custom.komi.buttons[1].entity);
    TapOn(*custom.difficulty.buttons[1].entity);
    // The page is closed without starting a game, so the choices must be kept by choosing alone.
    TapOn(*custom.close.entity);
    Restart();
    // custom belongs to the world that Restart() destroyed, so the page is fetched again under
    // another name.
    const CustomGameScreen& again = world->Pages().customGame;
    EXPECT_EQ(again.winningScore.automatic->currentOption, 2);
    std::optional<GameOptions> started;
    // Set up after Restart(), because it is the new world that will start the game.
    ScopedListener listener(GameCreator::singleton->m_GameDidStart,
                            [&](const GameOptions& options) { started = options; });
    TapOn(*world->MainMenu().customGame.entity);
    TapOn(*again.start.entity);
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 10.0));
    EXPECT_EQ(started->winningScore, 5000);
    EXPECT_EQ(started->firstTurn, FirstTurn::Random);
    EXPECT_EQ(started->pointsToStart, 300);
    EXPECT_EQ(started->komi, 1);
    // The strength is the host's to know: its computer plays.
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.gameOptions.difficulty, AIDifficulty::Expert);
}

TEST_P(PagesTest, TheLanTabsCustomButtonHostsACustomGameAndItsCloseGoesBackToTheLanTab) {
    const MultiplayerScreen& multiplayer = world->Multiplayer();
    const CustomGameScreen& custom = world->Pages().customGame;
    TapOn(*world->MainMenu().multiplayer.entity);
    TapOn(*multiplayer.hostCustom.entity);
    EXPECT_TRUE(custom.page->IsShowing());
    EXPECT_FALSE(multiplayer.page->IsShowing());
    // The handler remembers how the page was reached. That decides what start does and, below,
    // that close leads to the LAN tab instead of the menu.
    EXPECT_EQ(custom.handler->gameTypeToStart, GameTypeToStart::Lan);
    EXPECT_FALSE(custom.difficulty.entity->ActiveSelf()) << "no computer plays a LAN game";
    TapOn(*custom.close.entity);
    EXPECT_TRUE(multiplayer.page->IsShowing());
    EXPECT_FALSE(MenuShowing());

    TapOn(*multiplayer.hostCustom.entity);
    TapOn(*custom.winningScore.buttons[0].entity);
    TapOn(*custom.start.entity);
    // With no opponent yet, start leads to the waiting page and not to a table.
    EXPECT_TRUE(multiplayer.lookingForGame.page->IsShowing());
    EXPECT_EQ(multiplayer.lookingForGame.controller->title->text, "Waiting For Opponent");
    const GameCreator& creator = *GameCreator::singleton;
    // The options wait in the creator until there is an opponent. Their values count only while
    // this flag is set, so it is asserted before they are read.
    ASSERT_TRUE(creator.hasNextMultiplayerGameOptions);
    EXPECT_EQ(creator.nextMultiplayerGameOptions.gameType, GameType::Custom);
    EXPECT_EQ(creator.nextMultiplayerGameOptions.winningScore, 1000);
    EXPECT_FALSE(creator.nextMultiplayerGameOptions.againstAI);
    // Cancelling the wait comes back to the custom page, whose close still leads to the LAN tab.
    TapOn(*multiplayer.lookingForGame.cancel.entity);
    EXPECT_TRUE(custom.page->IsShowing());
    TapOn(*custom.close.entity);
    EXPECT_TRUE(multiplayer.page->IsShowing());
}

TEST_P(PagesTest, InAGameTheSettingsOpenFromTheRibbonAndThePausePageAndTheRulesFromThePausePage) {
    TapOn(*world->MainMenu().quickGame.entity);
    // The controls are tapped only once the ribbon is up and the camera is still; TapOn() itself
    // does not wait for that.
    ASSERT_TRUE(RunUntil([&] { return AtTheTable(); }, 10.0));
    const MenuPages& pages = world->Pages();
    const InGameControls& controls = world->Interface().controls;
    TapOn(*controls.settingsButton.entity);
    EXPECT_TRUE(pages.settings.page->IsShowing());
    TapOn(*pages.settings.close.entity);
    EXPECT_FALSE(pages.settings.page->IsShowing());
    EXPECT_FALSE(MenuShowing()) << "the menu stays away while the game goes on";

    const PauseMenu& pause = world->Interface().pauseMenu;
    TapOn(*controls.pauseButton.entity);
    // The pause page slides away first, then the settings come up.
    TapOn(*pause.settings.entity, 1.3);
    EXPECT_FALSE(pause.page->IsShowing());
    EXPECT_TRUE(pages.settings.page->IsShowing());
    TapOn(*pages.settings.close.entity);

    // Each route from the pause page begins at the table with a new tap on pause.
    TapOn(*controls.pauseButton.entity);
    TapOn(*pause.howToPlay.entity, 1.3);
    EXPECT_TRUE(pages.howToPlay.page->IsShowing());
    TapOn(*pages.howToPlay.close.entity);

    // Concede asks first; no keeps the game going.
    TapOn(*controls.pauseButton.entity);
    TapOn(*pause.concede.entity, 1.3);
    EXPECT_TRUE(pages.confirm.dialog->IsAsking());
    TapOn(*pages.confirm.cancel.entity);
    // Cancelling must close the question and leave the game untouched, so both are checked.
    EXPECT_TRUE(GameHandler::singleton->gameInProgress);
    EXPECT_FALSE(pages.confirm.dialog->IsAsking());
}

TEST_P(PagesTest, StatisticsSurviveARestartAndTheResetAsksBeforeItClearsThem) {
    // Written to the running world's store; Restart() flushes it, and the next world loads the
    // numbers as a returning player's.
    world->Prefs().SetInt("singlePlayer.gamesPlayed", 3);
    world->Prefs().SetInt("singlePlayer.gamesWon", 2);
    world->Prefs().SetInt("custom.gamesPlayed", 1234);
    Restart();
    const StatisticsScreen& stats = world->Pages().statistics;
    TapOn(*world->MainMenu().statistics.entity);
    // Two wins in three games are 66.67 percent, shown rounded as 67%. The total is 3 + 1234 =
    // 1237, shown with a thousands separator.
    EXPECT_EQ(stats.controller->quickWinPercentangeText->text, "67%");
    EXPECT_EQ(stats.controller->customGamesPlayedText->text, "1,234");
    EXPECT_EQ(stats.controller->allGamesPlayedText->text, "1,237");

    TapOn(*stats.reset.entity);
    const ConfirmDialogScreen& confirm = world->Pages().confirm;
    EXPECT_TRUE(confirm.dialog->IsAsking());
    EXPECT_EQ(OnDisk().GetInt("singlePlayer.gamesPlayed", 0), 3) << "nothing is reset before the answer";
    TapOn(*confirm.confirm.entity);
    EXPECT_EQ(stats.controller->quickGamesPlayedText->text, "0");
    // With no games left there is nothing to divide by, and the page shows 0%.
    EXPECT_EQ(stats.controller->allWinPercentangeText->text, "0%");
    // The reset removes the keys instead of storing zeros, so the default of a later read applies
    // again.
    EXPECT_FALSE(OnDisk().HasKey("singlePlayer.gamesPlayed"));
    EXPECT_FALSE(OnDisk().HasKey("custom.gamesPlayed"));
    EXPECT_TRUE(stats.page->IsShowing()) << "the page stays open to show the zeros";
}

TEST_P(PagesTest, TheChosenPlayDieIsOnTheMenuTrayAndInTheNextGameAfterARestart) {
    // The record is loaded, extended and saved as a whole, so the rest of the player's data stays
    // as it was. This comes before the collection page is opened, so its card is there.
    PlayerData record = world->PlayerDataGateway().Load(false);
    record.diceCollection.push_back(PlayerCollectedDie{"crimson", 1});
    ASSERT_TRUE(world->PlayerDataGateway().Save(record));
    const CollectionScreen& collection = world->Pages().collection;
    TapOn(*world->MainMenu().collection.entity);
    // Cards: the default die, then crimson.
    ASSERT_EQ(collection.cards[1]->dieId, "crimson");
    // Two taps make the choice: first the card, then the place among the play dice that it should
    // fill. Place 3 is the fourth, counting from 0.
    TapOn(collection.cards[1]->button->GetEntity());
    TapOn(collection.playDice[3].button->GetEntity());
    EXPECT_EQ(collection.playDice[3].label->text, "Crimson");
    TapOn(*collection.close.entity);

    Restart();
    // The expected colour is worked out from the authored catalogue, independently of what the
    // menu tray shows.
    const auto catalogue = DiceCollection::LoadAuthored();
    const Vec4 crimson = DieLooks::MaterialFor(catalogue->GetDieById("crimson").material).color;
    EXPECT_EQ(world->MenuDice().Dice()[3]->GetComponent<render::MeshRenderer>()->material.color, crimson);
    TapOn(*world->MainMenu().quickGame.entity);
    // Being at the table is not enough: the phantoms are indexed below, so all six must exist.
    ASSERT_TRUE(RunUntil([&] { return AtTheTable() && world->PlayerPhantoms().size() == 6; }, 10.0));
    const auto* phantom = world->PlayerPhantoms()[3]->GetComponent<PhantomDie>();
    // Look() returns a pointer that may be null, so it is asserted before the id is read.
    ASSERT_NE(phantom->Look(), nullptr);
    EXPECT_EQ(phantom->Look()->id, "crimson");
}

TEST_P(PagesTest, WhilePickingRollSaysWhyItIsGreyAndTakeScoringPicksEveryScoringDie) {
    TapOn(*world->MainMenu().quickGame.entity);
    // True when it is the person's turn, the roll button is in place and at least one scoring die
    // is still to be taken. The roll button is asked for on each call, as the current one can
    // change.
    const auto personToPick = [&] {
        const GameHandler* handler = GameHandler::singleton;
        const TabButton* roll = world->Interface().controls.tabManager->CurrentRollButton();
        return handler != nullptr && handler->gameInProgress &&
               handler->gameStateStruct.currentPlayerTurn == PlayerType::Player && roll->IsShowing() &&
               !roll->canvasShowable->IsMoving() && !world->Selection().ScoringDiceNotTaken().empty();
    };
    // Busts hand the turn over; wait for a throw of the person's that scored.
    ASSERT_TRUE(RunUntil(personToPick, 120.0));
    const SelectionHud& hud = world->Selection();
    const TabButton& roll = *world->Interface().controls.tabManager->CurrentRollButton();
    // Nothing is chosen yet, so roll is disabled and the banner gives the reason.
    EXPECT_FALSE(roll.Interactable());
    // Gives an empty string while the banner is hidden, so text left over in the label is not
    // mistaken for a reason.
    const auto reasonOnRoll = [&] {
        return hud.reasonBanner->ActiveSelf() ? hud.reason->text : std::string();
    };
    EXPECT_EQ(reasonOnRoll(), "Select scoring dice");
    EXPECT_FALSE(hud.pill->ActiveSelf());
    // Copied before the tap, because the HUD's own list is empty once the dice are taken.
    const std::vector<Entity*> scoring = hud.ScoringDiceNotTaken();

    TapOn(*hud.takeAll.entity, 0.3);
    // Selection needs some frames to reach the button, so the test waits for roll to become usable
    // before it looks at the dice.
    ASSERT_TRUE(RunUntil([&] { return roll.Interactable(); }, 2.0));
    for (Entity* die : scoring) {
        EXPECT_TRUE(die->GetComponent<DieStateController>()->isSelected.Get()) << die->name;
    }
    EXPECT_TRUE(hud.ScoringDiceNotTaken().empty());
    EXPECT_FALSE(hud.takeAll.entity->ActiveSelf());
    const int selected = GameHandler::singleton->gameStateStruct.playerPoints.selectedPoints;
    EXPECT_GT(selected, 0);
    EXPECT_TRUE(hud.pill->ActiveSelf());
    EXPECT_EQ(hud.valueText->text, "Selected " + std::to_string(selected));
    EXPECT_EQ(reasonOnRoll(), "");
    // Each chosen die shows its value beside it, in a badge of its own.
    std::multiset<std::string> chosen;
    // A multiset counts repeats and ignores order: dice 1, 5, 1 and badges 5, 1, 1 compare equal,
    // but a single badge for both ones would not.
    for (Entity* die : scoring) {
        chosen.insert(std::to_string(die->GetComponent<DiePhysicsHandler>()->dieValue));
    }
    std::multiset<std::string> badges;
    for (const Entity* badge : hud.valueBadges) {
        // Badges without a die stay in the list but inactive, so they are skipped.
        if (badge->ActiveSelf()) {
            badges.insert(badge->FindChild("Value")->GetComponent<ui2d::TextLabel>()->text);
        }
    }
    EXPECT_EQ(badges, chosen);
}

TEST_P(PagesTest, AChosenDieThatScoresNothingIsNamedWithItsValue) {
    TapOn(*world->MainMenu().quickGame.entity);
    const TabButton& roll = *world->Interface().controls.tabManager->CurrentRollButton();
    const SelectionHud& hud = world->Selection();
    // A throw of the person's with a die that scores nothing on its own (not a 1 or a 5, not in a set).
    Entity* loner = nullptr;
    // The condition also plays. On a frame when the person could pick but no suitable die lies
    // there, it presses keys to pass the turn on, then looks again on later frames. The limit of
    // 600 seconds is 36000 ticks, as several throws may be needed.
    ASSERT_TRUE(RunUntil(
        [&] {
            const GameHandler* handler = GameHandler::singleton;
            // AtTheTable() is tested first and fails on a null singleton, so handler is not read
            // through until it is known to be set.
            if (!AtTheTable() || PageManager::main->IsPageOpenOrMoving() ||
                handler->gameStateStruct.currentPlayerTurn != PlayerType::Player || !roll.IsShowing() ||
                roll.canvasShowable->IsMoving()) {
                return false;
            }
            // A die absent from this list either scores nothing or is already chosen. The check
            // that no face is selected rules out the second.
            const std::vector<Entity*> scoring = hud.ScoringDiceNotTaken();
            for (Entity* phantom : world->PlayerPhantoms()) {
                Entity* die = phantom->GetComponent<PhantomDie>()->GetFollowObject();
                if (!hud.SelectedFaces().empty()) {
                    break;
                }
                // Only a die in the Active state counts; others also do not appear in the scoring
                // list but cannot stand for this throw.
                if (std::find(scoring.begin(), scoring.end(), die) == scoring.end() &&
                    die->GetComponent<DiePhysicsHandler>()->State() == DieState::Active) {
                    loner = die;
                    return true;
                }
            }
            // Hand the turn on and wait for the next throw.
            world->OnKey('a');
            world->OnKey('p');
            return false;
        },
        600.0));
    const int value = loner->GetComponent<DiePhysicsHandler>()->dieValue;
    const std::vector<Entity*> phantoms = world->PlayerPhantoms();
    // The digit keys count from 1 in the order of the phantoms, so the die at index 3 is chosen
    // with '4'.
    for (size_t i = 0; i < phantoms.size(); ++i) {
        if (phantoms[i]->GetComponent<PhantomDie>()->GetFollowObject() == loner) {
            world->OnKey(static_cast<char>('1' + i));
        }
    }
    ASSERT_TRUE(RunUntil([&] { return loner->GetComponent<DieStateController>()->isSelected.Get(); }, 2.0));
    Seconds(0.2);
    EXPECT_FALSE(roll.Interactable());
    ASSERT_TRUE(hud.reasonBanner->ActiveSelf());
    // For a loner showing 4 the text is "A single 4 scores nothing".
    EXPECT_EQ(hud.reason->text, "A single " + std::to_string(value) + " scores nothing");
    EXPECT_GE(hud.reason->fontSize, 22.0f) << "at least the size of the score boards' captions";
}

TEST_P(PagesTest, TheDevelopersWinButtonIsThereOnlyInADevelopmentBuildAndEndsTheGameAsAWin) {
    // Checked in the world the fixture created, under the build's own setting, before the flag is
    // changed.
    EXPECT_EQ(world->Dev().row->ActiveSelf(), DeveloperOnly::IsDevelopmentBuild());
    const bool development = DeveloperOnly::IsDevelopmentBuild();
    // The flag is raised just while the new world is created and put back at once. The win button
    // stays usable afterwards, as the tap below relies on.
    DeveloperOnly::SetDevelopmentBuild(true);
    Restart();
    DeveloperOnly::SetDevelopmentBuild(development);
    TapOn(*world->MainMenu().quickGame.entity);
    ASSERT_TRUE(RunUntil([&] { return AtTheTable(); }, 10.0));
    TapOn(*world->Interface().controls.pauseButton.entity);
    TapOn(*world->Dev().win.entity, 1.3);
    ASSERT_TRUE(RunUntil([&] { return !GameHandler::singleton->gameInProgress; }, 5.0));
    // A win rolls for a die first; its overlay comes before the results.
    const PostGameOverlays& overlays = world->Interface().overlays;
    // The collect overlay is not up in every case, so it is tapped away only when it shows.
    if (overlays.collect.entity->ActiveInHierarchy()) {
        TapOn(*overlays.collect.entity);
    }
    EXPECT_TRUE(overlays.victorySign->ActiveInHierarchy());
    // The win against the computer is counted, kept on disk and on the statistics page.
    ASSERT_TRUE(RunUntil([&] { return OnDisk().GetInt("singlePlayer.gamesWon", 0) == 1; }, 2.0));
    // One game, one win: 1 of 1 is 100%.
    EXPECT_EQ(world->Pages().statistics.controller->quickGamesWonText->text, "1");
    EXPECT_EQ(world->Pages().statistics.controller->quickWinPercentangeText->text, "100%");
}

// A game played on this device is offered for review on its results, and later from the statistics.
TEST_P(PagesTest, AFinishedGamesReviewOpensFromTheResultsAndFromTheStatistics) {
    const bool development = DeveloperOnly::IsDevelopmentBuild();
    DeveloperOnly::SetDevelopmentBuild(true);
    Restart();
    DeveloperOnly::SetDevelopmentBuild(development);
    TapOn(*world->MainMenu().quickGame.entity);
    // Taken after Restart(), so it belongs to the world in which the game is played.
    const TabManager& tabs = *world->Interface().controls.tabManager;
    const auto personToPick = [&] {
        const GameHandler* handler = GameHandler::singleton;
        const TabButton* roll = tabs.CurrentRollButton();
        return handler != nullptr && handler->gameInProgress &&
               handler->gameStateStruct.currentPlayerTurn == PlayerType::Player && roll->IsShowing() &&
               !roll->canvasShowable->IsMoving() && !world->Selection().ScoringDiceNotTaken().empty();
    };
    ASSERT_TRUE(RunUntil(personToPick, 120.0));
    // One decision of the person's: everything that scores, and throw on.
    TapOn(*world->Selection().takeAll.entity, 0.3);
    // The choice must have reached the roll button before it is tapped, or the tap would do
    // nothing.
    ASSERT_TRUE(RunUntil([&] { return tabs.CurrentRollButton()->Interactable(); }, 2.0));
    TapOn(tabs.CurrentRollButton()->GetEntity(), 0.3);
    // The recorder must hold a record while the game is still going, since the review is made from
    // it.
    ASSERT_TRUE(world->Recorder().Record().has_value());
    TapOn(*world->Interface().controls.pauseButton.entity);
    TapOn(*world->Dev().win.entity, 1.3);
    ASSERT_TRUE(RunUntil([&] { return !GameHandler::singleton->gameInProgress; }, 5.0));
    const PostGameOverlays& overlays = world->Interface().overlays;
    if (overlays.collect.entity->ActiveInHierarchy()) {
        TapOn(*overlays.collect.entity);
    }
    const CoachInterface& coach = world->Coach();
    ASSERT_TRUE(RunUntil([&] { return coach.resultsReview.entity->ActiveInHierarchy(); }, 2.0));
    TapOn(*coach.resultsReview.entity);
    // The review page can be open before there is a result to show, so the wait is for the result
    // and not for the page.
    ASSERT_TRUE(RunUntil([&] { return coach.review.controller->Shown().has_value(); }, 10.0));
    EXPECT_TRUE(coach.review.page->IsShowing());
    // The chart has one chance for each recorded turn.
    EXPECT_EQ(coach.review.controller->chart->chances.size(), world->Recorder().Record()->turns.size());
    TapOn(*coach.review.close.entity);
    EXPECT_FALSE(coach.review.page->IsShowing());

    // The same game is the newest of the statistics' reviews.
    TapOn(*overlays.exit.entity, 1.5);
    // The menu must have stopped moving, because TapOn() aims at where the button is drawn at that
    // moment.
    ASSERT_TRUE(RunUntil([&] { return MenuShowing() && world->ShownPageInPlace(); }, 5.0));
    TapOn(*world->MainMenu().statistics.entity);
    TapOn(*coach.statisticsReviews.entity);
    ASSERT_TRUE(RunUntil([&] { return coach.review.controller->Shown().has_value(); }, 10.0));
    EXPECT_EQ(coach.review.controller->Shown()->chances.size(), world->Recorder().Record()->turns.size());
}

// Both sizes have the same 9:16 shape, the second twice as large each way. The name is built from
// whole numbers, such as "540x960", because GoogleTest does not accept a decimal point in a test
// name.
INSTANTIATE_TEST_SUITE_P(Phones, PagesTest, ::testing::Values(Vec2(540.0f, 960.0f), Vec2(1080.0f, 1920.0f)),
                         [](const ::testing::TestParamInfo<Vec2>& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace sixdice::game
