/*
 * Assembles the playable game in one scene and carries window input, keys and drawing into it.
 * Build makes the interface first, then the match content, networking, player pages, set, camera
 * and menu dice, and last the listeners that join them, because later steps use pointers the
 * earlier ones stored. In a frame, queued pointer events go to the canvas and what it leaves goes
 * to the world; in the render phase the labels are updated and the canvas fills the draw list laid
 * over the scene. The destructor follows a fixed order, since hooks, signals and services reach
 * across these parts.
 */
#include "app/game/GameWorld.h"

#include "match/GameRecorder.h"
#include "ui/coach/CoachHud.h"
#include "ui/coach/ReviewArchive.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game/ForegroundResume.h"
#include "app/game/GameFlow.h"
#include "app/game/GameHooks.h"
#include "app/game/HudLayout.h"
#include "app/game/LocalMatchMakerLink.h"
#include "app/game/ParkedPanels.h"
#include "app/game/SelectionHud.h"
#include "app/game/SessionTransport.h"
#include "app/game/TableDressing.h"
#include "app/game/TurnSigns.h"
#include "app/netplay/OwnThrowReader.h"
#include "app/scene/GameScene.h"
#include "app/scene/InternetPlay.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "net/LocalMatchMaker.h"
#include "net/MatchMakerStatus.h"
#include "net/MyMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "net/ServerStatus.h"
#include "net/ServerStatusUI.h"
#include "net/WebSocketsTesting.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/netfw/NetworkManagerHud.h"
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
#include "platform/ui2d/ModelView.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/GameRewardsManager.h"
#include "progression/StatsController.h"
#include "table/CameraRigController.h"
#include "table/ClickHandler.h"
#include "table/Constants.h"
#include "table/DieModel.h"
#include "table/EffectsController.h"
#include "table/GameAudioController.h"
#include "table/IPhantomFollower.h"
#include "table/MakePhantom.h"
#include "ui/controls/SettingsPauseButton.h"
#include "ui/controls/TabManager.h"
#include "ui/dev/DevInGameActions.h"
#include "ui/events/AppForegroundDetector.h"
#include "ui/info/AboutPage.h"
#include "ui/info/NewsBlock.h"
#include "ui/info/NewsManager.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/menu/MainMenuDie.h"
#include "ui/menus/CustomGamePageHandler.h"
#include "ui/menus/InternetGameUIManager.h"
#include "ui/menus/LanGameUIManager.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/menus/MatchMakerDeveloperPanel.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/overlays/GameDisconnectedUI.h"
#include "ui/overlays/GameOverlayManager.h"
#include "ui/overlays/GameRewardsUI.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/pages/PageManager.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/widgets/DeveloperOnly.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice::game {

namespace {

// The forum's address is a setting of the build (data/ui/links.json).
std::string LoadForumUrl() {
    // A missing file, a root that is not an object and a value that is not a string all end the
    // same way: an error in the log and an empty address, so the about page is still built.
    const std::optional<nlohmann::json> links = AssetFolder::LoadJson("ui/links.json");
    if (!links || !links->is_object() || !links->contains("forumUrl") || !(*links)["forumUrl"].is_string()) {
        Log::Error("ui/links.json has no forumUrl; the about page's forum link does nothing");
        return {};
    }
    return (*links)["forumUrl"].get<std::string>();
}

// The menu set stands 44 units to the side of the table, whose centre is at x = 0. The tray and
// the camera's menu position both use this value, so they have to move together.
constexpr float MENU_X = -44.0f;
constexpr float CAMERA_PITCH_DEGREES = 62.0f;
constexpr float CAMERA_DISTANCE = 90.0f;
// Where the camera looks on the table's centre line; the menu set sits at the same depth.
constexpr float VIEW_TARGET_Z = -1.5f;
// The menu tray sits further back than the view's centre, so it shows above the menu's buttons.
constexpr float MENU_TRAY_Z = VIEW_TARGET_Z + 5.5f;

// The won die turns slowly on the overlay's plate, tilted to show three faces.
constexpr float WON_DIE_TILT_DEGREES = -28.0f;
// At 40 degrees a second a full turn takes 9 seconds.
constexpr float WON_DIE_TURN_DEGREES_PER_SECOND = 40.0f;

// The drawn faces take their normals from DieModel's own table, index for index, so the pictures
// on a die cannot drift from the faces the model knows.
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
    // A wall is sorted by its centre: further out in x than in z makes it a side wall, otherwise
    // an end wall. Its inner face is the centre less half its thickness, so a side wall centred at
    // x = -11.5 and 1 thick gives innerX = 11 and a felt 22 wide. The starting values stand when
    // an axis has no wall, and the last wall wins when it has several.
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
    // The felt lies on the floor box's top face: the box's centre height plus half its thickness.
    layout.centre = Vec3(0.0f, data.floor.pose.position.y + data.floor.size.y * 0.5f, 0.0f);
    layout.feltSize = Vec2(innerX * 2.0f, innerZ * 2.0f);
    layout.railWidth = 1.0f;
    const float railZ = std::abs(data.topRail[0].position.z);
    // The top rail is centred on the authored set-aside line and starts at the outer edge of the
    // end rail, so its depth is twice the gap between them. With innerZ 17, a rail 1 wide and
    // railZ 20, that is (20 - 17 - 1) * 2 = 4. The lower limit of 1.5 keeps the rail visible when
    // the line lies close to the wall.
    layout.topRailDepth = std::max(1.5f, (railZ - innerZ - layout.railWidth) * 2.0f);
    layout.dieSize = data.dieSize;
    layout.placeBustPlanks = false;
    return layout;
}

render::Material DefaultDieLook(const DiceCollection& catalogue) {
    // A catalogue without a default die still gives a usable look, that of a plain DieMaterial.
    return DieLooks::MaterialFor(catalogue.defaultDie != nullptr ? catalogue.defaultDie->material
                                                                 : DieMaterial{});
}

}  // namespace

// Construction and Build are separate so that a failure can be answered with null. A world whose
// Build failed goes through the same destructor, which is why that one tests the content and the
// hook before using them.
std::unique_ptr<GameWorld> GameWorld::Create(Clock& clock, render::Renderer& renderer, Vec2 screenPixels,
                                             std::uint64_t seed, const GameNetwork& network,
                                             const GameWorldOptions& options) {
    std::unique_ptr<GameWorld> world(new GameWorld(clock, renderer, seed, network, options));
    if (!world->Build(screenPixels)) {
        return nullptr;
    }
    return world;
}

GameWorld::GameWorld(Clock& clock, render::Renderer& renderer, std::uint64_t seed, const GameNetwork& network,
                     const GameWorldOptions& options)
    : renderer_(renderer),
      network_(network),
      options_(options),
      clips_(GameClips::Lazy(seed, GameClips::DEFAULT_VARIANTS, GameClips::DEFAULT_SAMPLE_RATE,
                             DataFolder::File("sounds"))),
      analyticsSink_(DataFolder::File(FileAnalyticsSink::FILE_NAME)),
      scene_(std::make_unique<Scene>(clock, seed)),
      uiClips_(UiClips::From(clips_)) {
    // Made off the first frame's path, and only when someone can hear them.
    if (AudioOutput::Current().MakesSound()) {
        PrepareSounds();
    }
    input::PointerInput::SetCurrent(&pointerInput_);
}

