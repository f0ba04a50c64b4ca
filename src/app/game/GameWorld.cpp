#include "app/game/GameWorld.h"

#include <string>

#include "app/game/QuickGameDirector.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/physics/BoxCollider.h"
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
#include "progression/AdsManager.h"
#include "table/CameraRigController.h"
#include "table/ClickHandler.h"
#include "table/Constants.h"
#include "table/DiceGroup.h"
#include "table/DiceRoller.h"
#include "table/DieModel.h"
#include "table/GameAudioController.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/menu/MainMenuDie.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice::game {

namespace {

constexpr float MENU_X = -44.0f;
constexpr float CAMERA_PITCH_DEGREES = 62.0f;
constexpr float CAMERA_DISTANCE = 90.0f;
// Where the camera looks on the table's centre line; the menu set sits at the same depth.
constexpr float VIEW_TARGET_Z = -1.5f;
constexpr std::string_view AD_GAME_ID = "sixdice.house";

std::vector<AudioClipPtr> Variants(const GameClips& clips, std::string_view family) {
    return clips.Variants(family);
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
                                             std::uint64_t seed) {
    std::optional<TableData> data = TableData::Load();
    if (!data) {
        Log::Error("The game cannot start without its table data");
        return nullptr;
    }
    std::unique_ptr<GameWorld> world(new GameWorld(clock, renderer, std::move(*data), seed));
    world->Build(screenPixels);
    return world;
}

GameWorld::GameWorld(Clock& clock, render::Renderer& renderer, TableData data, std::uint64_t seed)
    : renderer_(renderer),
      data_(std::move(data)),
      clips_(GameClips::Synthesize(seed)),
      catalogue_(DiceCollection::LoadAuthored()),
      playerData_(std::make_unique<PlayerDataInterface>(*catalogue_, AnalyticsService::Default(),
                                                        FileSystem::Disk(), DataFolder::Path())),
      scene_(std::make_unique<Scene>(clock, seed)),
      physics_(std::make_unique<PhysicsWorld>(*scene_, data_.physics)),
      dieLooks_(std::make_unique<DieLooks>(renderer, FacesAsRead(), data_.dieSize)),
      uiClips_(UiClips::From(clips_)),
      layout_(LayoutFor(data_)) {
    input::PointerInput::SetCurrent(&pointerInput_);
}

GameWorld::~GameWorld() {
    input::PointerInput::SetCurrent(nullptr);
    drawing_.reset();
    scene_->RemoveSystem(eventsSystem_);
    scene_->RemoveSystem(uiSystem_);
    physics_.reset();
    scene_.reset();
}

void GameWorld::Build(Vec2 screenPixels) {
    BuildAudio();
    BuildSet();
    BuildCamera(screenPixels);
    BuildMenuDice();
    BuildDice();
    BuildInterface(screenPixels);
    eventsSystem_ = scene_->AddSystem(FramePhase::PlatformEvents, [this] { HandlePlatformEvents(); });
    // The interface is laid out after the frame's updates, then drawn over the world.
    uiSystem_ = scene_->AddSystem(FramePhase::Render, [this] {
        drawList_.Clear();
        interface_.root.canvas->BuildDrawList(drawList_);
    });
    drawing_ = std::make_unique<render::RenderSystem>(*scene_, renderer_, &drawList_);
}

void GameWorld::BuildAudio() {
    auto& audio = scene_->CreateEntity("Game Audio").AddComponent<GameAudioController>();
    for (std::string_view family :
         {clip_names::DIE_HIT_SOFT, clip_names::DIE_HIT_MEDIUM, clip_names::DIE_HIT_HARD}) {
        const auto& variants = clips_.Variants(family);
        audio.dieHitClips.insert(audio.dieHitClips.end(), variants.begin(), variants.end());
    }
    audio.diceThrowClips = Variants(clips_, clip_names::DICE_THROW);
    audio.dicePickupClips = Variants(clips_, clip_names::DICE_PICKUP);
    audio.bustThrowClips = Variants(clips_, clip_names::BUST);
    audio.select = Variants(clips_, clip_names::SELECT);
    audio.deselect = Variants(clips_, clip_names::DESELECT);
}

void GameWorld::BuildSet() {
    table_ = BuildTable(*scene_, data_);
    meshes_ = render::BuildSetPieceMeshes(renderer_, FacesAsRead(), layout_);
    tableView_ = render::BuildTable(*scene_, meshes_, layout_);
    tableView_.winningScoreLabel->text = "To Win: 10,000";

    std::array<render::Material, 6> looks;
    looks.fill(DefaultDieLook(*catalogue_));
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
    const PhysicMaterialPtr material = data_.Material(data_.dieMaterial);
    for (Entity* die : menuView_.dice) {
        die->SetParent(&diceRoot);
        die->layer = Constants::NameToLayer(Constants::LAYERS::MENU_DIE);
        auto& collider = die->AddComponent<BoxCollider>();
        collider.size = Vec3(data_.dieSize);
        collider.SetMaterial(material);
        auto& body = die->AddComponent<RigidBody>();
        body.SetMass(data_.dieMass);
        body.SetAngularDrag(data_.dieAngularDrag);
        die->AddComponent<MainMenuDie>().sounds = Variants(clips_, clip_names::MENU_DIE_HOP);
    }
    menuDice_ = &diceRoot.AddComponent<MainMenuDice>();
    menuDice_->playerDataInterface = playerData_.get();
    menuDice_->allCollectibleDice = catalogue_.get();
    menuDice_->dieLooks = dieLooks_.get();
}

void GameWorld::BuildDice() {
    const EntityTemplate die = DieTemplate(data_);
    const EntityTemplate plank = BustPlankTemplate(data_);
    const render::MeshHandle plankMesh =
        renderer_.CreateMesh(render::BuildRoundedBox(data_.bustPlankSize, 0.2f, 3));
    static constexpr const char* SIDE_NAMES[] = {"Player", "Opponent"};
    const std::array<PlayerData, 2> records{playerData_->Load(false), playerData_->Load(true)};
    for (size_t side = 0; side < 2; ++side) {
        Entity& player = scene_->CreateEntity(std::string("Dice Player (") + SIDE_NAMES[side] + ")");
        player.AddComponent<TableDiceReceiver>().group = table_.diceGroups[side];
        auto& roller = player.AddComponent<DiceRoller>();
        roller.diceGroup = table_.diceGroups[side];

        const std::vector<const CollectibleDie*> looks = records[side].GetPlayDice(*catalogue_);
        const float offTableZ = side == 0 ? -30.0f : 30.0f;
        for (size_t i = 0; i < 6; ++i) {
            const Vec3 start = table_.diceGroups[side]->startPositions[i]->Position();
            Entity& entity =
                die.Instantiate(*scene_, Vec3(start.x, data_.dieSize * 0.5f, start.z + offTableZ),
                                IdentityQuat(), table_.realDiceContainer);
            entity.name = "Die " + std::to_string(i + 1) + " (" + SIDE_NAMES[side] + ")";
            // The visible die is a child, so a phantom copying the die's children shows the same look.
            Entity& mesh = scene_->CreateEntity("Die Mesh", &entity);
            mesh.AddComponent<render::MeshRenderer>().proxyMesh = meshes_.dieProxy;
            dieLooks_->Apply(mesh, i < looks.size() ? *looks[i] : catalogue_->GetDie(0));
            diceSets_[side].dice.push_back(&entity);
        }
        roller.SetupDice(diceSets_[side]);

        const Entity& spawn = *table_.bustPlankSpawns[side];
        Entity& plankEntity =
            plank.Instantiate(*scene_, spawn.Position(), spawn.Rotation(), table_.realDiceContainer);
        plankEntity.name = data_.bustPlankName + " (" + SIDE_NAMES[side] + ")";
        Entity& plankLook = scene_->CreateEntity("Plank Mesh", &plankEntity);
        plankLook.AddComponent<render::MeshRenderer>(plankMesh, render::SetPieceLooks::Plank());
    }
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

    Entity& ads = widgets::AddStretched(*interface_.root.root, "Advertisements");
    adPage_ = &HouseAdService::BuildPage(ads);
    adService_ = std::make_unique<HouseAdService>(*adPage_);
    scene_->CreateEntity("Ads Manager")
        .AddComponent<AdsManager>(*adService_, PrefsStore::Default(), std::string(AD_GAME_ID));

    director_ = &scene_->CreateEntity("Quick Game").AddComponent<QuickGameDirector>();
    director_->rig = rig_;
    director_->tabManager = interface_.controls.tabManager;
    director_->mainMenu = mainMenu_.showable;
    director_->ribbon = interface_.controls.ribbon;
    director_->pauseMenu = interface_.pauseMenu.controller;
    for (size_t side = 0; side < 2; ++side) {
        director_->rollers[side] = scene_->Find(side == 0 ? "Dice Player (Player)" : "Dice Player (Opponent)")
                                       ->GetComponent<DiceRoller>();
        director_->diceSets[side] = &diceSets_[side];
    }
    QuickGameDirector* director = director_;
    mainMenu_.quickGame.button->m_OnClick.AddListener([director] { director->StartQuickGame(); });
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
    TabManager* tabs = interface_.controls.tabManager;
    if ((key == 'r' || key == 'R') && tabs != nullptr) {
        tabs->TriggerShortcut(TabButtonType::Roll);
    } else if ((key == 'p' || key == 'P') && tabs != nullptr) {
        tabs->TriggerShortcut(TabButtonType::Pass);
    } else if (key >= '1' && key <= '6') {
        const auto index = static_cast<size_t>(key - '1');
        Entity* die = index < diceSets_[0].dice.size() ? diceSets_[0].dice[index] : nullptr;
        // Only a die a tap could reach: one that landed inside the play area, with the table in view.
        if (die != nullptr && die->layer == Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT) &&
            !rig_->IsMoving()) {
            clickHandler_->m_DieClicked.Invoke(die);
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
