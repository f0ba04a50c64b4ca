#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game/GameNetwork.h"
#include "net/EnvironmentSO.h"
#include "platform/audio/GameClips.h"
#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/input/PointerInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SetPieces.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/HouseAdService.h"
#include "platform/ui2d/DrawList.h"
#include "platform/ui2d/PointerEvent.h"
#include "progression/PlayerDataInterface.h"
#include "ui/builders/GameInterfaceBuilder.h"
#include "ui/builders/MainMenuBuilder.h"
#include "ui/coach/CoachInterfaceBuilder.h"
#include "ui/collection/CollectionPageBuilder.h"
#include "ui/events/UiChannels.h"
#include "ui/info/HowToPlayPageBuilder.h"
#include "ui/info/InfoPagesBuilder.h"
#include "ui/info/StatisticsPageBuilder.h"
#include "ui/menu/DieLooks.h"
#include "ui/menus/CustomGamePageBuilder.h"
#include "ui/menus/InternetPanelBuilder.h"
#include "ui/menus/MultiplayerPageBuilder.h"
#include "ui/settings/SettingsPageBuilder.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/UiClips.h"

namespace sixdice {

class OwnThrowReader;
class CameraRigController;
class GameRecorder;
class CanvasPage;
class CanvasShowable;
class ClickHandler;
class MainMenuDice;
class MatchMakerStatus;
class PrefsStore;
struct GameScene;

namespace render {
class Camera;
class Renderer;
}  // namespace render

namespace ui2d {
class Canvas;
class ModelView;
class TextLabel;
}  // namespace ui2d

namespace game {

class CameraRigHook;
class SelectionHud;
class GameFlow;
class LocalMatchMakerLink;
class TabManagerControls;
class TurnSigns;
class HudLayout;

// Every page a player reaches from the main menu, the pause page or the in-game ribbon.
struct MenuPages {
    CustomGameScreen customGame;
    CollectionScreen collection;
    SettingsScreen settings;
    StatisticsScreen statistics;
    HowToPlayScreen howToPlay;
    AboutScreen about;
    NewsScreen news;
    ConfirmDialogScreen confirm;
};

// Development builds only: end the game at once, from the pause page.
struct DevTools {
    Entity* row = nullptr;
    widgets::ButtonParts win;
    widgets::ButtonParts lose;
};

// What the program decides about a run that the tests leave at their defaults.
struct GameWorldOptions {
    // The news page opens by itself at start when there is news not yet seen.
    bool newsAtStart = false;
};

// The whole running game in one scene: the table and the menu set side by side, the camera rig
// between them, the interface on top and the house advertisement over everything. Events from the
// platform go to the interface first and reach the 3D world only when it did not take them.
class GameWorld {
public:
    // Null, with the reason logged, when the authored table cannot be read.
    static std::unique_ptr<GameWorld> Create(Clock& clock, render::Renderer& renderer, Vec2 screenPixels,
                                             std::uint64_t seed, const GameNetwork& network = {},
                                             const GameWorldOptions& options = {});

    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    Scene& GetScene() { return *scene_; }
    void Tick() { scene_->Tick(); }

    // Handled in the next frame's event phase, in order.
    void QueuePointerEvent(const ui2d::PointerEvent& event) { pendingPointer_.push_back(event); }
    // Desktop shortcuts: R roll, P pass, 1-6 tap the person's dice, A takes every scoring die. They act
    // as the taps would.
    // Escape (and a phone's back button, the same key to SDL) is '\x1b': in a game it opens the pause
    // page, anywhere else it closes the page on top as its own close button would.
    void OnKey(char key);
    static constexpr char BACK_KEY = '\x1b';
    void Back();
    // A keyboard is there to press the shortcuts: the hints name their keys.
    void SetKeyboardPresent(bool present);
    // Typed text for the text field that has the keyboard; "\b" deletes, "\r" lets go of it.
    void OnText(const std::string& text);
    void Resize(Vec2 screenPixels);
    // The window is closing: a game still on is given up, as the grace period says.
    void WindowClosed();

    ui2d::Canvas& Canvas() const { return *interface_.root.canvas; }
    render::Camera& Camera() const { return *camera_; }
    CameraRigController& Rig() const { return *rig_; }
    ClickHandler& Clicks() const { return *clickHandler_; }
    GameFlow& Flow() const { return *flow_; }
    TurnSigns& Signs() const { return *turnSigns_; }
    const HudLayout& Hud() const { return *hudLayout_; }
    GameScene& Content() const { return *content_; }
    PrefsStore& Prefs() const;
    HouseAdPage& AdPage() const { return *adPage_; }
    const GameInterface& Interface() const { return interface_; }
    UiChannels& Channels() { return channels_; }
    const MainMenuScreen& MainMenu() const { return mainMenu_; }
    // The 3D die the die-won overlay shows; on screen with the overlay's plate.
    const ui2d::ModelView& WonDie() const { return *wonDie_; }
    const MultiplayerScreen& Multiplayer() const { return multiplayer_; }
    const InternetScreen& Internet() const { return internet_; }
    static constexpr const char* HAPPY_HOUR_TEXT = "Happy hour: better drops in internet games";
    // On the internet tab while happy hour is in force.
    const ui2d::TextLabel& HappyHourNote() const { return *happyHourNote_; }
    const MenuPages& Pages() const { return pages_; }
    const DevTools& Dev() const { return devTools_; }
    // Opens a page in place of the main menu: menu, custom, collection, settings, statistics,
    // howtoplay, about, news or review (the reviews of the last games). False for any other name.
    bool ShowPage(const std::string& name);
    // The page ShowPage opened (or the menu) stands still in its place.
    bool ShownPageInPlace() const;
    MainMenuDice& MenuDice() const { return *menuDice_; }
    LocalMatchMakerLink& LanMatchMaker() const { return *lanLink_; }
    SelectionHud& Selection() const { return *selectionHud_; }
    const CoachInterface& Coach() const { return coach_; }
    GameRecorder& Recorder() const { return *recorder_; }
    PlayerDataInterface& PlayerDataGateway() const;
    // The phantoms of the local person's dice in index order; empty outside a game.
    std::vector<Entity*> PlayerPhantoms() const;
    // The dice keys 1 to 6 tap, in key order: the person's at this device, or in split screen the
    // side to play's.
    std::vector<Entity*> KeyedDice() const;
    const render::TableView& TableSet() const { return tableView_; }
    // The session's developer overlay line; inactive while it shows nothing.
    const ui2d::TextLabel& NetworkStatus() const { return *networkStatus_; }