// Takes the world apart from the outside in: first whatever outside code can reach, then the
// systems and listeners that point into the scene, then the scene, and last the services its
// entities still call while they are freed.
GameWorld::~GameWorld() {
    input::PointerInput::SetCurrent(nullptr);
    // The static pointers are cleared only while they still name this world's hooks, so hooks
    // installed by somebody else stay in place.
    if (TabControls::singleton == tabsHook_.get()) {
        TabControls::singleton = nullptr;
    }
    if (GameCameraRig::main == rigHook_.get()) {
        GameCameraRig::main = nullptr;
    }
    // The render system holds references to the scene and the renderer and the address of
    // drawList_, so it goes before any of them.
    drawing_.reset();
    // The query installed by ConnectTheMatch captures the renderer by reference; an empty one
    // replaces it so that it cannot be called after the renderer has gone.
    EffectsController::SetShaderLevelQuery({});
    // Both systems capture this and read the interface and the content, so they must be out of the
    // scene before those are freed.
    scene_->RemoveSystem(eventsSystem_);
    scene_->RemoveSystem(uiSystem_);
    // Many of these listeners sit on signals of components in the scene, so they are taken off
    // while the components still exist.
    inputListeners_.clear();
    if (rigHook_ != nullptr) {
        rigHook_->Detach();
    }
    if (content_ != nullptr) {
        // The default store is a plain pointer to the store content_ owns. It is withdrawn before
        // that store is freed, and only if nobody has set another in the meantime.
        if (&PrefsStore::Default() == content_->prefs.get()) {
            PrefsStore::SetDefault(nullptr);
        }
        // This one part of the content is released ahead of the scene; the rest of the content has
        // to wait until after it.
        content_->world.reset();
    }
    // The scene's last calls still reach the match's services, so they go after it.
    scene_.reset();
    content_.reset();
    rigHook_.reset();
}

// Usable once Build has succeeded, which Create guarantees to its callers; content_ is not tested
// here or in PlayerDataGateway.
PrefsStore& GameWorld::Prefs() const {
    return *content_->prefs;
}

PlayerDataInterface& GameWorld::PlayerDataGateway() const {
    return *content_->playerData;
}

