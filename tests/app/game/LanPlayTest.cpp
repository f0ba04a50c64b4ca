/*
 * Runs two complete game worlds in one process and plays LAN games between them over loopback
 * sockets, judging hosting, joining, conceding and lost connections by what each world ends up
 * showing. Game components are found through process-wide pointers, so a device's own set is put
 * in place before its world ticks and saved again afterwards; code that reaches into a world
 * between frames has to restore that set first. The fixture builds both worlds on free ports, and
 * its helpers tap buttons through pointer events and step frames until a condition holds. The last
 * test drives the session transport alone, without any world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/game/GameFlow.h"
#include "app/game/GameWorld.h"
#include "app/game/LocalMatchMakerLink.h"
#include "app/game/SelectionHud.h"
#include "app/game/SessionTransport.h"
#include "app/scene/GameScene.h"
#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/MatchHooks.h"
#include "match/NetworkConfig.h"
#include "net/LocalMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/input/PointerInput.h"
#include "platform/netfw/NetworkManagerHud.h"
#include "platform/netfw/UdpBroadcastSocket.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/AdsManager.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "progression/StatsController.h"
#include "support/FreeUdpPort.h"
#include "table/CameraRigController.h"
#include "table/ClickHandler.h"
#include "table/DieAppearance.h"
#include "table/DieStateController.h"
#include "table/EffectsController.h"
#include "table/GameAudioController.h"
#include "table/GlobalConfig.h"
#include "table/PhantomDie.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/DieLooks.h"
#include "ui/menus/LanGameUIManager.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/pages/PageManager.h"
#include "ui/widgets/TextField.h"

namespace sixdice::game {
namespace {

// Every process-wide slot a device's components claim. Two devices in one process each see only
// their own, as two phones would: the slots are swapped in around each device's frame.
struct DeviceSlots {
    // The pointers are borrowed: DeviceSlots deletes none of them, so a set must not be put back
    // once the world it was saved from is destroyed.
    PauseMenuController* pauseMenu = nullptr;
    TabManager* tabManager = nullptr;
    PageManager* pageManager = nullptr;
    AdsManager* ads = nullptr;
    StatsController* stats = nullptr;
    GameHandler* gameHandler = nullptr;
    BoardGroupManager* boards = nullptr;
    GameCreator* creator = nullptr;
    TabControls* tabControls = nullptr;
    GameCameraRig* cameraRig = nullptr;
    HumanInputSignals* input = nullptr;
    EffectsController* effects = nullptr;
    CameraRigController* rig = nullptr;
    ClickHandler* clicks = nullptr;
    GameAudioController* audio = nullptr;
    GlobalConfig* config = nullptr;
    // Kept as a pointer although PointerInput::Current() hands out a reference, so that null can
    // stand for no device.
    input::PointerInput* pointer = nullptr;
    PrefsStore* prefs = nullptr;
    // Build fills this in and Save leaves it alone. Restore points DataFolder at it, which keeps
    // each device's saved data in a directory of its own.
    std::filesystem::path folder;

    // Reads the slots back after a device's frame, because a frame can change them: the game
    // handler's slot, for one, is null again once a finished game has given way to the menu. It
    // must run while this device's values are still in the slots; after another device's Restore
    // it would record that one's pointers.
    void Save() {
        pauseMenu = PauseMenuController::singleton;
        tabManager = TabManager::singleton;
        pageManager = PageManager::main;
        ads = AdsManager::singleton;
        stats = StatsController::main;
        gameHandler = GameHandler::singleton;
        boards = BoardGroupManager::singleton;
        creator = GameCreator::singleton;
        tabControls = TabControls::singleton;
        cameraRig = GameCameraRig::main;
        input = HumanInputSignals::main;
        effects = EffectsController::main;
        rig = CameraRigController::main;
        clicks = ClickHandler::singleton;
        audio = GameAudioController::singleton;
        config = GlobalConfig::singleton;
        pointer = &input::PointerInput::Current();
        prefs = &PrefsStore::Default();
    }
    // Writes every slot, null ones included, so that nothing of the device that ran before stays
    // visible to this one. A new process-wide slot has to be added to the fields, to Save and to
    // Restore together, or the two devices would share it.
    void Restore() const {
        PauseMenuController::singleton = pauseMenu;
        TabManager::singleton = tabManager;
        PageManager::main = pageManager;
        AdsManager::singleton = ads;
        StatsController::main = stats;
        GameHandler::singleton = gameHandler;
        BoardGroupManager::singleton = boards;
        GameCreator::singleton = creator;
        TabControls::singleton = tabControls;
        GameCameraRig::main = cameraRig;
        HumanInputSignals::main = input;
        EffectsController::main = effects;
        CameraRigController::main = rig;
        ClickHandler::singleton = clicks;
        GameAudioController::singleton = audio;
        GlobalConfig::singleton = config;
        input::PointerInput::SetCurrent(pointer);
        PrefsStore::SetDefault(prefs);
        DataFolder::SetOverride(folder);
    }
    // Leaves the process with no device in place. Build needs this so that a new world's
    // components find the slots empty, and Remove needs it so that no slot keeps pointing into a
    // destroyed world.
    static void Clear() {
        DeviceSlots empty;
        // Restore sets a folder override even when the folder is empty, so ClearOverride has to
        // come after it.
        empty.Restore();
        PrefsStore::SetDefault(nullptr);
        input::PointerInput::SetCurrent(nullptr);
        DataFolder::ClearOverride();
    }
};

// One player's phone: its own clock, renderer, world and slots. The world is declared after the
// clock and renderer it is created with and is therefore destroyed before them. The accessors go
// through the world and the saved slots, not through the process-wide pointers, so they can be
// asked of either device whichever one is in place.
struct Device {
    // A step of one sixtieth of a second, matching the 60 frames that RunUntil counts for each
    // second it is given.
    ManualClock clock{1.0 / 60.0};
    render::NullRenderer renderer;
    std::unique_ptr<GameWorld> world;
    DeviceSlots slots;

    NetworkGameManager& Manager() const { return *world->Content().networkManager; }
    // The discovery component sits on the network manager's own entity and is dereferenced without
    // a check, so the world has to have been built with one.
    MyNetworkDiscovery& Discovery() const {
        return *Manager().GetEntity().GetComponent<MyNetworkDiscovery>();
    }
    const LookingForGameScreen& Waiting() const { return world->Multiplayer().lookingForGame; }
    std::string WaitingTitle() const { return Waiting().controller->title->text; }
    // The handler as it stood when this device's slots were last saved, not the live singleton,
    // which may be the other device's. It is null when no game is in place, which is why Playing()
    // tests it first.
    GameHandler* Game() const { return slots.gameHandler; }
    bool Playing() const { return Game() != nullptr && Game()->gameInProgress.Get(); }
    // IsMoving alone would not do, as the rig also rests at the menu. The camera's x is compared
    // exactly, so the rig must have come to rest on the board's own transform; a stop just short
    // of it does not count.
    bool AtTheTable() const {
        return !world->Rig().IsMoving() &&
               world->Camera().GetEntity().Position().x == world->Rig().GameBoardTransform->Position().x;
    }
    // Asks for more than the end of the game: the camera at rest at the menu's transform, and the
    // main menu shown with its slide finished. A tap that follows then finds the buttons where
    // they will stay.
    bool BackAtTheMenu() const {
        return !world->Flow().InGame() && !world->Rig().IsMoving() &&
               world->Camera().GetEntity().Position().x == world->Rig().MainMenuTransform->Position().x &&
               world->MainMenu().showable->IsShowing() && !world->MainMenu().showable->IsMoving();
    }
    bool DisconnectShowing() const { return world->Interface().disconnected.screen->ActiveInHierarchy(); }
};

// The waiting card as it stands: no two of the things shown on it overlap.
void ExpectNothingOverlaps(const Device& device) {
    const LookingForGameScreen& card = device.Waiting();
    std::vector<const Entity*> shown;
    for (const char* die : {"Die1", "Die2", "Die3"}) {
        shown.push_back(card.entity->FindChild(die));
    }
    shown.push_back(card.waiting);
    shown.push_back(&card.address->GetEntity());
    shown.push_back(card.retry.entity);
    shown.push_back(card.cancel.entity);
    std::vector<std::pair<std::string, ui2d::Rect>> rects;
    for (const Entity* entity : shown) {
        // Null and hidden entries are both passed over, so the check covers the card in its
        // present state. Retry, for instance, is hidden while a search is still running.
        if (entity == nullptr || !entity->ActiveInHierarchy()) {
            continue;
        }
        const std::optional<ui2d::Rect> rect = device.world->Interface().root.canvas->WindowRectOf(*entity);
        // A fatal assertion returns from this function only: the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(rect) << entity->name;
        rects.emplace_back(entity->name, *rect);
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        // Starting past i compares each pair once and no rectangle with itself.
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const ui2d::Rect& a = rects[i].second;
            const ui2d::Rect& b = rects[j].second;
            // Two rectangles are apart when, on either axis, one ends before the other begins.
            // Touching edges count as apart: one at x 10 with width 30 ends at 40, and a neighbour
            // starting at x 40 passes since 40 <= 40.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << rects[i].first << " overlaps " << rects[j].first;
        }
    }
}

// A port the probe holds for as long as it lives.
std::uint16_t HeldUdpPort(UdpBroadcastSocket& probe) {
    // Opening on port 0 lets the system choose a free port, and LocalPort reports which one it
    // was. The socket belongs to the caller, so the port stays taken after this function returns.
    EXPECT_TRUE(probe.Open(0));
    return probe.LocalPort();
}

// Two whole devices in one process, LAN play over loopback only: ENet on 127.0.0.1 and discovery
// broadcasts to lo's own broadcast address, on ports of this test alone.
class LanPlayTest : public ::testing::Test {
protected:
    // The ports, the network settings and the audio output are settled before the first Build,
    // because a world is created and ticked once inside it. Three different ports are drawn: one
    // for the LAN session, one for discovery and one for games against the computer.
    // AfterAConcessionNoDeviceKeepsItsTabs also calls this directly, after TearDown, to get a
    // fresh pair of devices.
    void SetUp() override {
        // The random number and the test's name give each run a folder of its own, so that test
        // processes running side by side do not share saved data.
        root = std::filesystem::temp_directory_path() /
               ("sixdice-lan-" + std::to_string(std::random_device{}()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        lanPort = sixdice::testing::FreeUdpPort();
        // Nothing here holds lanPort open, so a second draw might return the same number; it is
        // repeated until the two differ.
        do {
            network.broadcastPort = sixdice::testing::FreeUdpPort();
        } while (network.broadcastPort == lanPort);
        network.enabled = true;
        network.enet.bindAddress = "127.0.0.1";
        // Short against the seconds the tests allow for a joiner to find its host.
        network.broadcastIntervalMs = 50;
        network.broadcastAddresses = {"127.255.255.255"};
        // A process-wide value like singlePlayerPort below, not one of the swapped slots: it
        // applies to both devices, and TearDown has to put 7777 back for tests that run later in
        // the same process.
        LocalMatchMaker::DEFAULT_PORT = lanPort;
        // Games against the computer on this machine (a person's among them) keep 7777 and up.
        do {
            NetworkConfig::singlePlayerPort = sixdice::testing::FreeUdpPort();
        } while (NetworkConfig::singlePlayerPort == lanPort ||
                 NetworkConfig::singlePlayerPort == *network.broadcastPort);
        // One output serves both devices. It is not among the swapped slots, so it is set once
        // here and taken out only after both worlds are gone.
        AudioOutput::SetCurrent(&audio);
        host = Build("host", 3);
        joiner = Build("joiner", 4);
        // When gtest runs SetUp, a fatal failure in it keeps the test body from starting, so the
        // bodies use both worlds without checking them.
        ASSERT_TRUE(host->world && joiner->world);
    }
    // The worlds go first, while the audio output, the ports and the folder they were built with
    // are still there. A test may already have removed a device; Remove then does nothing.
    void TearDown() override {
        Remove(joiner);
        Remove(host);
        AudioOutput::SetCurrent(nullptr);
        LocalMatchMaker::DEFAULT_PORT = 7777;
        NetworkConfig::singlePlayerPort = 7777;
        std::filesystem::remove_all(root);
    }

    // Clears the slots so that the new world's components claim them as in a fresh process, then
    // saves what they claimed. The device's folder goes in before Create, so that data read during
    // creation comes from there, and the first tick runs before Save so that its effect on the
    // slots is kept. When Create fails the world stays null, and the caller has to check for that
    // before the next Frame, which ticks without looking.
    std::unique_ptr<Device> Build(const std::string& name, std::uint64_t seed) {
        DeviceSlots::Clear();
        auto device = std::make_unique<Device>();
        device->slots.folder = root / name;
        std::filesystem::create_directories(device->slots.folder);
        DataFolder::SetOverride(device->slots.folder);
        device->world =
            GameWorld::Create(device->clock, device->renderer, device->renderer.ScreenSize(), seed, network);
        if (device->world != nullptr) {
            device->world->Tick();
        }
        device->slots.Save();
        return device;
    }
    // Like a phone switched off: its scene closes, and with it its sessions.
    void Remove(std::unique_ptr<Device>& device) {
        if (device == nullptr) {
            return;
        }
        // Tearing a world down runs its components' own clean-up, which may look at the
        // process-wide slots. With this device's set in place that cannot reach into the other
        // device.
        device->slots.Restore();
        device->world.reset();
        DeviceSlots::Clear();
        // Leaves the caller's pointer null, which is how Frame knows to pass the device over and
        // how a second Remove becomes harmless.
        device.reset();
    }

    // Sockets keep real time, the scenes a manual clock: frames are paced a little.
    void Frame() {
        // The host ticks first, then the joiner, each between its own Restore and Save. Afterwards
        // the slots still hold the set of whichever ticked last, normally the joiner's, so code
        // that then works on the host directly has to restore the host's.
        for (Device* device : {host.get(), joiner.get()}) {
            if (device != nullptr) {
                device->slots.Restore();
                device->world->Tick();
                device->slots.Save();
            }
        }
        // Gives loopback packets real time to arrive while the scenes run ahead on their own
        // clocks. A wait of 20 scene seconds is 1200 frames and so at least 1.2 real seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Tests the condition before each frame and once more after the last, so one that already
    // holds costs no frame. The limit is scene time: 0.5 gives 30 frames. Since Frame swaps the
    // slots, `done` should ask a Device and not a process-wide pointer.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (int frame = 0; frame < static_cast<int>(maxSeconds * 60.0); ++frame) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }
    // A condition that is never met makes RunUntil use up its whole allowance.
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }
    // The person answers yes when asked whether to give up.
    void ConfirmTheConcession(Device& device) {
        const ConfirmDialogScreen& confirm = device.world->Pages().confirm;
        // Waits for the dialog to stop sliding as well as to ask, because Tap looks up the
        // button's place once and a moving button could have left it by the time the press is
        // handled.
        ASSERT_TRUE(
            RunUntil([&] { return confirm.dialog->IsAsking() && !confirm.dialog->page->IsMoving(); }, 5.0));
        Tap(device, *confirm.confirm.entity);
    }
    // Down and Up go into separate frames, so the press is seen before its release, both at the
    // place found at the start. Those two frames advance both devices, not just the tapped one.
    void Tap(Device& device, const Entity& element) {
        const std::optional<Vec2> at = device.world->ScreenPointOf(element);
        ASSERT_TRUE(at) << element.name;
        device.world->QueuePointerEvent({ui2d::PointerEvent::Type::Down, *at, 0});
        Frame();
        device.world->QueuePointerEvent({ui2d::PointerEvent::Type::Up, *at, 0});
        Frame();
    }
    // Main menu, Multiplayer, then the LAN tab's button, each once its page has slid in.
    void PressOnTheLanTab(Device& device, const widgets::ButtonParts& button) {
        Tap(device, *device.world->MainMenu().multiplayer.entity);
        RunFor(1.0);
        // This Tap runs two frames, so what the button does at once, such as opening the waiting
        // page, can be checked as soon as the helper returns.
        Tap(device, *button.entity);
    }
    // The host presses first and is already announcing while the joiner spends a little over a
    // second getting to its own button. This returns before a game is certain to have begun, so
    // callers go on to wait for BothPlaying().
    void HostAndJoin() {
        PressOnTheLanTab(*host, host->world->Multiplayer().host);
        PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    }
    bool BothPlaying() const { return host->Playing() && joiner->Playing(); }
    // Goes straight to the game flow, not through the menu's button. That happens outside a frame,
    // so the device's slots have to be put in place here.
    void StartAQuickGame(Device& device) {
        device.slots.Restore();
        device.world->Flow().StartQuickGame();
    }

    std::filesystem::path root;
    std::uint16_t lanPort = 0;
    // Handed to each world as Build creates it, so a test that wants other settings changes this
    // and then builds the device again.
    GameNetwork network;
    NullAudioOutput audio;
    // Either device may be null after Remove. Frame copes with that, but HostAndJoin and
    // BothPlaying need both.
    std::unique_ptr<Device> host;
    std::unique_ptr<Device> joiner;
};

TEST_F(LanPlayTest, HostingAndJoiningFromTheLanTabStartsTheGameOnBothScreens) {
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    EXPECT_FALSE(host->world->Multiplayer().page->IsShowing());
    EXPECT_TRUE(host->Waiting().page->IsShowing());
    EXPECT_EQ(host->WaitingTitle(), LanGameUIManager::HOSTING_TITLE);
    EXPECT_TRUE(host->Discovery().IsServer());
    EXPECT_TRUE(host->Manager().IsNetworkActive());
    // Nobody there yet: the host waits, and the session's overlay says so.
    RunFor(0.5);
    EXPECT_FALSE(host->Playing());
    EXPECT_TRUE(host->world->NetworkStatus().GetEntity().ActiveInHierarchy());
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with "Host ".
    EXPECT_EQ(host->world->NetworkStatus().text.rfind("Host ", 0), 0u) << host->world->NetworkStatus().text;

    PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    EXPECT_EQ(joiner->WaitingTitle(), LanGameUIManager::JOINING_TITLE);
    ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 20.0));
    ASSERT_TRUE(RunUntil([&] { return host->AtTheTable() && joiner->AtTheTable(); }, 10.0));

    for (Device* device : {host.get(), joiner.get()}) {
        EXPECT_EQ(device->world->Flow().GamesStarted(), 1);
        EXPECT_TRUE(device->world->Flow().InGame());
        EXPECT_FALSE(device->Waiting().page->IsShowing());
        EXPECT_FALSE(device->world->Multiplayer().page->IsShowing());
        EXPECT_FALSE(device->world->MainMenu().showable->IsShowing());
        // Once the game runs nobody announces or listens any more; the session goes on.
        EXPECT_FALSE(device->Discovery().Running());
        EXPECT_TRUE(device->Manager().IsNetworkActive());
        EXPECT_FALSE(device->DisconnectShowing());
        // The game hides the session's overlay once it has started.
        EXPECT_FALSE(device->world->NetworkStatus().GetEntity().ActiveInHierarchy());
        EXPECT_FALSE(device->world->Content().networkHud->showGUI);
    }
    const GameOptions& options = host->Game()->gameStateStruct.gameOptions;
    EXPECT_EQ(options.gameType, GameType::Multiplayer);
    EXPECT_FALSE(options.againstAI);
    // Each device knows its own side: the host is Player and the joiner Opponent. In the shared
    // game state the host's points are therefore playerPoints and the joiner's opponentPoints.
    EXPECT_EQ(host->Game()->gamePlayerType, PlayerType::Player);
    EXPECT_EQ(joiner->Game()->gamePlayerType, PlayerType::Opponent);
    EXPECT_EQ(joiner->Game()->gameStateStruct.gameOptions.winningScore, options.winningScore);
    // One remote connection on the host besides its own.
    ASSERT_NE(host->Manager().Server(), nullptr);
    EXPECT_EQ(host->Manager().Server()->Connections().size(), 2u);
}

TEST_F(LanPlayTest, EachDevicesNearBoardShowsItsOwnPersonsPoints) {
    HostAndJoin();
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && host->AtTheTable() && joiner->AtTheTable(); }, 20.0));
    // Both totals are written on the host alone, so the joiner can learn them only over the
    // network. The two differ so that swapped boards would show: 350 belongs to the host and 1200
    // to the joiner, and each must find its own on board 0.
    host->slots.Restore();
    GameHandler& game = *host->Game();
    game.gameStateStruct.playerPoints.bankedPoints = 350;
    game.gameStateStruct.opponentPoints.bankedPoints = 1200;
    game.PlayerDidThink();
    // The next Frame starts with Restore, which would otherwise bring back the slots as they were
    // before this block.
    host->slots.Save();
    const auto printed = [](const Device& device, size_t board) {
        return device.world->TableSet().boards[board].banked->text;
    };
    // What the table prints: index 0 is the board nearest the person holding the device.
    ASSERT_TRUE(RunUntil([&] { return printed(*joiner, 0) == "1200"; }, 5.0)) << printed(*joiner, 0);
    EXPECT_EQ(printed(*joiner, 1), "350");
    EXPECT_EQ(printed(*host, 0), "350");
    EXPECT_EQ(printed(*host, 1), "1200");
}

// Each person plays the dice they chose, on both screens: the joiner's own choice travels to the host,
// which makes its dice from it.
TEST_F(LanPlayTest, EachPersonsChosenDiceArePlayedAndShownOnBothDevices) {
    // Two different dice, so that a mix-up between the sides cannot pass unnoticed.
    const std::map<Device*, std::string> chosen = {{host.get(), "crimson"}, {joiner.get(), "midnight"}};
    for (const auto& [device, dieId] : chosen) {
        device->slots.Restore();
        PlayerDataInterface& gateway = device->world->PlayerDataGateway();
        ASSERT_TRUE(gateway.AddDieToPlayer(device->world->Content().catalogue->GetDieById(dieId)));
        // Loaded only after the die has been added, so that saving this record below does not undo
        // the addition.
        PlayerData data = gateway.Load(false);
        // All six places get the same die, which is why the count at the end of the test is six
        // for each id.
        data.playDiceIds.assign(6, dieId);
        ASSERT_TRUE(gateway.Save(data));
        device->slots.Save();
    }
    HostAndJoin();
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && host->AtTheTable() && joiner->AtTheTable(); }, 20.0));
    // Both sides are read on the host: its Player side must carry the host's choice, and its
    // Opponent side the one sent by the joiner.
    for (const DicePlayer* side : {host->Game()->playerDicePlayer, host->Game()->opponentDicePlayer}) {
        const std::string& expected =
            chosen.at(side->playerType.Get() == PlayerType::Player ? host.get() : joiner.get());
        for (const Entity* die : side->playerDiceSet.dice) {
            EXPECT_EQ(die->GetComponent<DieAppearance>()->collectibleDieId.Get(), expected);
        }
    }
    // What each screen draws: six dice in each person's look, each in its look's own material.
    for (Device* device : {host.get(), joiner.get()}) {
        // Counted afresh for each screen. Comparing the whole map also catches extras: a
        // thirteenth phantom would raise one count to seven or add another id.
        std::map<std::string, int> shown;
        for (Entity* phantom : device->world->Content().table.phantomDiceContainer->Children()) {
            const CollectibleDie* look = phantom->GetComponent<PhantomDie>()->Look();
            const Entity* mesh = phantom->FindChild("Die Mesh");
            ASSERT_TRUE(look != nullptr && mesh != nullptr);
            EXPECT_EQ(mesh->GetComponent<render::MeshRenderer>()->material.color,
                      DieLooks::MaterialFor(look->material).color);
            ++shown[look->id];
        }
        EXPECT_EQ(shown, (std::map<std::string, int>{{"crimson", 6}, {"midnight", 6}}));
    }
}

TEST_F(LanPlayTest, CancellingTheWaitingPageStopsHostingAndAQuickGameAndALanGameFollow) {
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    RunFor(1.0);
    Tap(*host, *host->Waiting().cancel.entity);
    // Tap has run only two frames, so cancelling must take effect at once; there is no wait here
    // for it to settle.
    EXPECT_FALSE(host->Discovery().Running());
    EXPECT_FALSE(host->Manager().IsNetworkActive());
    EXPECT_FALSE(host->Waiting().page->IsShowing());
    EXPECT_TRUE(host->world->Multiplayer().page->IsShowing());

    // A joiner now hears nothing and connects to nobody.
    PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    EXPECT_TRUE(joiner->Discovery().IsClient());
    // Ninety frames, and at least 90 real milliseconds: by either clock longer than the 50 ms
    // between announcements, so a host still announcing would have had time to be heard.
    RunFor(1.5);
    EXPECT_FALSE(joiner->Manager().IsClientActive());
    EXPECT_FALSE(joiner->Playing());

    // The cancelled host's person closes the page and plays the computer.
    Tap(*host, *host->world->Multiplayer().close.entity);
    RunFor(1.0);
    Tap(*host, *host->world->MainMenu().quickGame.entity);
    ASSERT_TRUE(RunUntil([&] { return host->Playing(); }, 10.0));
    EXPECT_TRUE(host->Game()->gameStateStruct.gameOptions.againstAI);
    // The joiner is still looking for a LAN host at this point, and a game against the computer
    // must not draw it in.
    EXPECT_FALSE(joiner->Manager().IsClientActive());
    // The last frame left the joiner's slots in place, and Concede is called directly between
    // frames, so the host's have to go in first.
    host->slots.Restore();
    host->world->Interface().pauseMenu.controller->Concede();
    ConfirmTheConcession(*host);
    const Entity& exit = *host->world->Interface().overlays.exit.entity;
    ASSERT_TRUE(RunUntil([&] { return exit.ActiveInHierarchy(); }, 5.0));
    Tap(*host, exit);
    ASSERT_TRUE(RunUntil([&] { return host->BackAtTheMenu(); }, 10.0));

    // After the game alone, the same device hosts a LAN game the waiting joiner gets into.
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    // The joiner has been searching since its button was pressed and nobody presses Retry.
    // Everything from there to this connection therefore has to fit within JOIN_TIMEOUT_SECONDS of
    // scene time; lengthening the waits in between could make the search give up first.
    ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 20.0));
    EXPECT_FALSE(host->Game()->gameStateStruct.gameOptions.againstAI);
    EXPECT_EQ(joiner->Game()->gamePlayerType, PlayerType::Opponent);
}

TEST_F(LanPlayTest, AQuickGameRunsBesideALanHostOnTheSameMachine) {
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    StartAQuickGame(*joiner);
    ASSERT_TRUE(RunUntil([&] { return joiner->Playing(); }, 10.0));
    EXPECT_TRUE(joiner->Game()->gameStateStruct.gameOptions.againstAI);
    RunFor(1.0);
    // Neither disturbs the other: the host still waits for someone to join.
    EXPECT_FALSE(host->Playing());
    EXPECT_TRUE(host->Discovery().IsServer());
    ASSERT_NE(host->Manager().Server(), nullptr);
    // The one connection is the host's own. A second would mean that the other device's game had
    // reached this server.
    EXPECT_EQ(host->Manager().Server()->Connections().size(), 1u);
    EXPECT_TRUE(host->Waiting().page->IsShowing());
}

// The game against the computer starts on the first free port from 7777; a taken one is no error.
TEST_F(LanPlayTest, AQuickGameOnATakenPortSaysItTriesTheNextWithoutAnError) {
    UdpBroadcastSocket squatter;
    const int port = NetworkConfig::singlePlayerPort;
    // The squatter keeps the port until the test ends, so it is taken for the whole time the game
    // looks for one.
    ASSERT_TRUE(squatter.Open(static_cast<std::uint16_t>(port)));
    // Starts capturing before the game does, so that the message about the first port is among the
    // records.
    LogCapture log;
    StartAQuickGame(*joiner);
    ASSERT_TRUE(RunUntil([&] { return joiner->Playing(); }, 10.0));
    // With port 41000 held, for example, this looks for "Port 41000 is taken; trying 41001".
    EXPECT_TRUE(log.Contains(
        LogLevel::Info, "Port " + std::to_string(port) + " is taken; trying " + std::to_string(port + 1)));
    // The offline test run logs its own errors about web services; none may be about the port.
    for (const LogRecord& record : log.Records()) {
        EXPECT_FALSE(record.level == LogLevel::Error && record.message.find("port") != std::string::npos)
            << record.message;
    }
}

TEST_F(LanPlayTest, AHostThatCannotListenStopsAnnouncingAndSaysSo) {
    // Another program holds the LAN port.
    UdpBroadcastSocket squatter;
    ASSERT_TRUE(squatter.Open(lanPort));
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    Frame();
    // The failure has to show within the few frames of the tap and the one after it; no timeout is
    // waited for.
    EXPECT_FALSE(host->Manager().IsNetworkActive());
    EXPECT_FALSE(host->Discovery().Running());
    EXPECT_TRUE(host->Waiting().page->IsShowing());
    EXPECT_EQ(host->WaitingTitle(), LocalMatchMakerLink::HOST_FAILED_TITLE);

    // A joiner meanwhile hears no announcement of it.
    PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    RunFor(1.0);
    EXPECT_FALSE(joiner->Manager().IsClientActive());

    // Cancel goes back to the page as always.
    Tap(*host, *host->Waiting().cancel.entity);
    EXPECT_TRUE(host->world->Multiplayer().page->IsShowing());
}

TEST_F(LanPlayTest, AJoinThatFindsNoGameSaysSoAfterFifteenSecondsAndRetryFindsTheHostLater) {
    PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    const Entity& retry = *joiner->Waiting().retry.entity;
    // Ends a second before the limit, and the next run ends a second after it, so the few frames
    // spent on taps do not matter. With a limit of 15 the joiner is still searching after 14
    // seconds and has given up after 16.
    RunFor(LocalMatchMakerLink::JOIN_TIMEOUT_SECONDS - 1.0);
    EXPECT_EQ(joiner->WaitingTitle(), LanGameUIManager::JOINING_TITLE);
    EXPECT_FALSE(retry.ActiveInHierarchy());
    EXPECT_TRUE(joiner->Discovery().Running());
    RunFor(2.0);
    EXPECT_EQ(joiner->WaitingTitle(), LocalMatchMakerLink::NO_GAME_TITLE);
    ASSERT_TRUE(retry.ActiveInHierarchy());
    EXPECT_FALSE(joiner->Discovery().Running()) << "it stopped listening";
    EXPECT_FALSE(joiner->Waiting().waiting->ActiveInHierarchy()) << "nothing to wait for";
    // Checked here because the card now holds a different set of things: Retry has appeared and
    // the waiting sign has gone.
    ExpectNothingOverlaps(*joiner);

    // A friend hosts now; Retry looks again and finds the game.
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    Tap(*joiner, retry);
    EXPECT_FALSE(retry.ActiveInHierarchy());
    EXPECT_EQ(joiner->WaitingTitle(), LanGameUIManager::JOINING_TITLE);
    ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 30.0));
}

// The hosting card says where the game can be joined by address, every local address with the port.
TEST_F(LanPlayTest, TheHostShowsItsLocalAddressesAndPortOnTheWaitingCard) {
    // SetUp has put this test's own port into DEFAULT_PORT, so the expected texts are assembled
    // from it and not written out.
    const std::string port = std::to_string(LocalMatchMaker::DEFAULT_PORT);
    const struct {
        const char* name;
        std::vector<std::string> addresses;
        std::string shown;
    } cases[] = {
        {"two networks", {"192.168.1.20", "10.0.0.5"}, "Join at 192.168.1.20:" + port + "  10.0.0.5:" + port},
        {"none", {}, LocalMatchMakerLink::NO_NETWORK_ADDRESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed list stands in for the machine's own addresses, which differ from one machine to
        // the next. The lambda refers to an entry of `cases`, so it must not be used after that
        // array is gone; localAddresses is replaced once the loop is done.
        host->world->LanMatchMaker().localAddresses = [&c] { return c.addresses; };
        PressOnTheLanTab(*host, host->world->Multiplayer().host);
        RunFor(1.0);
        ASSERT_TRUE(host->Waiting().page->IsShowing());
        EXPECT_EQ(host->Waiting().address->text, c.shown);
        ExpectNothingOverlaps(*host);
        Tap(*host, *host->Waiting().cancel.entity);
        RunFor(1.0);
        // Cancelling has to wipe the line, or the addresses would still be there when the card is
        // next opened for joining.
        EXPECT_EQ(host->Waiting().address->text, "");
        // Closes the page so that the next round starts from the main menu, where PressOnTheLanTab
        // makes its first tap.
        Tap(*host, *host->world->Multiplayer().close.entity);
        RunFor(1.0);
    }
    // This machine's own, as the platform finds them.
    host->world->LanMatchMaker().localAddresses = LocalNetworkAddresses;
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    RunFor(1.0);
    // Each address found must appear with the port attached. On a machine where none is found, the
    // loop has nothing to check.
    for (const std::string& address : LocalNetworkAddresses()) {
        EXPECT_NE(host->Waiting().address->text.find(address + ":" + port), std::string::npos) << address;
        // The loopback address would lead another device back to itself, so it has no place on the
        // card.
        EXPECT_NE(address, "127.0.0.1");
    }
    PressOnTheLanTab(*joiner, joiner->world->Multiplayer().join);
    EXPECT_EQ(joiner->Waiting().address->text, "") << "a joiner hosts nothing";
}

TEST_F(LanPlayTest, AHostWhoseAnnouncementReachesNobodySaysSoOnScreen) {
    // A device whose only broadcast address cannot be sent to.
    Remove(host);
    network.broadcastAddresses = {"no broadcast address"};
    host = Build("lonely host", 5);
    ASSERT_TRUE(host->world);
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    ASSERT_TRUE(
        RunUntil([&] { return host->WaitingTitle() == LocalMatchMakerLink::ANNOUNCE_FAILED_TITLE; }, 2.0))
        << host->WaitingTitle();
    EXPECT_TRUE(host->Manager().IsNetworkActive()) << "the game itself is still hosted";
    EXPECT_TRUE(host->Waiting().page->IsShowing());
}

TEST_F(LanPlayTest, APersonJoinsAHostByTypingItsAddress) {
    // The host's announcements go nowhere the joiner listens; only the address finds it.
    Remove(host);
    network.broadcastAddresses = {"127.0.0.2"};
    host = Build("host by address", 5);
    ASSERT_TRUE(host->world);
    PressOnTheLanTab(*host, host->world->Multiplayer().host);
    const MultiplayerScreen& page = joiner->world->Multiplayer();
    Tap(*joiner, *joiner->world->MainMenu().multiplayer.entity);
    RunFor(1.0);
    Tap(*joiner, *page.addressField.entity);
    ASSERT_TRUE(page.address->Focused());
    joiner->world->OnText("127.0.0.1:x");
    joiner->world->OnText("\b");
    joiner->world->OnText(std::to_string(lanPort));
    joiner->world->OnKey('r');  // while typing, keys are no shortcuts
    EXPECT_EQ(page.address->Text(), "127.0.0.1:" + std::to_string(lanPort));
    Tap(*joiner, *page.joinAt.entity);
    EXPECT_FALSE(page.address->Focused());
    EXPECT_TRUE(joiner->Waiting().page->IsShowing());
    ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 30.0));
}

TEST_F(LanPlayTest, AnAddressThatIsNoneSaysSoAndJoinsNothing) {
    const MultiplayerScreen& page = joiner->world->Multiplayer();
    Tap(*joiner, *joiner->world->MainMenu().multiplayer.entity);
    RunFor(1.0);
    Tap(*joiner, *page.addressField.entity);
    // The address part is well formed, but 99999 lies above 65535, the highest port there is, so
    // the entry as a whole has to be refused.
    joiner->world->OnText("192.168.1.20:99999");
    Tap(*joiner, *page.joinAt.entity);
    RunFor(0.2);
    EXPECT_EQ(joiner->WaitingTitle(), LocalMatchMakerLink::BAD_ADDRESS_TITLE);
    EXPECT_FALSE(joiner->Manager().IsNetworkActive());
}

TEST_F(LanPlayTest, AGameGivenUpOnTheJoiningDeviceEndsOnBothAndEachGoesBackToTheMenu) {
    HostAndJoin();
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && host->AtTheTable() && joiner->AtTheTable(); }, 20.0));
    // The joiner's concession travels to the host as a command.
    joiner->slots.Restore();
    joiner->world->Interface().pauseMenu.controller->Concede();
    ConfirmTheConcession(*joiner);
    const auto resultsShowing = [](const Device& device) {
        return device.world->Interface().overlays.exit.entity->ActiveInHierarchy();
    };
    ASSERT_TRUE(RunUntil([&] { return resultsShowing(*host) && resultsShowing(*joiner); }, 10.0));
    EXPECT_TRUE(host->world->Interface().overlays.victorySign->ActiveInHierarchy());
    EXPECT_TRUE(joiner->world->Interface().overlays.defeatSign->ActiveInHierarchy());
    EXPECT_EQ(host->world->Flow().victoryLine->text, "Your opponent conceded");
    EXPECT_EQ(joiner->world->Flow().defeatLine->text, "You conceded");

    // Leaving first ends the session; the other side, still on its results, takes it as the goodbye.
    Tap(*host, *host->world->Interface().overlays.exit.entity);
    ASSERT_TRUE(RunUntil([&] { return host->BackAtTheMenu(); }, 10.0));
    EXPECT_FALSE(host->Manager().IsNetworkActive());
    RunFor(1.0);
    EXPECT_FALSE(joiner->DisconnectShowing());
    // The end of the session must not take the results away from a person still reading them; they
    // stay until Exit is tapped below.
    EXPECT_TRUE(resultsShowing(*joiner));
    Tap(*joiner, *joiner->world->Interface().overlays.exit.entity);
    ASSERT_TRUE(RunUntil([&] { return joiner->BackAtTheMenu(); }, 10.0));
    EXPECT_FALSE(joiner->Manager().IsNetworkActive());
    EXPECT_FALSE(host->DisconnectShowing());
}

// Only the host hears of a concession itself: the joiner learns it from the final points.
TEST_F(LanPlayTest, AGameGivenUpOnTheHostSaysSoOnBothDevices) {
    HostAndJoin();
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && host->AtTheTable() && joiner->AtTheTable(); }, 20.0));
    host->slots.Restore();
    host->world->Interface().pauseMenu.controller->Concede();
    ConfirmTheConcession(*host);
    const auto resultsShowing = [](const Device& device) {
        return device.world->Interface().overlays.exit.entity->ActiveInHierarchy();
    };
    ASSERT_TRUE(RunUntil([&] { return resultsShowing(*host) && resultsShowing(*joiner); }, 10.0));
    EXPECT_TRUE(host->world->Interface().overlays.defeatSign->ActiveInHierarchy());
    EXPECT_TRUE(joiner->world->Interface().overlays.victorySign->ActiveInHierarchy());
    EXPECT_EQ(host->world->Flow().defeatLine->text, "You conceded");
    EXPECT_EQ(joiner->world->Flow().victoryHeadline->text, "Victory!");
    EXPECT_EQ(joiner->world->Flow().victoryLine->text, "Your opponent conceded");
    // The joiner's count stays at 0 although its victory card is up: the card comes from the final
    // points, not from a finish counted on this device.
    EXPECT_EQ(joiner->world->Flow().GamesFinished(), 0);
}

// Whichever device concedes, on whichever's turn: no Roll or Pass stays on either screen, over the
// results or the menu after them.
TEST_F(LanPlayTest, AfterAConcessionNoDeviceKeepsItsTabs) {
    struct Case {
        const char* name;
        bool hostConcedes;
        bool onHostsTurn;
    };
    const Case cases[] = {
        {"joiner concedes on its turn", false, false},
        {"host concedes on the joiner's turn", true, false},
        {"joiner concedes on the host's turn", false, true},
        {"host concedes on its turn", true, true},
    };
    // Asks all the manager's buttons, so a single tab left on screen is enough to make it true.
    const auto tabsIn = [](const Device& device) {
        for (const TabButton* tab : device.world->Interface().controls.tabManager->AllButtons()) {
            if (tab->IsShowing()) {
                return true;
            }
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round after the first gets a fresh pair of devices on new ports. The first uses
        // the pair from gtest's own SetUp, and gtest's TearDown takes away the last, so the calls
        // stay paired.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        GameOptions options = GameOptions::LAN();
        options.firstTurn = c.onHostsTurn ? FirstTurn::Player : FirstTurn::Opponent;
        // Has to come before HostAndJoin, since it sets up the host's next multiplayer game.
        // Fixing who begins decides on whose turn the concession falls. The creator is taken from
        // the host's saved slots because the live singleton may be the joiner's.
        host->slots.creator->AssignNextMultiplayerGame(options);
        HostAndJoin();
        Device& onTurn = c.onHostsTurn ? *host : *joiner;
        // Conceding before the tabs are in would prove nothing, as there would be none to take
        // away.
        ASSERT_TRUE(RunUntil([&] { return BothPlaying() && tabsIn(onTurn); }, 120.0));
        Device& conceder = c.hostConcedes ? *host : *joiner;
        conceder.slots.Restore();
        conceder.world->Interface().pauseMenu.controller->Concede();
        ConfirmTheConcession(conceder);
        const auto resultsShowing = [](const Device& device) {
            return device.world->Interface().overlays.exit.entity->ActiveInHierarchy();
        };
        ASSERT_TRUE(RunUntil([&] { return resultsShowing(*host) && resultsShowing(*joiner); }, 10.0));
        // Time for tabs still sliding out to go, and for one that comes in late to be caught.
        RunFor(1.0);
        EXPECT_FALSE(tabsIn(*host));
        EXPECT_FALSE(tabsIn(*joiner));
        // Each card gives both final scores, its own side first.
        const GameStateStruct& state = host->Game()->gameStateStruct;
        // The host's state supplies both cards, playerPoints being the host's and opponentPoints
        // the joiner's. With 350 and 1200 the host reads "You 350 - 1200 Opponent" and the joiner
        // "You 1200 - 350 Opponent".
        const std::string hostBanked = std::to_string(state.playerPoints.bankedPoints);
        const std::string joinerBanked = std::to_string(state.opponentPoints.bankedPoints);
        EXPECT_EQ(host->world->Interface().overlays.finalScore->text,
                  "You " + hostBanked + " - " + joinerBanked + " Opponent");
        EXPECT_EQ(joiner->world->Interface().overlays.finalScore->text,
                  "You " + joinerBanked + " - " + hostBanked + " Opponent");
        EXPECT_TRUE(host->world->Interface().overlays.finalScore->GetEntity().ActiveInHierarchy());
        Tap(*host, *host->world->Interface().overlays.exit.entity);
        Tap(*joiner, *joiner->world->Interface().overlays.exit.entity);
        ASSERT_TRUE(RunUntil([&] { return host->BackAtTheMenu() && joiner->BackAtTheMenu(); }, 10.0));
        EXPECT_FALSE(tabsIn(*host));
        EXPECT_FALSE(tabsIn(*joiner));
    }
}

// The joining device scores nothing itself: what it knows of its own throw is what landed on its felt.
// Take Scoring shows there, A takes the scoring dice, and 1 to 6 tap its dice counted from the left.
TEST_F(LanPlayTest, OnTheJoiningDeviceTakeScoringAndTheKeysActForItsPerson) {
    GameOptions options = GameOptions::LAN();
    // Opponent is the joiner's side, so its person has the first throw and the test need not play
    // through a turn of the host's.
    options.firstTurn = FirstTurn::Opponent;
    host->slots.creator->AssignNextMultiplayerGame(options);
    HostAndJoin();
    const widgets::ButtonParts& takeAll = joiner->world->Selection().takeAll;
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && takeAll.entity->ActiveInHierarchy(); }, 60.0));
    const GameStateStruct& state = host->Game()->gameStateStruct;
    ASSERT_EQ(state.currentPlayerTurn, PlayerType::Opponent);
    joiner->slots.Restore();
    joiner->world->OnKey('a');
    // The selection is read from the host's state, so it counts only once the joiner's request has
    // travelled there and been carried out.
    ASSERT_TRUE(RunUntil([&] { return state.opponentPoints.selectedPoints > 0; }, 5.0));
    ASSERT_TRUE(RunUntil([&] { return !takeAll.entity->ActiveInHierarchy(); }, 2.0)) << "all taken";
    const int taken = state.opponentPoints.selectedPoints;

    joiner->slots.Restore();
    const std::vector<Entity*> keyed = joiner->world->KeyedDice();
    ASSERT_FALSE(keyed.empty());
    for (size_t i = 1; i < keyed.size(); ++i) {
        // Equal positions are allowed, so two dice one above the other may come in either order.
        EXPECT_LE(joiner->world->ScreenPointOf(keyed[i - 1]->Position()).x,
                  joiner->world->ScreenPointOf(keyed[i]->Position()).x);
    }
    const auto selected = [](const Entity* die) {
        return die->GetComponent<DieStateController>()->isSelected.Get();
    };
    // Looks for a die that is already selected, so that pressing its key has to put it back and
    // lower the selected points.
    const auto pick = std::find_if(keyed.begin(), keyed.end(), selected);
    ASSERT_NE(pick, keyed.end());
    const bool before = selected(*pick);
    // The keys count from 1 and the list from 0: the die at index 2 gets '1' + 2, which is '3'.
    joiner->world->OnKey(static_cast<char>('1' + (pick - keyed.begin())));
    ASSERT_TRUE(RunUntil([&] { return selected(*pick) != before; }, 5.0));
    EXPECT_LT(state.opponentPoints.selectedPoints, taken);
    EXPECT_EQ(state.playerPoints.selectedPoints, 0) << "the host's side was never touched";
}

// Which device goes away in the middle of the game.
enum class Leaver { Host, Joiner };

// Adds only the parameter: the fixture is used as it is, and the test below runs once for each
// device that leaves.
class LanPlayLostTest : public LanPlayTest, public ::testing::WithParamInterface<Leaver> {};

TEST_P(LanPlayLostTest, TheOtherDeviceShowsTheLostGameAndGoesBackToTheMenu) {
    HostAndJoin();
    ASSERT_TRUE(RunUntil([&] { return BothPlaying() && host->AtTheTable() && joiner->AtTheTable(); }, 20.0));
    RunFor(0.5);
    const bool hostLeaves = GetParam() == Leaver::Host;
    // Destroys the whole world in the middle of the game, without conceding or leaving first, so
    // the other device can notice only through its connection. From here on one of the two
    // pointers is null, and just the survivor is ticked.
    Remove(hostLeaves ? host : joiner);
    Device& survivor = hostLeaves ? *joiner : *host;

    ASSERT_TRUE(RunUntil([&] { return survivor.DisconnectShowing(); }, 10.0));
    EXPECT_FALSE(survivor.Playing());
    Tap(survivor, *survivor.world->Interface().disconnected.exit.entity);
    ASSERT_TRUE(RunUntil([&] { return survivor.BackAtTheMenu(); }, 10.0));
    EXPECT_FALSE(survivor.DisconnectShowing());
    // The slot itself must be empty again, which is more than Playing() being false: a handler
    // left over from the lost game would fail here.
    EXPECT_EQ(survivor.Game(), nullptr);
    EXPECT_FALSE(survivor.Manager().IsNetworkActive());

    // The survivor plays on, against the computer.
    StartAQuickGame(survivor);
    ASSERT_TRUE(RunUntil([&] { return survivor.Playing(); }, 10.0));
    EXPECT_TRUE(survivor.Game()->gameStateStruct.gameOptions.againstAI);
}

INSTANTIATE_TEST_SUITE_P(EitherSide, LanPlayLostTest, ::testing::Values(Leaver::Host, Leaver::Joiner),
                         [](const ::testing::TestParamInfo<Leaver>& info) {
                             // gtest makes these part of the test's name, so they have to differ
                             // and keep to letters, digits and underscores.
                             return info.param == Leaver::Host ? std::string("HostLeaves")
                                                               : std::string("JoinerLeaves");
                         });

// Whether /proc/net/udp lists a socket bound to 127.0.0.1 on this port (little-endian hex on Linux).
bool BoundToLoopbackOnly(std::uint16_t port) {
    std::ifstream table("/proc/net/udp");
    char wanted[16];
    // The address's four bytes come out in reverse, 7F 00 00 01 as 0100007F, while the port reads
    // the usual way in four upper-case digits: 7777 is 1E61. With the colon and the closing null
    // that makes 14 characters, which fit in the buffer.
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    for (std::string line; std::getline(table, line);) {
        if (line.find(wanted) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A host that plays alone is kept off the network; a LAN host listens where it is told.
TEST(SessionTransportTest, AHostAloneListensOnLoopbackOnlyAndAHeldPortSendsItToTheNext) {
    UdpBroadcastSocket squatter;
    const std::uint16_t port = HeldUdpPort(squatter);
    EnetSettings loopback;
    loopback.bindAddress = "127.0.0.1";

    // Another program holds the port: the single-player start then tries the next one.
    SessionTransport taken(EnetSettings{});
    // Listen answers false for a held port and does not move to another by itself, so trying the
    // next is up to its caller. The last argument is 1 for the host alone and 2 for the LAN hosts
    // in this test.
    EXPECT_FALSE(taken.Listen("localhost", port, 1));
    SessionTransport lanTaken(loopback);
    EXPECT_FALSE(lanTaken.Listen("localhost", port, 2));

    // Even with every interface allowed, a host alone binds the loopback address.
    const std::uint16_t alonePort = sixdice::testing::FreeUdpPort();
    SessionTransport alone(EnetSettings{});
    ASSERT_TRUE(alone.Listen("localhost", alonePort, 1));
    EXPECT_TRUE(BoundToLoopbackOnly(alonePort));
    TransportEvent event;

    // With a free one, a LAN host is reachable over ENet.
    const std::uint16_t freePort = sixdice::testing::FreeUdpPort();
    SessionTransport lanHost(loopback);
    ASSERT_TRUE(lanHost.Listen("localhost", freePort, 2));
    SessionTransport client(loopback);
    ASSERT_TRUE(client.Connect("127.0.0.1", freePort));
    bool hostSaw = false;
    bool clientSaw = false;
    // At most 2000 rounds with a millisecond's sleep in each, so a connection that never comes
    // costs a little over two seconds. Both ends are polled in every round, because the ENet
    // handshake moves on only while each side is being serviced.
    for (int i = 0; i < 2000 && !(hostSaw && clientSaw); ++i) {
        // Empties all waiting events before sleeping. The flag keeps its earlier value, so a later
        // event of another kind cannot clear it.
        while (lanHost.Poll(event)) {
            hostSaw = hostSaw || event.kind == TransportEvent::Kind::Connected;
        }
        while (client.Poll(event)) {
            clientSaw = clientSaw || event.kind == TransportEvent::Kind::Connected;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(hostSaw);
    EXPECT_TRUE(clientSaw);
}

}  // namespace
}  // namespace sixdice::game