    // A notice across the top of the screen, over every page, that taps go through; one line each.
    Entity& ShowNotice(const std::vector<std::string>& lines);
    // Saves of the player data and the preferences that did not reach the disk, each shown in a notice,
    // and what the notice says now ("" while every save succeeded).
    int FailedSaves() const;
    std::string SaveFailureText() const;
    // Synthesises the sounds not yet made on a worker thread, for an output that turned out to make
    // sound after the world was made. Once; later calls do nothing.
    void PrepareSounds();
    render::RenderSystem& Drawing() const { return *drawing_; }

    // Window pixels of the middle of an interface element, or of a world point.
    std::optional<Vec2> ScreenPointOf(const Entity& element) const;
    Vec2 ScreenPointOf(const Vec3& world) const;

private:
    GameWorld(Clock& clock, render::Renderer& renderer, std::uint64_t seed, const GameNetwork& network,
              const GameWorldOptions& options);
    bool Build(Vec2 screenPixels);
    void BuildSet();
    void BuildCamera(Vec2 screenPixels);
    void BuildMenuDice();
    void BuildInterface(Vec2 screenPixels);
    void BuildLanPlay();
    void BuildInternetPlay();
    void BuildPlayerPages();
    void BuildCoach();
    void ConnectThePages();
    void ConnectTheMatch();
    void ConnectTheSaves();
    void ShowSaveFailure(const SaveFailure& failure);
    void HandlePlatformEvents();
    void ShowNetworkStatus();
    void ShowWonDie();
    // A tap on a real die, when a tap could reach it: its phantom on the felt, no page, camera still.
    void TapDieIfReachable(Entity* die);

    render::Renderer& renderer_;
    GameNetwork network_;
    GameWorldOptions options_;
    GameClips clips_;
    bool soundsPrepared_ = false;
    FileAnalyticsSink analyticsSink_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<GameScene> content_;
    std::unique_ptr<DieLooks> dieLooks_;
    std::unique_ptr<HouseAdService> adService_;
    std::unique_ptr<TabManagerControls> tabsHook_;
    std::unique_ptr<CameraRigHook> rigHook_;
    std::vector<ScopedListener> inputListeners_;
    std::unique_ptr<render::RenderSystem> drawing_;
    input::PointerInput pointerInput_;
    std::vector<ui2d::PointerEvent> pendingPointer_;
    ui2d::DrawList drawList_;
    UiChannels channels_;
    UiClips uiClips_;
    render::TableLayout layout_;
    render::SetPieceMeshes meshes_;
    render::TableView tableView_;
    render::MenuSetView menuView_;
    GameInterface interface_;
    MainMenuScreen mainMenu_;
    MultiplayerScreen multiplayer_;
    InternetScreen internet_;
    MatchMakerStatus* matchMakerStatus_ = nullptr;
    // Outlives the networking entity that reads it.
    EnvironmentSO environment_;
    MenuPages pages_;
    DevTools devTools_;
    CanvasPage* shownPage_ = nullptr;
    render::Camera* camera_ = nullptr;
    CameraRigController* rig_ = nullptr;
    ClickHandler* clickHandler_ = nullptr;
    GameFlow* flow_ = nullptr;
    TurnSigns* turnSigns_ = nullptr;
    HudLayout* hudLayout_ = nullptr;
    HouseAdPage* adPage_ = nullptr;
    ui2d::TextLabel* networkStatus_ = nullptr;
    ui2d::TextLabel* happyHourNote_ = nullptr;
    ui2d::ModelView* wonDie_ = nullptr;
    float wonDieTurn_ = 0.0f;
    MainMenuDice* menuDice_ = nullptr;
    LocalMatchMakerLink* lanLink_ = nullptr;
    SelectionHud* selectionHud_ = nullptr;
    OwnThrowReader* ownThrow_ = nullptr;
    CoachInterface coach_;
    GameRecorder* recorder_ = nullptr;
    ui2d::TextLabel* saveNotice_ = nullptr;
    std::vector<ScopedListener> saveListeners_;
    Scene::SystemId eventsSystem_ = 0;
    Scene::SystemId uiSystem_ = 0;
};

}  // namespace game
}  // namespace sixdice