// The order of the calls is the contract between them. A step may read any member that an earlier
// step set and must not touch those of a later one; missing authored data is the one failure that
// stops the build.
bool GameWorld::Build(Vec2 screenPixels) {
    // Comes first because it makes adService_, which the scene options take below, and lanLink_
    // and the multiplayer page, which the networking steps fill in.
    BuildInterface(screenPixels);
    SceneOptions options;
    options.dataFolder = DataFolder::Path();
    options.adService = adService_.get();
    options.analyticsSink = &analyticsSink_;
    options.clips = &clips_;
    // With networking off the scene gets no transport factory here and no time service address
    // further down, so a world that plays alone is not given the means to reach either.
    if (network_.enabled) {
        options.transportFactory = SessionTransport::Factory(network_.enet);
    }
    // The environment file is read before the command line's addresses are set, so that those are
    // laid over it. An address that is refused is logged and the start goes on.
    environment_.Load();
    if (!network_.server.empty() && !environment_.SetServer(network_.server)) {
        Log::Error("The match-maker address \"" + network_.server + "\" is not an http or https address");
    }
    if (!network_.relay.empty() && !environment_.SetRelay(network_.relay)) {
        Log::Error("The relay address \"" + network_.relay + "\" is not an http or https address");
    }
    if (network_.enabled) {
        options.timeServiceAddress = environment_.TimeServiceAddress();
    }
    content_ = BuildGameScene(*scene_, options);
    if (content_ == nullptr) {
        Log::Error("The game cannot start without its authored data");
        return false;
    }
    // LAN and internet play add their components to the network manager's entity, which exists
    // only after BuildGameScene. ConnectTheMatch needs the internet panel made here.
    BuildLanPlay();
    BuildInternetPlay();
    // One store for the whole game: the match's is the one written back.
    PrefsStore::SetDefault(content_->prefs.get());
    // The layout feeds the set, the table dressing and the HUD, so it is worked out from the
    // authored table before any of them is built.
    layout_ = LayoutFor(content_->tableData);
    // Made ahead of the player pages, since the collection page takes a reference to it.
    dieLooks_ = std::make_unique<DieLooks>(renderer_, FacesAsRead(), content_->tableData.dieSize);
    BuildPlayerPages();
    BuildSet();
    BuildCamera(screenPixels);
    BuildMenuDice();
    // Has to run before ConnectThePages, which copies flow_ into its listeners; the other way
    // round they would all hold null.
    ConnectTheMatch();
    ConnectThePages();
    ConnectTheSaves();
    eventsSystem_ = scene_->AddSystem(FramePhase::PlatformEvents, [this] { HandlePlatformEvents(); });
    // The interface is laid out after the frame's updates, then drawn over the world.
    uiSystem_ = scene_->AddSystem(FramePhase::Render, [this] {
        // The status text and the won die's angle are set before the draw list is rebuilt, so the
        // change is seen in this frame and not in the next.
        ShowNetworkStatus();
        ShowWonDie();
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
    // All six menu dice start in the default look; BuildMenuDice later hands MainMenuDice the
    // player data, the catalogue and the looks.
    looks.fill(DefaultDieLook(*content_->catalogue));
    menuView_ =
        render::BuildMenuSet(*scene_, meshes_, Vec3(MENU_X, layout_.centre.y, MENU_TRAY_Z), looks, layout_);

    Entity& sun = scene_->CreateEntity("Sun");
    sun.SetLocalRotation(EulerDegrees(Vec3(50.0f, 150.0f, 0.0f)));
    auto& light = sun.AddComponent<render::DirectionalLight>();
    light.intensity = 1.05f;
    light.shadowStrength = 0.7f;
    // Ambient light is kept by the renderer and not by the scene, so it stays in force after this
    // world has gone, until something sets another.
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
    // Backs the camera away from the target along its own line of sight. At a pitch of 62 degrees
    // and a distance of 90 it stands about 79.5 units above the target and 42.3 behind it, with
    // the target in the middle of the picture.
    cameraEntity.SetLocalPosition(Vec3(0.0f, 0.0f, VIEW_TARGET_Z) -
                                  (rotation * VEC_FORWARD) * CAMERA_DISTANCE);
    camera_ = &cameraEntity.AddComponent<render::Camera>();
    camera_->clearColor = render::Rgba8(26, 30, 40);
    camera_->screenSize = screenPixels;

    CameraRigSettings rig;
    rig.camera = camera_;
    // The rig's two resting places differ in x alone: this one is at MENU_X and the game board's
    // keeps its default position, so the trip between them is a sideways slide of 44 units.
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
    // The floor box is 1 thick and centred at -0.45, which puts its top at 0.05. The walls are 7
    // high and centred at 3, so they reach from -0.5 to 6.5, and each stands half its thickness
    // outside the tray: 18.4 / 2 + 0.5 = 9.7 leaves the inner face exactly at the edge, 9.2.
    const Box boxes[] = {{Vec3(0.0f, -0.45f, 0.0f), Vec3(tray.x, 1.0f, tray.y)},
                         {Vec3(-tray.x * 0.5f - 0.5f, 3.0f, 0.0f), Vec3(1.0f, 7.0f, tray.y)},
                         {Vec3(tray.x * 0.5f + 0.5f, 3.0f, 0.0f), Vec3(1.0f, 7.0f, tray.y)},
                         {Vec3(0.0f, 3.0f, -tray.y * 0.5f - 0.5f), Vec3(tray.x, 7.0f, 1.0f)},
                         {Vec3(0.0f, 3.0f, tray.y * 0.5f + 0.5f), Vec3(tray.x, 7.0f, 1.0f)}};
    for (const Box& box : boxes) {
        // A child of the menu set's root, so the positions above count from the tray and follow
        // MENU_X.
        Entity& entity = scene_->CreateEntity("Menu Tray Collider", &root);
        entity.SetLocalPosition(box.position);
        entity.AddComponent<BoxCollider>().size = box.size;
    }

    Entity& diceRoot = scene_->CreateEntity("Menu Dice", &root);
    const TableData& data = content_->tableData;
    // The menu dice share the size, surface, mass and drag authored for the table, so a change to
    // that data alters their hops as well.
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
        // Laid at rest on the tray: settling would only redraw the menu for nothing. A tap wakes it.
        body.Sleep();
        die->AddComponent<MainMenuDie>().sounds = clips_.Variants(clip_names::MENU_DIE_HOP);
    }
    menuDice_ = &diceRoot.AddComponent<MainMenuDice>();
    menuDice_->playerDataInterface = content_->playerData.get();
    menuDice_->allCollectibleDice = content_->catalogue.get();
    menuDice_->dieLooks = dieLooks_.get();
}

// Builds the widgets that need no match data. Where a page depends on something made later, a link
// or a pointer is left here for the later build steps to fill.
void GameWorld::BuildInterface(Vec2 screenPixels) {
    interface_ = BuildGameInterface(*scene_, channels_, uiClips_);
    interface_.root.canvas->SetWindowSize(screenPixels);

    // The order in which pages join this layer matters: a later child is drawn over an earlier
    // one, and Back searches from the last child to find the page on top.
    mainMenu_ = BuildMainMenu(*interface_.root.pagesLayer);
    // The match-maker behind it comes with the networking entity, after the interface.
    lanLink_ = &scene_->CreateEntity("LAN Match Maker").AddComponent<LocalMatchMakerLink>();
    // The page takes the link at once, although the link has no match-maker yet; BuildLanPlay
    // supplies it before the first frame.
    multiplayer_ = BuildMultiplayerPage(*interface_.root.pagesLayer, lanLink_);
    lanLink_->waitingTitle = multiplayer_.lookingForGame.controller->title;
    lanLink_->retryButton = multiplayer_.lookingForGame.retry.entity;
    lanLink_->waitingText = multiplayer_.lookingForGame.waiting;
    lanLink_->hostAddress = multiplayer_.lookingForGame.address;
    LocalMatchMakerLink* link = lanLink_;
    multiplayer_.lookingForGame.retry.button->m_OnClick.AddListener([link] { link->RetryJoin(); });
    // Built after the multiplayer page because it needs that page's waiting screen. The LAN tab in
    // turn needs this page's handler, so that pointer is set once both exist.
    pages_.customGame =
        BuildCustomGamePage(*interface_.root.pagesLayer, lanLink_, multiplayer_.lookingForGame.controller);
    multiplayer_.lan->customGamePage = pages_.customGame.handler;
    pages_.settings = BuildSettingsPage(*interface_.root.pagesLayer, interface_.controls.tabManager);
    interface_.controls.settingsPauseButton->settingsMenu = pages_.settings.page;
    pages_.howToPlay = BuildHowToPlayPage(*interface_.root.pagesLayer);
    pages_.about =
        BuildAboutPage(*interface_.root.pagesLayer, LoadForumUrl(), renderer_.GraphicsShaderLevel());
    pages_.news = BuildNewsPage(*interface_.root.pagesLayer, LoadNewsRelease());
    // GameMain turns this off when the command line names a page or a game, so that the news does
    // not open over it.
    pages_.news.manager->openWhenNew = options_.newsAtStart;

    // The session's developer overlay, along the bottom edge, under the advertisement only.
    Entity& status = widgets::AddPinned(*interface_.root.root, "Network Status", Vec2(0.5f, 1.0f),
                                        Vec2(theme::REFERENCE_WIDTH, 36.0f), Vec2(0.0f, -8.0f));
    networkStatus_ = &widgets::AddLabel(status, "", theme::BODY_FONT * 0.8f, theme::TEXT_MUTED);
    // Hidden until ShowNetworkStatus has something to say.
    status.SetActive(false);

    // Stretched over the whole root and added after the layers and the status line, so an
    // advertisement covers them. The service wraps the page at once because Build passes it on to
    // the match.
    Entity& ads = widgets::AddStretched(*interface_.root.root, "Advertisements");
    adPage_ = &HouseAdService::BuildPage(ads);
    adService_ = std::make_unique<HouseAdService>(*adPage_);
}

void GameWorld::PrepareSounds() {
    // The constructor and GameMain may both ask for this; the flag makes the second call do
    // nothing.
    if (!soundsPrepared_) {
        soundsPrepared_ = true;
        clips_.PrepareInBackground();
    }
}

Entity& GameWorld::ShowNotice(const std::vector<std::string>& lines) {
    constexpr float LINE_HEIGHT = 34.0f;
    // One line's height for each text plus a margin above and below: three lines give 102 and two
    // margins. The same step places the lines, so the third begins 68 below the upper margin.
    const float height = theme::MARGIN * 2.0f + LINE_HEIGHT * static_cast<float>(lines.size());
    Entity& notice = widgets::AddPinned(*interface_.root.root, "Notice", Vec2(0.5f, 0.0f),
                                        Vec2(theme::REFERENCE_WIDTH - 2.0f * theme::MARGIN, height),
                                        Vec2(0.0f, theme::MARGIN));
    widgets::AddPanelLook(notice, theme::PANEL);
    // The panel must not take taps, or it would block whatever lies under it for as long as it is
    // shown.
    notice.GetComponent<ui2d::Image>()->raycastTarget = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        Entity& line = widgets::AddPinned(notice, "Notice Line", Vec2(0.5f, 0.0f),
                                          Vec2(theme::REFERENCE_WIDTH - 4.0f * theme::MARGIN, LINE_HEIGHT),
                                          Vec2(0.0f, theme::MARGIN + LINE_HEIGHT * static_cast<float>(i)));
        widgets::AddLabel(line, lines[i], theme::BODY_FONT * 0.85f, theme::GOLD);
    }
    return notice;
}

