#include "app/game/GameWorld.h"

#include <algorithm>
#include <string>

#include "app/game/GameFlow.h"
#include "app/game/GameHooks.h"
#include "app/game/LocalMatchMakerLink.h"
#include "app/game/SessionTransport.h"
#include "app/game/TableDressing.h"
#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "net/LocalMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/netfw/UdpBroadcastSocket.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/WorldText.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/Image.h"
#include "progression/GameRewardsManager.h"
#include "table/CameraRigController.h"
#include "table/ClickHandler.h"
#include "table/Constants.h"
#include "table/DieModel.h"
#include "table/GameAudioController.h"
#include "table/IPhantomFollower.h"
#include "table/MakePhantom.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/menu/MainMenuDie.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/overlays/GameDisconnectedUI.h"
#include "ui/overlays/GameOverlayManager.h"
#include "ui/overlays/GameRewardsUI.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/pages/PageManager.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice::game {

namespace {

constexpr float MENU_X = -44.0f;
constexpr float CAMERA_PITCH_DEGREES = 62.0f;
constexpr float CAMERA_DISTANCE = 90.0f;
// Where the camera looks on the table's centre line; the menu set sits at the same depth.
constexpr float VIEW_TARGET_Z = -1.5f;
constexpr std::string_view AD_GAME_ID = "sixdice.house";

ui2d::Color ToUiColor(const Color32& c) {
    return ui2d::Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The won die on the overlay's plate: its five face, flat, in the die's body and pip colours.
void ShowDieOnPlate(Entity& plate, const CollectibleDie& die) {
    constexpr const char* NAME = "Won Die";
    constexpr float SIZE = 180.0f;
    constexpr int SHOWN_FACE = 5;
    for (Entity* child : plate.Children()) {
        if (child->name == NAME) {
            plate.GetScene().Destroy(*child);
        }
    }
    Entity& face = widgets::AddDieFace(plate, NAME, SHOWN_FACE, Vec2(0.5f), SIZE, Vec2(0.0f));
    face.GetComponent<ui2d::Image>()->color = ToUiColor(die.material.bodyColor);
    for (Entity* pip : face.Children()) {
        if (auto* image = pip->GetComponent<ui2d::Image>()) {
            image->color = ToUiColor(die.material.pipColor);
        }
    }
}

render::DieFaceLayout FacesAsRead() {
    render::DieFaceLayout faces;
    for (size_t i = 0; i < 6; ++i) {
        faces[i] = DieModel::Faces()[i].normal;
    }
    return faces;
}

// The drawn table over the authored one: the felt inside the walls, the rails on them, the top
// rails at the authored set-aside places.
render::TableLayout LayoutFor(const TableData& data) {
    render::TableLayout layout;
    float innerX = 11.0f;
    float innerZ = 17.0f;
    for (const BoxData& wall : data.walls) {
        const Vec3 p = wall.pose.position;
        if (std::abs(p.x) > std::abs(p.z)) {
            innerX = std::abs(p.x) - wall.size.x * 0.5f;
        } else {
            innerZ = std::abs(p.z) - wall.size.z * 0.5f;
        }
    }
    layout.centre = Vec3(0.0f, data.floor.pose.position.y + data.floor.size.y * 0.5f, 0.0f);
    layout.feltSize = Vec2(innerX * 2.0f, innerZ * 2.0f);
    layout.railWidth = 1.0f;
    const float railZ = std::abs(data.topRail[0].position.z);
    layout.topRailDepth = std::max(1.5f, (railZ - innerZ - layout.railWidth) * 2.0f);
    layout.dieSize = data.dieSize;
    layout.placeBustPlanks = false;
    return layout;
}

render::Material DefaultDieLook(const DiceCollection& catalogue) {
    return DieLooks::MaterialFor(catalogue.defaultDie != nullptr ? catalogue.defaultDie->material
                                                                 : DieMaterial{});
}

}  // namespace

std::unique_ptr<GameWorld> GameWorld::Create(Clock& clock, render::Renderer& renderer, Vec2 screenPixels,
                                             std::uint64_t seed, const GameNetwork& network) {
    std::unique_ptr<GameWorld> world(new GameWorld(clock, renderer, seed, network));
    if (!world->Build(screenPixels)) {
        return nullptr;
    }
    return world;
}

GameWorld::GameWorld(Clock& clock, render::Renderer& renderer, std::uint64_t seed, const GameNetwork& network)
    : renderer_(renderer),
      network_(network),
      clips_(GameClips::Lazy(seed, GameClips::DEFAULT_VARIANTS, GameClips::DEFAULT_SAMPLE_RATE,
                             DataFolder::File("sounds"))),
      analyticsSink_(DataFolder::File(FileAnalyticsSink::FILE_NAME)),
      scene_(std::make_unique<Scene>(clock, seed)),
      uiClips_(UiClips::From(clips_)) {
    // Made off the first frame's path, and only when someone can hear them.
    if (AudioOutput::Current().MakesSound()) {
        clips_.PrepareInBackground();
    }
    input::PointerInput::SetCurrent(&pointerInput_);
}

GameWorld::~GameWorld() {
    input::PointerInput::SetCurrent(nullptr);
    if (TabControls::singleton == tabsHook_.get()) {
        TabControls::singleton = nullptr;
    }
    if (GameCameraRig::main == rigHook_.get()) {
        GameCameraRig::main = nullptr;
    }
    drawing_.reset();
    scene_->RemoveSystem(eventsSystem_);
    scene_->RemoveSystem(uiSystem_);
    inputListeners_.clear();
    if (rigHook_ != nullptr) {
        rigHook_->Detach();
    }
    if (content_ != nullptr) {
        if (&PrefsStore::Default() == content_->prefs.get()) {
            PrefsStore::SetDefault(nullptr);
        }
        content_->world.reset();
    }
    // The scene's last calls still reach the match's services, so they go after it.
    scene_.reset();
    content_.reset();
    rigHook_.reset();
}

PrefsStore& GameWorld::Prefs() const {
    return *content_->prefs;
}

PlayerDataInterface& GameWorld::PlayerDataGateway() const {
    return *content_->playerData;
}

bool GameWorld::Build(Vec2 screenPixels) {
    BuildInterface(screenPixels);
    SceneOptions options;
    options.dataFolder = DataFolder::Path();
    options.adService = adService_.get();
    options.analyticsSink = &analyticsSink_;
    if (network_.enabled) {
        options.transportFactory = SessionTransport::Factory(network_.enet);
    }
    content_ = BuildGameScene(*scene_, options);
    if (content_ == nullptr) {
        Log::Error("The game cannot start without its authored data");
        return false;
    }
    BuildLanPlay();
    AssignGameClips(*content_->audio, clips_);
    // One store for the whole game: the match's is the one written back.
    PrefsStore::SetDefault(content_->prefs.get());
    // The settings page's stored volume, in steps of ten; there is no page yet to apply it.
    constexpr int VOLUME_STEPS = 10;
    const int volume = content_->prefs->GetInt("volume.soundEffects", VOLUME_STEPS);
    AudioOutput::Current().SetMasterVolume(std::clamp(static_cast<float>(volume) / VOLUME_STEPS, 0.0f, 1.0f));
    layout_ = LayoutFor(content_->tableData);
    dieLooks_ = std::make_unique<DieLooks>(renderer_, FacesAsRead(), content_->tableData.dieSize);
    BuildSet();
    BuildCamera(screenPixels);
    BuildMenuDice();
    ConnectTheMatch();
    eventsSystem_ = scene_->AddSystem(FramePhase::PlatformEvents, [this] { HandlePlatformEvents(); });
    // The interface is laid out after the frame's updates, then drawn over the world.
    uiSystem_ = scene_->AddSystem(FramePhase::Render, [this] {
        drawList_.Clear();
        interface_.root.canvas->BuildDrawList(drawList_);
    });
    drawing_ = std::make_unique<render::RenderSystem>(*scene_, renderer_, &drawList_);
    return true;
}

void GameWorld::BuildSet() {
    meshes_ = render::BuildSetPieceMeshes(renderer_, FacesAsRead(), layout_);
    tableView_ = render::BuildTable(*scene_, meshes_, layout_);
    tableView_.winningScoreLabel->text = "To Win: 10,000";

    std::array<render::Material, 6> looks;
    looks.fill(DefaultDieLook(*content_->catalogue));
    menuView_ =
        render::BuildMenuSet(*scene_, meshes_, Vec3(MENU_X, layout_.centre.y, VIEW_TARGET_Z), looks, layout_);

    Entity& sun = scene_->CreateEntity("Sun");
    sun.SetLocalRotation(EulerDegrees(Vec3(50.0f, 150.0f, 0.0f)));
    auto& light = sun.AddComponent<render::DirectionalLight>();
    light.intensity = 1.05f;
    light.shadowStrength = 0.7f;
    // Shadows are a setting; 1 (on) unless the player switched them off.
    if (PrefsStore::Default().GetInt("appSettings.shadows", 1) != 1) {
        light.shadows = render::LightShadows::None;
    }
    render::Ambient ambient;
    ambient.sky = render::Rgba8(170, 190, 220);
    ambient.ground = render::Rgba8(90, 70, 56);
    ambient.intensity = 0.6f;
    renderer_.SetAmbient(ambient);
}

void GameWorld::BuildCamera(Vec2 screenPixels) {
    Entity& cameraEntity = scene_->CreateEntity("Main Camera");
    const Quat rotation = EulerDegrees(Vec3(CAMERA_PITCH_DEGREES, 0.0f, 0.0f));
    cameraEntity.SetLocalRotation(rotation);
    cameraEntity.SetLocalPosition(Vec3(0.0f, 0.0f, VIEW_TARGET_Z) -
                                  (rotation * VEC_FORWARD) * CAMERA_DISTANCE);
    camera_ = &cameraEntity.AddComponent<render::Camera>();
    camera_->clearColor = render::Rgba8(26, 30, 40);
    camera_->screenSize = screenPixels;

    CameraRigSettings rig;
    rig.camera = camera_;
    rig.mainMenuTransform = &scene_->CreateEntity("Camera Main Menu Position");
    rig.mainMenuTransform->SetPosition(Vec3(MENU_X, 0.0f, 0.0f));
    rig.gameBoardTransform = &scene_->CreateEntity("Camera Game Board Position");
    rig.animDuration = 1.2f;
    rig_ = &scene_->CreateEntity("Camera Rig").AddComponent<CameraRigController>(rig);

    clickHandler_ = &scene_->CreateEntity("Click Handler").AddComponent<ClickHandler>();
    clickHandler_->cameraRigController = rig_;
}

void GameWorld::BuildMenuDice() {
    Entity& root = *menuView_.root;
    // The tray's felt is the floor; invisible walls keep hopping dice on the tray.
    const Vec2 tray(18.4f, 11.4f);
    struct Box {
        Vec3 position;
        Vec3 size;
    };
    const Box boxes[] = {{Vec3(0.0f, -0.45f, 0.0f), Vec3(tray.x, 1.0f, tray.y)},
                         {Vec3(-tray.x * 0.5f - 0.5f, 3.0f, 0.0f), Vec3(1.0f, 7.0f, tray.y)},
                         {Vec3(tray.x * 0.5f + 0.5f, 3.0f, 0.0f), Vec3(1.0f, 7.0f, tray.y)},
                         {Vec3(0.0f, 3.0f, -tray.y * 0.5f - 0.5f), Vec3(tray.x, 7.0f, 1.0f)},
                         {Vec3(0.0f, 3.0f, tray.y * 0.5f + 0.5f), Vec3(tray.x, 7.0f, 1.0f)}};
    for (const Box& box : boxes) {
        Entity& entity = scene_->CreateEntity("Menu Tray Collider", &root);
        entity.SetLocalPosition(box.position);
        entity.AddComponent<BoxCollider>().size = box.size;
    }

    Entity& diceRoot = scene_->CreateEntity("Menu Dice", &root);
    const TableData& data = content_->tableData;
    const PhysicMaterialPtr material = data.Material(data.dieMaterial);
    for (Entity* die : menuView_.dice) {
        die->SetParent(&diceRoot);
        die->layer = Constants::NameToLayer(Constants::LAYERS::MENU_DIE);
        auto& collider = die->AddComponent<BoxCollider>();
        collider.size = Vec3(data.dieSize);
        collider.SetMaterial(material);
        auto& body = die->AddComponent<RigidBody>();
        body.SetMass(data.dieMass);
        body.SetAngularDrag(data.dieAngularDrag);
        die->AddComponent<MainMenuDie>().sounds = clips_.Variants(clip_names::MENU_DIE_HOP);
    }
    menuDice_ = &diceRoot.AddComponent<MainMenuDice>();
    menuDice_->playerDataInterface = content_->playerData.get();
    menuDice_->allCollectibleDice = content_->catalogue.get();
    menuDice_->dieLooks = dieLooks_.get();
}

void GameWorld::BuildInterface(Vec2 screenPixels) {
    interface_ = BuildGameInterface(*scene_, channels_, uiClips_);
    interface_.root.canvas->SetWindowSize(screenPixels);

    // Not a page: the menu dice under it stay tappable while it shows.
    Entity& menu = widgets::AddStretched(*interface_.root.pagesLayer, "Main Menu");
    ShowableSettings slide;
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    slide.isShowing = true;
    mainMenu_.entity = &menu;
    mainMenu_.showable = &menu.AddComponent<CanvasShowable>(slide);
    Entity& title =
        widgets::AddPinned(menu, "Title", Vec2(0.5f, 0.0f), Vec2(500.0f, 110.0f), Vec2(0.0f, 90.0f));
    widgets::AddLabel(title, "SIX DICE", theme::HEADLINE_FONT * 1.3f, theme::GOLD);
    Entity& hint =
        widgets::AddPinned(menu, "Hint", Vec2(0.5f, 0.0f), Vec2(500.0f, 40.0f), Vec2(0.0f, 200.0f));
    widgets::AddLabel(hint, "Tap a die to roll it about", theme::BODY_FONT, theme::TEXT_MUTED);
    mainMenu_.quickGame =
        widgets::AddButton(menu, "QuickGameButton", "Quick Game", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                           Vec2(360.0f, theme::BUTTON_HEIGHT), Vec2(0.0f, -150.0f));
    mainMenu_.multiplayer =
        widgets::AddButton(menu, "MultiplayerButton", "Multiplayer", widgets::SecondaryButton(),
                           Vec2(0.5f, 1.0f), Vec2(360.0f, theme::BUTTON_HEIGHT), Vec2(0.0f, -262.0f));
    // The match-maker behind it comes with the networking entity, after the interface.
    lanLink_ = &scene_->CreateEntity("LAN Match Maker").AddComponent<LocalMatchMakerLink>();
    multiplayer_ = BuildMultiplayerPage(*interface_.root.pagesLayer, lanLink_);
    lanLink_->waitingTitle = multiplayer_.lookingForGame.controller->title;

    Entity& ads = widgets::AddStretched(*interface_.root.root, "Advertisements");
    adPage_ = &HouseAdService::BuildPage(ads);
    adService_ = std::make_unique<HouseAdService>(*adPage_);
}

void GameWorld::BuildLanPlay() {
    NetworkGameManager& manager = *content_->networkManager;
    Entity& networking = manager.GetEntity();
    auto& discovery = networking.AddComponent<MyNetworkDiscovery>();
    if (network_.enabled) {
        discovery.socketFactory = UdpBroadcastSocket::Factory();
    }
    discovery.LoadSettings();
    if (network_.broadcastPort) {
        discovery.broadcastPort = *network_.broadcastPort;
    }
    if (network_.broadcastIntervalMs) {
        discovery.broadcastInterval = *network_.broadcastIntervalMs;
    }
    discovery.broadcastAddresses = network_.broadcastAddresses;
    lanLink_->localMatchMaker = &networking.AddComponent<LocalMatchMaker>();
    lanLink_->networkGameManager = &manager;
    lanLink_->myNetworkDiscovery = &discovery;
    // Only this device's game creator closes this device's waiting page.
    multiplayer_.lookingForGame.controller->gameCreator = content_->gameCreator;
}

void GameWorld::ConnectTheMatch() {
    GameScene& c = *content_;
    TabManager& tabs = *interface_.controls.tabManager;
    tabsHook_ = std::make_unique<TabManagerControls>(tabs);
    rigHook_ = std::make_unique<CameraRigHook>(*rig_);
    TabControls::singleton = tabsHook_.get();
    GameCameraRig::main = rigHook_.get();
    HumanInputSignals& input = c.input;
    inputListeners_.emplace_back(clickHandler_->m_DieClicked,
                                 [&input](Entity* die) { input.m_DieClicked.Invoke(die); });
    inputListeners_.emplace_back(tabs.m_RollTapped, [&input] { input.m_RollTapped.Invoke(); });
    inputListeners_.emplace_back(tabs.m_PassTapped, [&input] { input.m_PassTapped.Invoke(); });
    if (interface_.pauseMenu.controller != nullptr) {
        inputListeners_.emplace_back(interface_.pauseMenu.controller->m_ConcedeClicked,
                                     [&input] { input.m_ConcedeClicked.Invoke(); });
    }
    interface_.overlays.rewards->applyDieLooks = [](Entity& display, const DieWonInfo& won) {
        const auto* die = std::any_cast<const CollectibleDie*>(&won.die);
        if (die != nullptr && *die != nullptr) {
            ShowDieOnPlate(display, **die);
        }
    };
    GameOverlayManager* overlays = interface_.overlays.manager;
    inputListeners_.emplace_back(c.rewards->m_DieWon, [overlays](const CollectibleDie& die) {
        overlays->ShowDieWonUI(DieWonInfo{die.name, std::any(&die)});
    });

    auto& dressing = scene_->CreateEntity("Table Dressing").AddComponent<TableDressing>();
    dressing.boards = c.boardGroup;
    dressing.phantomDiceContainer = c.table.phantomDiceContainer;
    dressing.realDiceContainer = c.table.realDiceContainer;
    dressing.view = &tableView_;
    dressing.dieLooks = dieLooks_.get();
    dressing.dieProxy = meshes_.dieProxy;
    dressing.plankMesh = renderer_.CreateMesh(render::BuildRoundedBox(c.tableData.bustPlankSize, 0.2f, 3));

    flow_ = &scene_->CreateEntity("Game Flow").AddComponent<GameFlow>();
    flow_->creator = c.gameCreator;
    flow_->rig = rig_;
    flow_->tabManager = &tabs;
    flow_->mainMenu = mainMenu_.showable;
    flow_->ribbon = interface_.controls.ribbon;
    flow_->overlays = interface_.overlays.manager;
    flow_->pauseMenu = interface_.pauseMenu.controller;
    flow_->channels = &channels_;
    GameFlow* flow = flow_;
    mainMenu_.quickGame.button->m_OnClick.AddListener([flow] { flow->StartQuickGame(); });
    if (GameDisconnectedUI* disconnected = interface_.disconnected.ui) {
        c.gameCreator->disconnectedUI = disconnected;
        // Leaving the lost game closes it as the results' exit does: the session stops, the game
        // entity goes and the camera slides home once.
        disconnected->moveCameraToMainMenu = [flow] { flow->ExitGame(); };
    }

    CanvasShowable* menu = mainMenu_.showable;
    CanvasPage* multiplayerPage = multiplayer_.page;
    mainMenu_.multiplayer.button->m_OnClick.AddListener([flow, menu, multiplayerPage] {
        if (!flow->InGame()) {
            menu->Hide();
            multiplayerPage->Show();
        }
    });
    inputListeners_.emplace_back(multiplayer_.tabManager->m_PageClose, [menu] { menu->Show(); });
    // A game started from the page (split screen, LAN) takes the page away; the menu comes back with
    // the camera at the end of the game.
    c.gameCreator->hideMultiplayerCanvasPage = [multiplayerPage] { multiplayerPage->Hide(); };
}

std::vector<Entity*> GameWorld::PlayerPhantoms() const {
    std::vector<Entity*> phantoms;
    for (Entity* player : scene_->FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* dicePlayer = player->GetComponent<DicePlayer>();
        if (dicePlayer == nullptr || dicePlayer->playerType.Get() != PlayerType::Player) {
            continue;
        }
        for (Entity* die : dicePlayer->playerDiceSet.dice) {
            const auto* phantom = die != nullptr ? die->GetComponent<MakePhantom>() : nullptr;
            phantoms.push_back(phantom != nullptr ? phantom->phantomObject : nullptr);
        }
    }
    return phantoms;
}

void GameWorld::HandlePlatformEvents() {
    pointerInput_.BeginFrame();
    const std::vector<ui2d::PointerEvent> events = std::exchange(pendingPointer_, {});
    for (const ui2d::PointerEvent& event : events) {
        if (!interface_.root.canvas->HandlePointerEvent(event)) {
            pointerInput_.Feed(event);
        }
    }
}

void GameWorld::OnKey(char key) {
    TabManager& tabs = *interface_.controls.tabManager;
    if (key == 'r' || key == 'R') {
        tabs.TriggerShortcut(TabButtonType::Roll);
    } else if (key == 'p' || key == 'P') {
        tabs.TriggerShortcut(TabButtonType::Pass);
    } else if (key >= '1' && key <= '6') {
        const std::vector<Entity*> phantoms = PlayerPhantoms();
        const auto index = static_cast<size_t>(key - '1');
        Entity* phantom = index < phantoms.size() ? phantoms[index] : nullptr;
        // Only a die a tap could reach: its phantom inside the play area, with the camera still and
        // no page open.
        if (phantom == nullptr ||
            phantom->layer != Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT) ||
            rig_->IsMoving() || (PageManager::main != nullptr && PageManager::main->IsPageOpenOrMoving())) {
            return;
        }
        if (const auto* follower = phantom->GetComponent<IPhantomFollower>()) {
            clickHandler_->m_DieClicked.Invoke(follower->GetFollowObject());
        }
    }
}

void GameWorld::Resize(Vec2 screenPixels) {
    interface_.root.canvas->SetWindowSize(screenPixels);
    camera_->screenSize = screenPixels;
}

std::optional<Vec2> GameWorld::ScreenPointOf(const Entity& element) const {
    const std::optional<ui2d::Rect> rect = interface_.root.canvas->WindowRectOf(element);
    if (!rect) {
        return std::nullopt;
    }
    return Vec2(rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f);
}

Vec2 GameWorld::ScreenPointOf(const Vec3& world) const {
    const Vec3 screen = camera_->WorldToScreenPoint(world);
    return Vec2(screen.x, screen.y);
}

}  // namespace sixdice::game
