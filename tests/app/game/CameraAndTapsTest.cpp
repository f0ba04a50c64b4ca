/*
 * Checks how a press on the screen reaches the table and how the camera slides between menu and
 * board. The fixture builds a small scene by hand: a camera looking down, a rig, a click handler,
 * a page manager, and a phantom above a menu die. Tap feeds one press and ticks the scene, and the
 * tests then look at which dice were reported and whether the menu die jumped. Time comes from a
 * manual clock, so slides take an exact number of frames. Pointer and audio are reached through
 * global current objects, which the fixture sets and clears.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui2d/Canvas.h"
#include "table/CameraRigController.h"
#include "table/ClickHandler.h"
#include "table/ClickableCollider.h"
#include "table/Constants.h"
#include "table/IPhantomFollower.h"
#include "table/MakePhantom.h"
#include "ui/menu/MainMenuDie.h"
#include "ui/pages/CanvasPage.h"
#include "ui/pages/PageManager.h"

namespace sixdice {
namespace {

TEST(CalcOrthographicSize, FollowsTheScreensShape) {
    struct Case {
        Vec2 pixels;
        float size;
    };
    // The sizes lie on a straight line between 28.8 at a width-to-height ratio of 0.46 and 23.6 at
    // 0.56, and are flat outside that range. A ratio of 0.5 is 0.06 below the upper end, so it
    // gives 23.6 + 0.6 * 5.2 = 26.72. Zero height takes the wide-screen size instead of dividing
    // by it.
    const Case cases[] = {
        {{1080.0f, 1920.0f}, 23.6f},  // 9:16, wider than 0.56
        {{560.0f, 1000.0f}, 23.6f},  {{500.0f, 1000.0f}, 26.72f}, {{460.0f, 1000.0f}, 28.8f},
        {{400.0f, 1000.0f}, 28.8f},  {{1000.0f, 1000.0f}, 23.6f}, {{540.0f, 0.0f}, 23.6f},  // no height
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CameraRigController::CalcOrthographicSize(c.pixels), c.size, 1e-4f)
            << c.pixels.x << " x " << c.pixels.y;
    }
}

int LayerOf(std::string_view name) {
    return Constants::NameToLayer(name);
}

// A phantom as the die-tap ray sees it: a collider on the tappable layer that knows its real die.
class TestPhantom : public Component, public IPhantomFollower {
public:
    // Present to satisfy the interface; the fixture sets `followed` directly.
    void AssignFollowObject(Entity* follow) override { followed = follow; }
    Entity* GetFollowObject() const override { return followed; }
    Entity* followed = nullptr;
};

// A camera looking straight down on the origin from y = 50, the table markers at x = 0 and x = 20,
// a page manager with one page, and on the screen's centre line a phantom above a menu die.
class TapsTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 0.125;  // exact in binary, so 8 frames are 1 s
    // Half of the camera's 540 x 960 screen, so the ray goes straight down at the camera's own x
    // and z.
    const Vec2 centre{270.0f, 480.0f};

    TapsTest() {
        // The global pointers are set before any entity is built, so components find them from
        // their first use.
        AudioOutput::SetCurrent(&audio);
        input::PointerInput::SetCurrent(&pointer);
        Entity& cameraEntity = scene.CreateEntity("Camera");
        cameraEntity.SetLocalRotation(EulerDegrees(Vec3(90.0f, 0.0f, 0.0f)));
        cameraEntity.SetLocalPosition(Vec3(0.0f, 50.0f, 0.0f));
        camera = &cameraEntity.AddComponent<render::Camera>();
        camera->screenSize = Vec2(540.0f, 960.0f);

        CameraRigSettings settings;
        settings.camera = camera;
        // Left at the origin, which is where the camera already stands in x.
        settings.mainMenuTransform = &scene.CreateEntity("Menu Marker");
        settings.gameBoardTransform = &scene.CreateEntity("Board Marker");
        settings.gameBoardTransform->SetPosition(Vec3(20.0f, 0.0f, 0.0f));
        settings.animDuration = 1.0f;
        // A straight curve makes the share of the way equal to the share of the one-second
        // duration.
        settings.velocityCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        rig = &scene.CreateEntity("Rig").AddComponent<CameraRigController>(settings);
        clicks = &scene.CreateEntity("Clicks").AddComponent<ClickHandler>();
        clicks->cameraRigController = rig;
        clicks->m_DieClicked.AddListener([this](Entity* die) { clickedDice.push_back(die); });

        Entity& ui = scene.CreateEntity("Interface");
        ui.AddComponent<ui2d::Canvas>();
        pages = &ui.AddComponent<PageManager>();
        page = &scene.CreateEntity("Page", &ui).AddComponent<CanvasPage>();

        realDie = &scene.CreateEntity("Real Die");
        // The ray comes down from y = 50 and meets the phantom at y = 2 before the menu die at y =
        // -3. The tests depend on this order.
        phantom = &Box("Phantom", Vec3(0.0f, 2.0f, 0.0f), LayerOf(Constants::LAYERS::IN_BOUNDS_OBJECT));
        phantom->AddComponent<TestPhantom>().followed = realDie;
        menuDie = &Box("Menu Die", Vec3(0.0f, -3.0f, 0.0f), LayerOf(Constants::LAYERS::MENU_DIE));
        // Without gravity the die keeps still until something pushes it, so upward speed can only
        // mean a hop.
        menuDie->AddComponent<RigidBody>().SetUseGravity(false);
        menuDie->AddComponent<MainMenuDie>();
        // One tick before the test body, so tests begin with a scene that has already run a frame.
        Frame();
    }
    ~TapsTest() override {
        // The world was built on the scene, so it goes first, while the scene, the pointer and the
        // audio output are still there. The globals are cleared next, because the objects they
        // point to die with the fixture.
        world.reset();
        input::PointerInput::SetCurrent(nullptr);
        AudioOutput::SetCurrent(nullptr);
    }

    Entity& Box(const std::string& name, Vec3 position, int layer) {
        Entity& e = scene.CreateEntity(name);
        e.SetPosition(position);
        e.layer = layer;
        e.AddComponent<BoxCollider>().size = Vec3(1.0f);
        return e;
    }

    void Frame() { scene.Tick(); }
    // A press of the primary pointer seen by the world in the next frame.
    void Tap(Vec2 at) {
        // Clears what earlier frames left, so the tick sees this one press. The second BeginFrame,
        // after the tick, keeps later frames from seeing the same press again.
        pointer.BeginFrame();
        pointer.Feed({ui2d::PointerEvent::Type::Down, at, 0});
        // The scene's event phase would clear it; this fixture has none, so the frame sees the press.
        Frame();
        pointer.BeginFrame();
    }
    // A resting die has no upward speed; the threshold of 1 leaves room for small physics jitter.
    bool Hopped() const { return menuDie->GetComponent<RigidBody>()->Velocity().y > 1.0f; }

    // The order matters: the scene takes the clock and the world takes the scene, and members are
    // destroyed in reverse.
    ManualClock clock{FRAME};
    Scene scene{clock, 7};
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>(scene);
    NullAudioOutput audio;
    input::PointerInput pointer;
    render::Camera* camera = nullptr;
    CameraRigController* rig = nullptr;
    ClickHandler* clicks = nullptr;
    PageManager* pages = nullptr;
    CanvasPage* page = nullptr;
    Entity* realDie = nullptr;
    Entity* phantom = nullptr;
    Entity* menuDie = nullptr;
    std::vector<Entity*> clickedDice;
};

TEST_F(TapsTest, ADieTapComesBeforeTheMenuDieBehindIt) {
    Tap(centre);
    ASSERT_EQ(clickedDice.size(), 1u);
    // The ray hits the phantom's collider, but the listener is given the real die that the phantom
    // follows.
    EXPECT_EQ(clickedDice[0], realDie);
    EXPECT_FALSE(Hopped());
}

TEST_F(TapsTest, TheRayPassesThroughTheRealDieInsideItsPhantom) {
    // The real die shares its phantom's place and layer; a hair larger, it is the nearer hit.
    realDie->layer = LayerOf(Constants::LAYERS::IN_BOUNDS_OBJECT);
    realDie->SetPosition(phantom->Position());
    // The box's top is at 2 + 0.525, above the phantom's at 2 + 0.5, so the ray reaches the real
    // die first by 0.025.
    realDie->AddComponent<BoxCollider>().size = Vec3(1.05f);
    // Switched off: only its presence marks a real die here, no phantom is to be made.
    realDie->AddComponent<MakePhantom>().SetEnabled(false);
    Frame();
    for (int i = 0; i < 3; ++i) {
        Tap(centre);
    }
    ASSERT_EQ(clickedDice.size(), 3u);
    EXPECT_EQ(clickedDice[0], realDie);
    EXPECT_FALSE(Hopped());
}

TEST_F(TapsTest, AMenuDieHopsWhenNoTappableDieIsInTheWay) {
    // The phantom still stands in the ray; only its layer has changed, and that alone lets the tap
    // through to the menu die.
    phantom->layer = LayerOf(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    Tap(centre);
    EXPECT_TRUE(clickedDice.empty());
    EXPECT_TRUE(Hopped());
}

TEST_F(TapsTest, AHitOnTheTappableLayerThatIsNoPhantomIsNoDieTap) {
    phantom->GetComponent<TestPhantom>()->SetEnabled(false);
    // Only the follower component goes. The collider stays on the tappable layer, so it reports no
    // die and yet still shields the menu die behind it.
    scene.Destroy(*phantom->GetComponent<TestPhantom>());
    Frame();
    Tap(centre);
    EXPECT_TRUE(clickedDice.empty());
    EXPECT_FALSE(Hopped());
}

TEST_F(TapsTest, TapsWhileTheCameraSlidesAreDroppedAndCountAgainAfterIt) {
    // The slide moves the camera towards x = 20; the phantom moves with it so the ray still meets it.
    rig->MoveTo(CameraPositionType::GameBoard);
    Frame();
    ASSERT_TRUE(rig->IsMoving());
    Tap(centre);
    EXPECT_TRUE(clickedDice.empty());
    // The 12 frames make 1.5 s, more than the one-second slide, so a slide that never ends fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 12 && rig->IsMoving(); ++i) {
        Frame();
    }
    ASSERT_FALSE(rig->IsMoving());
    // The camera now looks down at x = 20, so the phantom has to stand there for the centre ray to
    // meet it.
    phantom->SetPosition(Vec3(20.0f, 2.0f, 0.0f));
    Frame();
    Tap(centre);
    EXPECT_EQ(clickedDice.size(), 1u);
}

TEST_F(TapsTest, TapsWhileAPageIsOpenOrMovingAreDropped) {
    page->Show();
    Frame();
    ASSERT_TRUE(pages->IsPageOpenOrMoving());
    Tap(centre);
    EXPECT_TRUE(clickedDice.empty());
    EXPECT_FALSE(Hopped());
    page->Hide();
    // Hiding may take some frames, during which the page still counts as moving. The limit keeps a
    // stuck page from looping forever.
    for (int i = 0; i < 10 && pages->IsPageOpenOrMoving(); ++i) {
        Frame();
    }
    Tap(centre);
    EXPECT_EQ(clickedDice.size(), 1u);
}

TEST_F(TapsTest, OnlyAPressOfThePrimaryPointerIsATap) {
    // Fed directly because Tap can only send a Down of pointer 0. First comes the right event from
    // the wrong pointer, then the wrong event from the right one.
    pointer.Feed({ui2d::PointerEvent::Type::Down, centre, 1});
    Frame();
    pointer.Feed({ui2d::PointerEvent::Type::Move, centre, 0});
    Frame();
    EXPECT_TRUE(clickedDice.empty());
}

TEST_F(TapsTest, OnlyTheNearestClickableFires) {
    int nearFired = 0;
    int farFired = 0;
    Entity& nearEntity =
        Box("Near Clickable", Vec3(0.0f, 10.0f, 0.0f), LayerOf(Constants::LAYERS::CLICKABLE_UI));
    // A trigger collider must still be found by the click ray.
    nearEntity.GetComponent<BoxCollider>()->isTrigger = true;
    auto& nearClick = nearEntity.AddComponent<ClickableCollider>();
    nearClick.clickAction.AddListener([&] { ++nearFired; });
    Entity& farEntity =
        Box("Far Clickable", Vec3(0.0f, 6.0f, 0.0f), LayerOf(Constants::LAYERS::CLICKABLE_UI));
    farEntity.GetComponent<BoxCollider>()->isTrigger = true;
    auto& farClick = farEntity.AddComponent<ClickableCollider>();
    farClick.clickAction.AddListener([&] { ++farFired; });
    // Both boxes lie on the centre ray, at y = 10 and y = 6, so the camera at y = 50 meets the
    // near one first.
    Frame();
    Tap(centre);
    EXPECT_EQ(nearFired, 1);
    EXPECT_EQ(farFired, 0);
}

TEST_F(TapsTest, AClickableReportsItsDiagnosticsOnItsFirstFrame) {
    LogCapture log;
    // The box is left a solid collider and gets no listener. Two frames follow and still just one
    // error is expected, so the report must not repeat each frame. The capture has to exist before
    // the component does.
    Box("Plain Box", Vec3(5.0f, 0.0f, 0.0f), LayerOf(Constants::LAYERS::CLICKABLE_UI))
        .AddComponent<ClickableCollider>();
    Frame();
    Frame();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ColliderToEventTrigger has 0 Listeners"));
}

// The camera starts over the main menu at the screen's size and slides on real time.
class CameraSlideTest : public TapsTest {};

TEST_F(CameraSlideTest, StartsAtTheMenuSizedForTheScreen) {
    EXPECT_EQ(CameraRigController::main, rig);
    // The fixture's screen has a ratio of 540 / 960 = 0.5625, just above 0.56, hence the
    // wide-screen size.
    EXPECT_NEAR(camera->orthographicSize, 23.6f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->GetEntity().Position().x, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetEntity().Position().y, 50.0f);
}

TEST_F(CameraSlideTest, EndsExactlyOnTargetWhenTheDurationIsReachedEvenIfTheCurveDoesNot) {
    // The curve stops at 0.8, so following it to the end would leave the camera at x = 16; the
    // last step has to set the target itself.
    rig->velocityCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.8f);
    int willMove = 0;
    int arrived = 0;
    double arrivedAt = -1.0;
    rig->m_WillMove.AddListener([&] { ++willMove; });
    rig->m_DidMoveToGameBoard.AddListener([&] {
        ++arrived;
        arrivedAt = scene.Time().realTime;
    });
    // Game time stands still; the slide must not.
    scene.SetTimeScale(0.0f);
    const double start = scene.Time().realTime;
    rig->MoveTo(CameraPositionType::GameBoard);
    // Raised inside MoveTo, before any frame has passed.
    EXPECT_EQ(willMove, 1);
    EXPECT_TRUE(rig->IsMoving());
    for (int i = 0; i < 7; ++i) {
        Frame();
    }
    // 0.875 s in: the curve gives 0.7 of the way.
    EXPECT_TRUE(rig->IsMoving());
    EXPECT_NEAR(camera->GetEntity().Position().x, 20.0f * 0.7f, 1e-3f);
    EXPECT_EQ(arrived, 0);
    // The eighth frame brings the time to 1.0 s, the full duration, and the camera goes from x =
    // 14 straight to 20.
    Frame();
    EXPECT_FALSE(rig->IsMoving());
    EXPECT_EQ(arrived, 1);
    EXPECT_NEAR(arrivedAt - start, 1.0, 1e-6);
    EXPECT_FLOAT_EQ(camera->GetEntity().Position().x, 20.0f);
    // The marker lies at y = 0, but the camera keeps its own height.
    EXPECT_FLOAT_EQ(camera->GetEntity().Position().y, 50.0f);
}

TEST_F(CameraSlideTest, MovingBackRaisesTheMenuArrival) {
    rig->MoveTo(CameraPositionType::GameBoard);
    // 11 frames are 1.375 s, enough for a whole slide. The listener is added after the first
    // slide, so it counts only the way back.
    for (int i = 0; i < 11; ++i) {
        Frame();
    }
    int menuArrivals = 0;
    rig->m_DidMoveToMainMenu.AddListener([&] { ++menuArrivals; });
    rig->MoveToMainMenu();
    for (int i = 0; i < 11; ++i) {
        Frame();
    }
    EXPECT_EQ(menuArrivals, 1);
    EXPECT_FLOAT_EQ(camera->GetEntity().Position().x, 0.0f);
}

}  // namespace
}  // namespace sixdice