void GameWorld::BuildPlayerPages() {
    GameScene& c = *content_;
    Entity& pages = *interface_.root.pagesLayer;
    // The pages keep working with these objects of the content, which is a reason for the
    // destructor to free the scene before content_.
    pages_.collection = BuildCollectionPage(pages, *c.playerData, *c.rewards, *c.catalogue, *dieLooks_);
    pages_.statistics = BuildStatisticsPage(pages, *c.prefs, *c.playerData, *c.catalogue);
    // Last on the layer, so it covers whichever page asks.
    pages_.confirm = BuildConfirmDialog(pages, "ConfirmDialog");
}

int GameWorld::FailedSaves() const {
    // Adds the failures of both stores, player data and preferences. GameMain makes the run's exit
    // status an error when the sum is above zero.
    return content_->playerData->FailedSaves() + content_->prefs->FailedSaves();
}

std::string GameWorld::SaveFailureText() const {
    // Empty until the first failed save has put up its notice.
    return saveNotice_ != nullptr ? saveNotice_->text : std::string();
}

void GameWorld::ConnectTheSaves() {
    const auto show = [this](const SaveFailure& failure) { ShowSaveFailure(failure); };
    // Both stores lead to the same handler, so failures of either one share a single notice.
    saveListeners_.emplace_back(content_->playerData->m_SaveDidFail, show);
    saveListeners_.emplace_back(content_->prefs->m_SaveDidFail, show);
}

void GameWorld::ShowSaveFailure(const SaveFailure& failure) {
    // One notice, saying the latest reason: a full disk fails every save after the first.
    if (saveNotice_ == nullptr) {
        // The notice is made with one line, so the first label found beneath it is the one whose
        // text later failures replace.
        saveNotice_ = ShowNotice({failure.Text()}).GetComponentInChildren<ui2d::TextLabel>(true);
    } else {
        saveNotice_->text = failure.Text();
    }
}

void GameWorld::ConnectThePages() {
    // Copied into locals so that the listeners hold the objects themselves and not this world.
    // ConnectTheMatch must already have set flow_.
    GameFlow* flow = flow_;
    CanvasShowable* menu = mainMenu_.showable;
    // A page opened from the main menu takes the menu's place and gives it back when it goes, unless
    // a game started meanwhile.
    const auto openFromMenu = [flow, menu](widgets::ButtonParts& button, CanvasPage* page) {
        // Hooked to the start of the page's hiding, so the menu comes in while the page goes out
        // and not after it.
        page->m_WillHide.AddListener([flow, menu] {
            if (!flow->InGame()) {
                menu->Show();
            }
        });
        button.button->m_OnClick.AddListener([flow, menu, page] {
            // InGame is true from the moment a game is asked for, so a tap that reaches a button
            // while the menu is sliding away opens nothing.
            if (!flow->InGame()) {
                menu->Hide();
                page->Show();
            }
        });
    };
    openFromMenu(mainMenu_.collection, pages_.collection.page);
    openFromMenu(mainMenu_.statistics, pages_.statistics.page);
    openFromMenu(mainMenu_.settings, pages_.settings.page);
    openFromMenu(mainMenu_.howToPlay, pages_.howToPlay.page);
    openFromMenu(mainMenu_.about, pages_.about.page);
    // The news again, from About: it takes About's place and gives it back.
    CanvasPage* about = pages_.about.page;
    CanvasPage* news = pages_.news.page;
    pages_.about.news.button->m_OnClick.AddListener([about, news] {
        about->Hide();
        news->Show();
    });
    CustomGamePageHandler* custom = pages_.customGame.handler;
    // This page is opened for a kind of game and receives its way back as a callback, so it does
    // not go through openFromMenu.
    mainMenu_.customGame.button->m_OnClick.AddListener([flow, menu, custom] {
        if (!flow->InGame()) {
            menu->Hide();
            custom->ShowPageForGameType(GameTypeToStart::Single, [menu] { menu->Show(); });
        }
    });

    PauseMenuController* pause = interface_.pauseMenu.controller;
    // Developers end a game at once from the pause page; other builds never show these.
    Entity& devRow = widgets::AddPinned(*interface_.pauseMenu.entity, "[Dev] Game End", Vec2(0.5f, 1.0f),
                                        Vec2(380.0f, 52.0f), Vec2(0.0f, -14.0f));
    auto& devActions = devRow.AddComponent<DevInGameActions>();
    devRow.AddComponent<DeveloperOnly>();
    widgets::ButtonStyle devStyle{theme::PANEL_INSET, theme::TEXT_MUTED, 20.0f};
    devTools_.win =
        widgets::AddButton(devRow, "[Dev] Win", "Dev: Win", devStyle, Vec2(0.0f, 0.5f), Vec2(184.0f, 52.0f));
    devTools_.lose = widgets::AddButton(devRow, "[Dev] Lose", "Dev: Lose", devStyle, Vec2(1.0f, 0.5f),
                                        Vec2(184.0f, 52.0f));
    DevInGameActions* dev = &devActions;
    // The action is handed to the pause menu instead of being run in the click, as How to Play
    // does below, so the pause page decides when it runs.
    devTools_.win.button->m_OnClick.AddListener(
        [pause, dev] { pause->PauseAction([dev] { dev->TriggerWin(); }); });
    devTools_.lose.button->m_OnClick.AddListener(
        [pause, dev] { pause->PauseAction([dev] { dev->TriggerLoss(); }); });
    devTools_.row = &devRow;

    CanvasPage* settings = pages_.settings.page;
    CanvasPage* howToPlay = pages_.howToPlay.page;
    inputListeners_.emplace_back(pause->m_SettingsClicked, [settings] { settings->Show(); });
    interface_.pauseMenu.howToPlay.button->m_OnClick.AddListener(
        [pause, howToPlay] { pause->PauseAction([howToPlay] { howToPlay->Show(); }); });
    HumanInputSignals& input = content_->input;
    ConfirmDialog* confirm = pages_.confirm.dialog;
    StatsController* stats = pages_.statistics.controller;
    PrefsStore* prefs = content_->prefs.get();
    // Nothing is reset until the question is answered. The zeroed counters are flushed at once and
    // do not wait for the flush at the end of the run.
    pages_.statistics.reset.button->m_OnClick.AddListener([confirm, stats, prefs] {
        confirm->Ask("Set every game counter to zero?", "Reset", [stats, prefs] {
            stats->ResetStats();
            prefs->Flush();
        });
    });
    // Restart throws the game away as a concession does, so it asks too.
    GameFlow* restartFlow = flow_;
    inputListeners_.emplace_back(pause->m_RestartClicked, [confirm, restartFlow] {
        const GameHandler* handler = GameHandler::singleton;
        // Outside the grace period a restart costs a loss, and the question says so. The wording
        // is settled when the button is pressed; with no game present the milder text is used.
        const bool costsALoss = handler != nullptr && !handler->WithinGracePeriod();
        confirm->Ask(costsALoss ? "Start again? This game counts as a loss." : "Start this game again?",
                     "Restart", [restartFlow] { restartFlow->ReplayGame(); });
    });
    inputListeners_.emplace_back(pause->m_ConcedeClicked, [confirm, &input] {
        // A confirmed concession reaches the match through the same input signals as the dice,
        // Roll and Pass, so the match needs no path of its own for it.
        confirm->Ask("Give up this game? It counts as a loss.", "Concede",
                     [&input] { input.m_ConcedeClicked.Invoke(); });
    });
}

// Adds discovery and the local match-maker to the network manager's entity, then completes the
// link that the pages have held since BuildInterface.
void GameWorld::BuildLanPlay() {
    NetworkGameManager& manager = *content_->networkManager;
    Entity& networking = manager.GetEntity();
    auto& discovery = networking.AddComponent<MyNetworkDiscovery>();
    // Without a factory discovery has no way to open a socket, which is what keeps a world with
    // networking off silent.
    if (network_.enabled) {
        discovery.socketFactory = UdpBroadcastSocket::Factory();
    }
    // The authored settings are loaded first and the caller's values laid over them; loading
    // afterwards would undo the overrides.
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

void GameWorld::BuildInternetPlay() {
    // The command line's choice of transport wins, and the environment's applies when none was
    // given.
    content_->networkManager->relayTransport = network_.relayTransport.value_or(environment_.relayTransport);
    Entity& networking = content_->networkManager->GetEntity();
    const InternetPlay online = AddInternetPlay(networking, environment_);
    auto& status = networking.AddComponent<ServerStatus>();
    internet_ = BuildInternetPanel(multiplayer_, *interface_.root.pagesLayer, *online.matchMaker,
                                   online.environmentStore, content_->tokens);
    // The menu's count of players searching, between the menu dice and the buttons.
    Entity& count = widgets::AddPinned(*mainMenu_.entity, "Active Players", Vec2(0.5f, 0.0f),
                                       Vec2(500.0f, 40.0f), Vec2(0.0f, 512.0f));
    auto& indicator = mainMenu_.entity->AddComponent<MatchMakerStatus>();
    // Kept in a member because the camera rig does not exist yet; ConnectTheMatch gives the
    // indicator the rig's signals later.
    matchMakerStatus_ = &indicator;
    indicator.myMatchMaker = online.matchMaker;
    indicator.serverStatus = &status;
    indicator.activePlayersText = &widgets::AddLabel(count, "", theme::BODY_FONT, theme::GOLD);
    // And the service's whole count at the top of the internet tab.
    Entity& onlineRow = widgets::AddPinned(*internet_.panel, "Players Online", Vec2(0.5f, 0.0f),
                                           Vec2(400.0f, 40.0f), Vec2(0.0f, 16.0f));
    auto& onlineText = widgets::AddLabel(onlineRow, "", theme::BODY_FONT, theme::TEXT_MUTED);
    auto& onlineCount = onlineRow.AddComponent<ServerStatusUI>();
    onlineCount.serverStatus = &status;
    onlineCount.activePlayersText = &onlineText;
    // Happy hour's better drops, said where internet games start.
    Entity& happyRow = widgets::AddPinned(*internet_.panel, "Happy Hour", Vec2(0.5f, 0.0f),
                                          Vec2(480.0f, 36.0f), Vec2(0.0f, 56.0f));
    happyHourNote_ = &widgets::AddLabel(happyRow, HAPPY_HOUR_TEXT, theme::BODY_FONT * 0.85f, theme::GOLD);
    // Starts hidden and follows the game creator's two happy hour signals from then on.
    happyRow.SetActive(false);
    inputListeners_.emplace_back(content_->gameCreator->m_HappyHourEnabled,
                                 [&happyRow] { happyRow.SetActive(true); });
    inputListeners_.emplace_back(content_->gameCreator->m_HappyHourDisabled,
                                 [&happyRow] { happyRow.SetActive(false); });
    // The developer panel ('m' shows and hides it) with the WebSocket test beside the match-maker.
    auto& webSockets = networking.AddComponent<WebSocketsTesting>();
    webSockets.clientFactory = &CreateNetworkWebSocketClient;
    BuildMatchMakerDeveloperPanel(*interface_.root.pagesLayer, *online.matchMaker, &webSockets);
    // An internet game that ends, however it ends, ends the search with it.
    MyMatchMaker* matchMaker = online.matchMaker;
    inputListeners_.emplace_back(content_->gameCreator->m_GameDidEnd, [matchMaker] {
        // The signal is the creator's and not special to internet games, so the test leaves the
        // match-maker alone when no search was ever set up.
        if (matchMaker->SetupStarted()) {
            matchMaker->DisableMatchMaker();
        }
    });
}

// Joins the match to the interface, the table view and the camera. The HUD layout, turn signs and
// selection HUD are made before the coach and the game flow, because those two take pointers to
// them.
void GameWorld::ConnectTheMatch() {
    GameScene& c = *content_;
    TabManager& tabs = *interface_.controls.tabManager;
    tabsHook_ = std::make_unique<TabManagerControls>(tabs);
    rigHook_ = std::make_unique<CameraRigHook>(*rig_);
    // The match finds the tabs and the camera through these static pointers, while the hooks
    // themselves belong to this world; the destructor withdraws the pointers before it frees the
    // hooks.
    TabControls::singleton = tabsHook_.get();
    GameCameraRig::main = rigHook_.get();
    internet_.controller->myMatchMaker->cameraRigController = rigHook_.get();
    matchMakerStatus_->cameraWillMove = &rig_->m_WillMove;
    matchMakerStatus_->cameraDidMoveToMainMenu = &rig_->m_DidMoveToMainMenu;
    HumanInputSignals& input = c.input;
    // Human input comes together here: a click on a die and the Roll and Pass buttons all leave as
    // signals of the content's input. TapDieIfReachable raises the same click signal, so the
    // keyboard takes this road too.
    inputListeners_.emplace_back(clickHandler_->m_DieClicked,
                                 [&input](Entity* die) { input.m_DieClicked.Invoke(die); });
    inputListeners_.emplace_back(tabs.m_RollTapped, [&input] { input.m_RollTapped.Invoke(); });
    inputListeners_.emplace_back(tabs.m_PassTapped, [&input] { input.m_PassTapped.Invoke(); });
    // Concede goes through the confirmation of ConnectThePages.
    // The won die itself, its mesh and material, drawn in 3D on the overlay's plate.
    Entity& wonDie = widgets::AddStretched(*interface_.overlays.dieDisplay, "Won Die");
    wonDie_ = &wonDie.AddComponent<ui2d::ModelView>();
    wonDie_->modelId = "overlay.wonDie";
    interface_.overlays.rewards->applyDieLooks = [this](Entity&, const DieWonInfo& won) {
        // any_cast matches the exact type, so the sender must store a const CollectibleDie
        // pointer, as the m_DieWon listener below does. Anything else yields null and leaves the
        // plate as it was.
        const auto* die = std::any_cast<const CollectibleDie*>(&won.die);
        if (die != nullptr && *die != nullptr) {
            dieLooks_->Apply(*wonDie_, **die);
            // Each newly shown die starts from the same angle and not from wherever the last one
            // had turned to.
            wonDieTurn_ = 0.0f;
        }
    };
    GameOverlayManager* overlays = interface_.overlays.manager;
    inputListeners_.emplace_back(c.rewards->m_DieWon, [overlays](const CollectibleDie& die) {
        // Only the die's address travels in the any, so the die has to outlive the overlay that
        // shows it.
        overlays->ShowDieWonUI(DieWonInfo{die.name, std::any(&die)});
    });

    Entity& foreground = scene_->CreateEntity("App Foreground Detector");
    auto& detector = foreground.AddComponent<AppForegroundDetector>(&channels_.willEnterForeground);
    auto& resume = foreground.AddComponent<ForegroundResume>();
    resume.detector = &detector;
    resume.willEnterForeground = &channels_.willEnterForeground;
    resume.creator = c.gameCreator;
    resume.matchMaker = internet_.controller->myMatchMaker;

    // A weak device shows selections with the tint: the controller asks the renderer what it can draw.
    EffectsController::SetShaderLevelQuery(
        [&renderer = renderer_] { return renderer.GraphicsShaderLevel(); });
    scene_->CreateEntity("Effects Controller").AddComponent<EffectsController>();

    auto& dressing = scene_->CreateEntity("Table Dressing").AddComponent<TableDressing>();
    dressing.boards = c.boardGroup;
    dressing.phantomDiceContainer = c.table.phantomDiceContainer;
    dressing.realDiceContainer = c.table.realDiceContainer;
    dressing.view = &tableView_;
    dressing.dieLooks = dieLooks_.get();
    dressing.dieProxy = meshes_.dieProxy;
    // Half the felt plus one rail gives the table's outer edge: a felt 22 wide with a rail of 1
    // gives 12.
    dressing.tableHalfWidth = layout_.feltSize.x * 0.5f + layout_.railWidth;
    dressing.plankMesh = renderer_.CreateMesh(render::BuildRoundedBox(c.tableData.bustPlankSize, 0.2f, 3));

    Entity& sign = widgets::AddPinned(*interface_.root.hudLayer, "Turn Sign", Vec2(0.5f, 0.5f),
                                      Vec2(420.0f, 110.0f), Vec2(0.0f, -40.0f));
    widgets::AddPanelLook(sign, theme::PANEL);
    // The sign lies in the middle of the table, so it must let taps through to the dice beneath
    // it.
    sign.GetComponent<ui2d::Image>()->raycastTarget = false;
    Entity& signText = widgets::AddStretched(sign, "Text");
    ui2d::TextLabel& signLabel =
        widgets::AddLabel(signText, TurnSigns::BUST_TEXT, theme::TITLE_FONT, theme::DEFEAT_RED);
    sign.SetActive(false);
    std::array<ui2d::TextLabel*, 2> boardNames{};
    // The tags are made hidden and without a place. TurnSigns receives their text labels, while
    // HudLayout receives the panels, found further down as each label's parent.
    for (size_t side = 0; side < boardNames.size(); ++side) {
        Entity& tag = widgets::AddPinned(*interface_.root.hudLayer, "Board Name", Vec2(0.0f),
                                         Vec2(190.0f, 34.0f), Vec2(0.0f));
        auto& tagLook = widgets::AddPanelLook(tag, theme::PANEL_INSET);
        tagLook.raycastTarget = false;
        tagLook.cornerRadius = 17.0f;
        Entity& tagText = widgets::AddStretched(tag, "Text");
        boardNames[side] = &widgets::AddLabel(tagText, "", 22.0f, theme::GOLD);
        tag.SetActive(false);
    }
    scene_->CreateEntity("Parked Panels").AddComponent<ParkedPanels>().root = interface_.root.root;
    hudLayout_ = &scene_->CreateEntity("HUD Layout").AddComponent<HudLayout>();
    hudLayout_->canvas = interface_.root.canvas;
    hudLayout_->camera = camera_;
    hudLayout_->view = &tableView_;
    hudLayout_->table = layout_;
    hudLayout_->controls = &interface_.controls;
    // Walks over the addresses of the two pointers so that one body can create each bar and store
    // it in its field.
    for (Entity** bar : {&hudLayout_->leftBar, &hudLayout_->rightBar}) {
        *bar = &widgets::AddStretched(*interface_.root.letterboxLayer, "Letterbox Bar");
        auto& image = (*bar)->AddComponent<ui2d::Image>();
        // The bars take the camera's background colour at full opacity, so they look like empty
        // background and still cover what is behind them. The camera therefore has to be built
        // before this point.
        const Vec4 clear = camera_->clearColor;
        image.color = ui2d::Color{clear.r, clear.g, clear.b, 1.0f};
        image.raycastTarget = false;
    }
    turnSigns_ = &scene_->CreateEntity("Turn Signs").AddComponent<TurnSigns>();
    turnSigns_->boards = c.boardGroup;
    turnSigns_->view = &tableView_;
    turnSigns_->sign = &sign;
    turnSigns_->signText = &signLabel;
    turnSigns_->boardNames = boardNames;
    turnSigns_->hud = hudLayout_;
    for (size_t side = 0; side < boardNames.size(); ++side) {
        hudLayout_->nameTags[side] = boardNames[side]->GetEntity().Parent();
    }
    selectionHud_ = &BuildSelectionHud(*interface_.root.hudLayer, tabs);
    // Dice tapped through the HUD pass the same tests as dice chosen with the number keys.
    selectionHud_->tapDie = [this](Entity* die) { TapDieIfReachable(die); };
    ownThrow_ = &scene_->CreateEntity("Own Throw").AddComponent<OwnThrowReader>();
    ownThrow_->playArea = c.table.inBoundsArea;
    selectionHud_->ownFreeDice = [this] { return ownThrow_->FreeDice(); };
    hudLayout_->selection = selectionHud_;
    // Needs hudLayout_ and selectionHud_, both set just above, because the coach's callbacks and
    // its hint position use them.
    BuildCoach();
    dressing.hud = hudLayout_;
    selectionHud_->layout = hudLayout_;

    flow_ = &scene_->CreateEntity("Game Flow").AddComponent<GameFlow>();
    flow_->turnSigns = turnSigns_;
    // Follows Banner, Face and Headline down one side of the sign and Line down the other. A
    // missing step gives null instead of failing, and GameFlow then leaves that sign's text alone.
    const auto signLabels = [](Entity* sign, ui2d::TextLabel*& headline, ui2d::TextLabel*& line) {
        Entity* banner = sign != nullptr ? sign->FindChild("Banner") : nullptr;
        Entity* face = banner != nullptr ? banner->FindChild("Face") : nullptr;
        face = face != nullptr ? face->FindChild("Headline") : nullptr;
        Entity* lineEntity = sign != nullptr ? sign->FindChild("Line") : nullptr;
        headline = face != nullptr ? face->GetComponent<ui2d::TextLabel>() : nullptr;
        line = lineEntity != nullptr ? lineEntity->GetComponent<ui2d::TextLabel>() : nullptr;
    };
    signLabels(interface_.overlays.victorySign, flow_->victoryHeadline, flow_->victoryLine);
    signLabels(interface_.overlays.defeatSign, flow_->defeatHeadline, flow_->defeatLine);
    flow_->finalScore = interface_.overlays.finalScore;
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
    // The way back from this page is its tab manager's close signal, connected below, and not the
    // hiding of the page, since a starting game hides it as well.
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

void GameWorld::ShowWonDie() {
    // The die turns only while its plate is visible, so a hidden overlay leaves the angle where it
    // was.
    if (!wonDie_->GetEntity().ActiveInHierarchy()) {
        return;
    }
    // Real time is used, so the speed does not depend on the frame rate: a frame of 1/60 second
    // adds about 0.67 degrees.
    wonDieTurn_ += WON_DIE_TURN_DEGREES_PER_SECOND * static_cast<float>(scene_->Time().realDeltaTime);
    wonDie_->rotation = EulerDegrees(Vec3(WON_DIE_TILT_DEGREES, wonDieTurn_, 0.0f));
}

void GameWorld::ShowNetworkStatus() {
    const std::string status = content_->networkHud->StatusText();
    networkStatus_->text = status;
    // An empty status hides the whole strip, so nothing is left on screen when there is nothing to
    // report.
    networkStatus_->GetEntity().SetActive(!status.empty());
}

// Opens a page without its menu button, so it hides the menu itself. The listeners from
// ConnectThePages still apply, and a page opened this way can bring the menu back when it closes.
// The menu's own name counts as success and changes nothing, while an unknown name returns false
// and leaves the menu up.
bool GameWorld::ShowPage(const std::string& name) {
    CanvasPage* page = nullptr;
    if (name == "menu") {
        return true;
    } else if (name == "custom") {
        page = pages_.customGame.page;
    } else if (name == "collection") {
        page = pages_.collection.page;
    } else if (name == "settings") {
        page = pages_.settings.page;
    } else if (name == "statistics") {
        page = pages_.statistics.page;
    } else if (name == "howtoplay") {
        page = pages_.howToPlay.page;
    } else if (name == "about") {
        page = pages_.about.page;
    } else if (name == "news") {
        page = pages_.news.page;
    } else if (name == "review") {
        // The records are read when the page is asked for, so it shows what the archive holds at
        // that moment.
        coach_.review.controller->ShowRecords(ReviewArchive().Load());
        page = coach_.review.page;
    }
    if (page == nullptr) {
        return false;
    }
    mainMenu_.showable->Hide();
    page->Show();
    shownPage_ = page;
    return true;
}

bool GameWorld::ShownPageInPlace() const {
    // True once nothing is sliding any more: the menu is still, and a page opened by ShowPage is
    // fully in. GameMain waits for this before a timed run ends, so the picture is not taken
    // halfway. A page that has been closed since gives false.
    return !mainMenu_.showable->IsMoving() &&
           (shownPage_ == nullptr || (shownPage_->IsShowing() && !shownPage_->IsMoving()));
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
            // A die without a phantom still gets an entry, a null one, so that positions in the
            // result match positions in the dice set. Callers have to expect nulls.
            phantoms.push_back(phantom != nullptr ? phantom->phantomObject : nullptr);
        }
    }
    return phantoms;
}

void GameWorld::HandlePlatformEvents() {
    // Runs in every frame, with or without events, and before the first Feed of that frame.
    pointerInput_.BeginFrame();
    // Takes the whole queue at once. An event queued while these are handled waits for the next
    // frame and cannot disturb the loop.
    const std::vector<ui2d::PointerEvent> events = std::exchange(pendingPointer_, {});
    for (const ui2d::PointerEvent& event : events) {
        // A press anywhere but on the field with the keyboard lets go of it.
        if (TextField* field = TextField::focused;
            field != nullptr && event.type == ui2d::PointerEvent::Type::Down) {
            const std::optional<ui2d::Rect> rect = interface_.root.canvas->WindowRectOf(field->GetEntity());
            // A field that has no rectangle on the canvas loses the focus too, since no press
            // could be said to lie on it.
            if (!rect || !rect->Contains(event.position.x, event.position.y)) {
                field->Blur();
            }
        }
        // The interface has the first claim. Only an event it does not take goes on to the world,
        // so a tap on a button does not also pick up the die behind it.
        if (!interface_.root.canvas->HandlePointerEvent(event)) {
            pointerInput_.Feed(event);
        }
    }
}

void GameWorld::OnText(const std::string& text) {
    // Without a focused field the text is dropped. Backspace and Return arrive as the
    // one-character strings tested below, and anything else is typed as it is.
    TextField* field = TextField::focused;
    if (field == nullptr) {
        return;
    }
    if (text == "\b") {
        field->Backspace();
    } else if (text == "\r") {
        field->Blur();
    } else {
        field->Type(text);
    }
}

namespace {
// The button of a page that closes it its own way (stopping a search, running the page's close action).
ui2d::Button* CloseButtonOf(const Entity& page) {
    // Searches depth first in child order, testing a child before its own children, and the first
    // match wins. Inactive branches are skipped whole, so a button on a hidden part of the page is
    // not pressed. Null tells Back to hide the page directly.
    for (Entity* child : page.Children()) {
        if (!child->ActiveSelf()) {
            continue;
        }
        auto* button = child->GetComponent<ui2d::Button>();
        if (button != nullptr && button->Interactable() &&
            (child->name == "CloseButton" || child->name == "CancelButton" ||
             child->name == "ResumeButton")) {
            return button;
        }
        if (ui2d::Button* inner = CloseButtonOf(*child)) {
            return inner;
        }
    }
    return nullptr;
}
}  // namespace

// Answers one press with one step, trying the open question first, then the topmost page, then the
// pause menu.
void GameWorld::Back() {
    if (pages_.confirm.dialog->IsAsking()) {
        pages_.confirm.dialog->Cancel();
        return;
    }
    // The page drawn last is the one on top.
    const std::vector<Entity*>& layer = interface_.root.pagesLayer->Children();
    for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        auto* page = (*it)->ActiveSelf() ? (*it)->GetComponent<CanvasPage>() : nullptr;
        // The main menu is passed over, so Back never closes it and there is always something to
        // return to.
        if (page == nullptr || !page->IsShowing() || *it == mainMenu_.entity) {
            continue;
        }
        // A page still sliding uses up the press; otherwise a quick second press would reach the
        // page below it or open the pause menu.
        if (page->IsMoving()) {
            return;
        }
        if (ui2d::Button* close = CloseButtonOf(**it)) {
            // Raises the button's own click, so everything a tap would set off happens here too.
            close->m_OnClick.Invoke();
        } else {
            page->Hide();
        }
        return;
    }
    // Pausing needs a game, a camera at rest and a visible ribbon; together they rule out the
    // slide to the table and the slide back.
    const bool atTheTable = flow_->InGame() && !rig_->IsMoving() && interface_.controls.ribbon->ActiveSelf();
    const bool overlayUp = interface_.overlays.manager->showingOverlay;
    if (atTheTable && !overlayUp) {
        interface_.controls.settingsPauseButton->ShowPause();
    }
}

void GameWorld::SetKeyboardPresent(bool present) {
    selectionHud_->ShowKeyHint(present);
}

void GameWorld::OnKey(char key) {
    // A key press proves that there is a keyboard, even if none was found at the start, so the key
    // hint appears from then on.
    SetKeyboardPresent(true);
    if (key == BACK_KEY) {
        // While a field is being edited, Back only leaves the field; it takes a second press to
        // close the page.
        if (TextField::focused != nullptr) {
            TextField::focused->Blur();
        } else {
            Back();
        }
        return;
    }
    // Keys typed into a field are not shortcuts.
    if (TextField::focused != nullptr) {
        return;
    }
    TabManager& tabs = *interface_.controls.tabManager;
    if (key == 'r' || key == 'R') {
        tabs.TriggerShortcut(TabButtonType::Roll);
    } else if (key == 'p' || key == 'P') {
        tabs.TriggerShortcut(TabButtonType::Pass);
    } else if ((key == 'm' || key == 'M') && DeveloperOnly::IsDevelopmentBuild()) {
        // The match-maker's developer panel, as the pause page's Dev buttons, only for developers.
        MyMatchMaker& matchMaker = *internet_.controller->myMatchMaker;
        matchMaker.showGUI = !matchMaker.showGUI;
    } else if (key == 'a' || key == 'A') {
        selectionHud_->TakeAllScoringDice();
    } else if (key >= '1' && key <= '6') {
        const std::vector<Entity*> dice = KeyedDice();
        // Keys count from one and the list from zero: '3' gives index 2. With fewer dice than the
        // number pressed, the key does nothing.
        const auto index = static_cast<size_t>(key - '1');
        if (index < dice.size()) {
            TapDieIfReachable(dice[index]);
        }
    }
}

// Lists the dice in the order of the number keys. The host uses the dice set's own order, so a
// number keeps its die wherever that lands; a joining device has to order them by their place on
// screen. Empty when no game is in progress.
std::vector<Entity*> GameWorld::KeyedDice() const {
    const GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || !handler->gameInProgress.Get()) {
        return {};
    }
    if (!handler->IsServer()) {
        // A joining device knows its dice only by their landing; the keys count them from the left.
        std::vector<Entity*> dice = ownThrow_->FreeDice();
        std::sort(dice.begin(), dice.end(), [this](const Entity* a, const Entity* b) {
            return ScreenPointOf(a->Position()).x < ScreenPointOf(b->Position()).x;
        });
        return dice;
    }
    const GameStateStruct& state = handler->gameStateStruct;
    // Both people of a split screen share the keys: they act for the side to play.
    const PlayerType side =
        state.gameOptions.gameType == GameType::SplitScreen ? state.currentPlayerTurn : PlayerType::Player;
    for (Entity* player : scene_->FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* dicePlayer = player->GetComponent<DicePlayer>();
        if (dicePlayer != nullptr && dicePlayer->playerType.Get() == side) {
            return dicePlayer->playerDiceSet.dice;
        }
    }
    return {};
}

void GameWorld::TapDieIfReachable(Entity* die) {
    // Reach is judged by the phantom and not by the die itself: it must exist and be on the
    // in-bounds layer. A moving camera or an open page also blocks the tap, since keys do not pass
    // through the canvas that would stop a pointer.
    const auto* made = die != nullptr ? die->GetComponent<MakePhantom>() : nullptr;
    const Entity* phantom = made != nullptr ? made->phantomObject : nullptr;
    if (phantom == nullptr || phantom->layer != Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT) ||
        rig_->IsMoving() || (PageManager::main != nullptr && PageManager::main->IsPageOpenOrMoving())) {
        return;
    }
    clickHandler_->m_DieClicked.Invoke(die);
}

void GameWorld::WindowClosed() {
    // GameMain calls this before the world is freed, while the handler can still act on the
    // player's leaving.
    if (GameHandler* handler = GameHandler::singleton) {
        handler->PlayerLeftMidGame();
    }
}

void GameWorld::Resize(Vec2 screenPixels) {
    // Canvas and camera must agree on the size, because HUD code sets points projected by the
    // camera beside rectangles measured by the canvas.
    interface_.root.canvas->SetWindowSize(screenPixels);
    camera_->screenSize = screenPixels;
}

// Gives the middle of an element in window pixels: a rectangle starting at x = 100 and 40 wide
// gives 120. An element the canvas has no rectangle for gives nothing.
std::optional<Vec2> GameWorld::ScreenPointOf(const Entity& element) const {
    const std::optional<ui2d::Rect> rect = interface_.root.canvas->WindowRectOf(element);
    if (!rect) {
        return std::nullopt;
    }
    return Vec2(rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f);
}

void GameWorld::BuildCoach() {
    recorder_ = &scene_->CreateEntity("Game Recorder").AddComponent<GameRecorder>();
    Entity* resultsCard =
        interface_.overlays.victorySign != nullptr ? interface_.overlays.victorySign->Parent() : nullptr;
    // Without a card to carry the Review button the coach is left out and the game goes on; the
    // recorder has been made by then and stays.
    if (resultsCard == nullptr) {
        Log::Error("GameWorld: no results card for the coach's Review button");
        return;
    }
    coach_ = BuildCoachInterface(
        {interface_.root.hudLayer, interface_.root.overlaysLayer, resultsCard, pages_.statistics.entity},
        *content_->prefs, *recorder_);
    HudLayout* hud = hudLayout_;
    // The layout numbers the boards, 0 for the player and 1 for the opponent, so the side is
    // translated here.
    coach_.hud->boardRect = [hud](PlayerType side) {
        return hud->BoardRect(side == PlayerType::Player ? 0 : 1);
    };
    coach_.hud->farRailRect = [hud] { return hud->RailRect(1); };
    coach_.hud->hintBeside = selectionHud_->takeAll.entity;
    const float halfDie = content_->tableData.dieSize * 0.5f;
    coach_.hud->dieRect = [this, halfDie](Entity* die) -> std::optional<ui2d::Rect> {
        const auto* made = die != nullptr ? die->GetComponent<MakePhantom>() : nullptr;
        // The phantom is measured when the die has one, and the die itself otherwise.
        const Entity* shown = made != nullptr && made->phantomObject != nullptr ? made->phantomObject : die;
        if (shown == nullptr) {
            return std::nullopt;
        }
        const Vec2 middle = ScreenPointOf(shown->Position());
        // Projects the die's centre and a point half a die to its right; the distance between them
        // in pixels is half the square's side. A centre at x = 300 and an edge at 318 give 18, so
        // the square runs from 282 to 318. Measuring on screen keeps it right at any window size.
        const float half =
            std::abs(ScreenPointOf(shown->Position() + Vec3(halfDie, 0.0f, 0.0f)).x - middle.x);
        return ui2d::Rect{middle.x - half, middle.y - half, 2.0f * half, 2.0f * half};
    };
}

Vec2 GameWorld::ScreenPointOf(const Vec3& world) const {
    // Depth is dropped: callers want the place on screen and use it to sort dice from the left or
    // to frame them.
    const Vec3 screen = camera_->WorldToScreenPoint(world);
    return Vec2(screen.x, screen.y);
}

}  // namespace sixdice::game
