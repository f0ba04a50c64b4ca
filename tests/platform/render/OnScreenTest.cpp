/*
 * Draws real frames of a demo scene in a hidden window, reads the pixels back and judges them by
 * colour, by how many pixels differ between two frames, and by the renderer's frame statistics.
 * For each test the fixture builds a window, a renderer on it and a scene on that renderer, while
 * one display is shared by the whole suite. A typical test changes a component of the live scene,
 * draws again through Frame() and compares the result with an earlier image. The tests skip when
 * the display or the window cannot be had, but fail when a window exists and its renderer does
 * not. Device name matching is checked without the fixture, so it runs even with no display.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "PngReader.h"
#include "XvfbDisplay.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlProgramCache.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/ShaderLevel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/Window.h"
#include "platform/render/demo/DemoScene.h"

namespace sixdice::render {
namespace {

// D-Bus (opened by SDL's video start) and the GL driver, which compiles shaders as they are first
// drawn, keep allocations past exit. Leak checks are for our code, which the headless tests cover, so
// nothing allocated while a window is open counts; address errors are still caught.
void PauseLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer keeps a count of these calls, so each one needs its own __lsan_enable() later
    // on the same thread.
    __lsan_disable();
#endif
}

void ResumeLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// Renders the demo table with the GLES renderer on a real (virtual) display, Mesa's llvmpipe under Xvfb.
class OnScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = std::make_unique<XvfbDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    // GoogleTest calls TearDown() even after a skip or a failed assertion here, so each early exit
    // must leave members that TearDown() can handle: null pointers and a true leakChecksPaused
    // only once the pause has happened.
    void SetUp() override {
        if (!display->Available()) {
            GTEST_SKIP() << "no display for the on-screen tests: " << display->Why();
        }
        WindowConfig config;
        config.hidden = true;
        // The pause must come before the window is created, because that is when the outside
        // libraries start to allocate.
        PauseLeakChecks();
        leakChecksPaused = true;
        window = Window::Create(config);
        if (window) {
            renderer = CreateGlesRenderer(*window);
        }
        if (!window) {
            GTEST_SKIP() << "no OpenGL ES 3.0 window on this display";
        }
        // The assertion leaves SetUp() with demo still null. GoogleTest then skips the test body,
        // so the tests can use demo and renderer unchecked.
        ASSERT_NE(renderer, nullptr) << "a GLES 3.0 context exists but the renderer could not start";
        demo = std::make_unique<DemoScene>(*renderer, renderer->ScreenSize());
    }

    // Goes in the reverse order of SetUp(): the scene was built on the renderer and the renderer
    // on the window, so each goes before the thing it was built on. Leak checks resume last, after
    // the objects made during the pause are gone.
    void TearDown() override {
        demo.reset();
        renderer.reset();
        window.reset();
        // An enable without a matching disable makes LeakSanitizer abort the process, so a test
        // skipped before the pause must not resume.
        if (leakChecksPaused) {
            ResumeLeakChecks();
        }
    }

    // Draws one frame and returns its pixels. It also refreshes LastFrameStats(), which tests read
    // straight after it to get the numbers of this very frame.
    Image Frame() {
        demo->RenderFrame();
        return renderer->ReadPixels();
    }

    // Counts pixels whose red, green and blue differences add up to more than 24; alpha is
    // ignored. Grey 100 against grey 108 gives 8 + 8 + 8 = 24 and does not count, while 109 gives
    // 27 and does. Only the length common to both images is compared, so a difference in size is
    // not reported and two empty images give 0.
    static size_t DifferingPixels(const Image& a, const Image& b) {
        size_t differing = 0;
        for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
            const int d = std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                          std::abs(a.rgba[i + 2] - b.rgba[i + 2]);
            differing += d > 24 ? 1 : 0;
        }
        return differing;
    }

    static inline std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<DemoScene> demo;
    bool leakChecksPaused = false;
};

TEST(SoftwareRenderer, IsToldByTheDeviceName) {
    EXPECT_TRUE(ShaderLevel::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(ShaderLevel::IsSoftwareRenderer("Google SwiftShader"));
    EXPECT_TRUE(ShaderLevel::IsSoftwareRenderer("softpipe"));
    EXPECT_FALSE(ShaderLevel::IsSoftwareRenderer("Mali-G78"));
    // A hardware driver may also name LLVM, so that word alone must not mark a device as software.
    EXPECT_FALSE(ShaderLevel::IsSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
    EXPECT_FALSE(ShaderLevel::IsSoftwareRenderer(""));
}

TEST_F(OnScreenTest, ScreenshotOfTheTableIsAPortraitPictureWithFeltDiceAndInterface) {
    EXPECT_TRUE(renderer->ReadPixels().Empty()) << "no frame has been drawn yet";
    demo->RenderFrame();
    demo->RenderFrame();
    // The process id keeps test processes running at the same time from overwriting each other's
    // picture.
    const auto path =
        std::filesystem::temp_directory_path() / ("sixdice-shot-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(renderer->SavePng(path.string()));
    const Image shot = ReadPngForTest(path.string());
    std::filesystem::remove(path);
    // The fixed pixel positions below hold only for this size, so a mismatch ends the test before
    // they are read.
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    std::set<std::uint32_t> colours;
    size_t felt = 0;
    for (int y = 0; y < shot.height; y += 2) {
        for (int x = 0; x < shot.width; x += 2) {
            const std::uint8_t* p = shot.Pixel(x, y);
            // Keeps the top five bits of each channel, so tiny shading steps do not pass as new
            // colours. Pure red (255, 0, 0) becomes 31 << 10 = 31744.
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            felt += (p[1] > p[0] + 40 && p[1] > p[2] + 20) ? 1 : 0;
        }
    }
    EXPECT_GT(colours.size(), 500u) << "the frame is nearly blank";
    // Every second pixel in both directions is sampled, hence the division by 4: 540 * 960 / 4 =
    // 129600 samples, of which a fifth, 25920, must be exceeded by green ones.
    EXPECT_GT(felt, shot.width * shot.height / 4 / 5) << "the green felt covers too little of the frame";
    // The Roll button: the interface is drawn over the scene.
    const std::uint8_t* roll = shot.Pixel(60, 900);
    EXPECT_GT(roll[1], 150);
    EXPECT_LT(roll[0], 110);
    // Its label: white glyphs from the font, inside the button.
    int labelPixels = 0;
    for (int y = 860; y < 930; ++y) {
        for (int x = 30; x < 250; ++x) {
            const std::uint8_t* p = shot.Pixel(x, y);
            labelPixels += (p[0] > 230 && p[1] > 230 && p[2] > 230) ? 1 : 0;
        }
    }
    EXPECT_GT(labelPixels, 300);
    const FrameStats& stats = renderer->LastFrameStats();
    EXPECT_GT(stats.drawCalls, 40);
    EXPECT_GT(stats.triangles, 10000u);
    EXPECT_GT(stats.renderMs, 0.0);
}

TEST_F(OnScreenTest, TurningTheLightsShadowsOffChangesTheFrame) {
    const Image withShadows = Frame();
    auto* light = demo->GetScene().FindComponent<DirectionalLight>();
    ASSERT_NE(light, nullptr);
    // The component belongs to the live scene, so the next Frame() is drawn with the new setting.
    light->shadows = LightShadows::None;
    const Image without = Frame();
    EXPECT_GT(DifferingPixels(withShadows, without), 2000u);
    light->shadows = LightShadows::Soft;
    EXPECT_LT(DifferingPixels(withShadows, Frame()), 50u) << "shadows back on restore the same picture";
}

// Tells whether the shadow pass ran from the triangle count alone: the first frame includes the
// casters drawn into the map, and a frame that reuses the map must come out more than 1000
// triangles lower.
TEST_F(OnScreenTest, ShadowMapIsRedrawnOnlyWhenACasterMoves) {
    const Image first = Frame();
    const size_t withShadowPass = renderer->LastFrameStats().triangles;
    const Image still = Frame();
    const size_t reused = renderer->LastFrameStats().triangles;
    EXPECT_LT(reused + 1000, withShadowPass) << "nothing moved, yet the shadow casters were drawn again";
    EXPECT_LT(DifferingPixels(first, still), 10u);

    Entity* die = demo->Dice()[1];
    die->SetPosition(die->Position() + Vec3(2.0f, 0.0f, 1.0f));
    const Image moved = Frame();
    // The exact match means the whole shadow pass ran again, with as many triangles as in the
    // first frame.
    EXPECT_EQ(renderer->LastFrameStats().triangles, withShadowPass);
    EXPECT_GT(DifferingPixels(still, moved), 200u);
    // The map drawn for the moved die is the one a renderer starting afresh would draw.
    auto fresh = CreateGlesRenderer(*window);
    ASSERT_NE(fresh, nullptr);
    // Declared after the renderer it draws with, so it is destroyed first, as in TearDown().
    DemoScene again(*fresh, fresh->ScreenSize());
    // A new scene has its dice at their starting places, so the same die must be moved here too
    // before the pictures can match.
    again.Dice()[1]->SetPosition(die->Position());
    again.RenderFrame();
    Frame();
    EXPECT_LT(DifferingPixels(renderer->ReadPixels(), fresh->ReadPixels()), 10u);
}

TEST_F(OnScreenTest, OutlineShowsOnlyWhileItsComponentIsEnabled) {
    Entity* die = demo->Dice()[0];
    auto* outline = die->GetComponent<Outline>();
    ASSERT_NE(outline, nullptr);
    const Image outlined = Frame();
    outline->SetEnabled(false);
    const Image plain = Frame();
    const size_t changed = DifferingPixels(outlined, plain);
    EXPECT_GT(changed, 100u);
    // Both bounds matter: too few changed pixels mean no rim was drawn, too many mean that more
    // than the rim depends on the component.
    EXPECT_LT(changed, 5000u) << "an outline is a thin rim, not a repaint";
}

// Each pattern, and metal, is drawn by a shader made for it, lit and shadowed or not; none may fall
// back to the plain one or lose its look on the way.
TEST_F(OnScreenTest, EverySurfacePatternAndMetalShowsWithAndWithoutShadows) {
    Entity* die = demo->Dice()[0];
    demo->Focus(die->Position(), 4.0f);
    // A reference into the die's own component: each change to it below reaches the next frame
    // without being set back.
    Material& look = die->GetComponent<MeshRenderer>()->material;
    look.color = Rgba8(240, 240, 240);
    look.patternColor = Rgba8(200, 30, 30);
    look.patternScale = 1.5f;
    auto* light = demo->GetScene().FindComponent<DirectionalLight>();
    ASSERT_NE(light, nullptr);
    // Capture starts before the first frame of the loop, so a warning logged while a shader is
    // compiled at its first use is counted at the end.
    LogCapture log;
    for (const LightShadows shadows : {LightShadows::Soft, LightShadows::Hard, LightShadows::None}) {
        light->shadows = shadows;
        look.pattern = SurfacePattern::Solid;
        // The plain picture is taken anew for each shadow setting, so the differences below come
        // from the pattern or the metal and not from the shadows.
        const Image solid = Frame();
        for (const SurfacePattern pattern :
             {SurfacePattern::Marble, SurfacePattern::TwoTone, SurfacePattern::Wood, SurfacePattern::Felt}) {
            look.pattern = pattern;
            EXPECT_GT(DifferingPixels(solid, Frame()), 400u)
                << "pattern " << static_cast<int>(pattern) << ", shadows " << static_cast<int>(shadows);
        }
        // Metal is compared with the plain picture, so the last pattern has to go first; metallic
        // returns to 0 afterwards so that the next round's plain picture is not metal.
        look.pattern = SurfacePattern::Solid;
        look.metallic = 1.0f;
        EXPECT_GT(DifferingPixels(solid, Frame()), 400u) << "metal, shadows " << static_cast<int>(shadows);
        look.metallic = 0.0f;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(OnScreenTest, EmissionKeywordBrightensTheDie) {
    Entity* die = demo->Dice()[1];
    auto* renderer3d = die->GetComponent<MeshRenderer>();
    Camera* camera = Camera::Main(demo->GetScene());
    const Vec3 pixel = camera->WorldToScreenPoint(die->Position(), renderer->ScreenSize());
    // Adds up the three channels over a column of seven pixels centred on the die, so the result
    // runs from 0 to 7 * 765 = 5355 and one odd pixel weighs little.
    auto brightness = [&](const Image& image) {
        int sum = 0;
        for (int dy = -3; dy <= 3; ++dy) {
            const std::uint8_t* p = image.Pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y) + dy);
            sum += p[0] + p[1] + p[2];
        }
        return sum;
    };
    const int before = brightness(Frame());
    renderer3d->material.SetColor(Material::EMISSION_COLOR_PROPERTY, Rgba8(120, 120, 120));
    renderer3d->material.EnableKeyword(Material::EMISSION_KEYWORD);
    // The margin of 210 is an average gain of 30 per pixel, or 10 per channel, well below the 120
    // of the emission colour.
    EXPECT_GT(brightness(Frame()), before + 7 * 30);
}

TEST_F(OnScreenTest, ResizedWindowIsDrawnAndReadAtItsNewSize) {
    Frame();
    SDL_SetWindowSize(window->NativeWindow(), 480, 720);
    window->PollEvents();
    const Vec2 drawable = window->DrawableSize();
    // Checked before drawing, so a display that ignored the request is told apart from a renderer
    // that missed the new size.
    ASSERT_EQ(drawable, Vec2(480.0f, 720.0f)) << "the display did not resize the window";
    const Image frame = Frame();
    EXPECT_EQ(frame.width, 480);
    EXPECT_EQ(frame.height, 720);
    EXPECT_EQ(Camera::Main(demo->GetScene())->screenSize, Vec2(480.0f, 720.0f));
    // The felt still fills the middle of the picture.
    int felt = 0;
    int seen = 0;
    for (int y = 300; y < 420; y += 4) {
        for (int x = 120; x < 360; x += 4) {
            const std::uint8_t* p = frame.Pixel(x, y);
            felt += (p[1] > p[0] + 40 && p[1] > p[2] + 20) ? 1 : 0;
            ++seen;
        }
    }
    // The loops take 60 columns by 30 rows, 1800 samples, so more than 1080 must be green.
    EXPECT_GT(felt, seen * 6 / 10);
}

TEST_F(OnScreenTest, TexturedQuadShowsItsImageTheRightWayRound) {
    // Red top left, green top right, blue bottom left, white bottom right.
    Image image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    Material look;
    look.texture = renderer->CreateTexture(image);
    ASSERT_TRUE(look.texture);
    look.gloss = 0.0f;
    Camera* camera = Camera::Main(demo->GetScene());
    Entity& card = demo->GetScene().CreateEntity("Card");
    // With the camera's own rotation and a place straight ahead of it, the card is seen square on,
    // and its local x and y run along the picture's sides.
    card.SetLocalRotation(camera->GetEntity().Rotation());
    card.SetLocalPosition(camera->GetEntity().Position() + camera->GetEntity().Forward() * 5.0f);
    card.SetLocalScale(Vec3(8.0f, 8.0f, 1.0f));
    card.AddComponent<MeshRenderer>(renderer->CreateMesh(BuildQuad()), look).castShadows = false;
    const Image frame = Frame();
    const Vec2 screen = renderer->ScreenSize();
    // Takes a point in the card's local space through the card's transform and the camera to the
    // pixel that shows it. With the scale of 8, an offset of 0.4 lies 3.2 units from the centre,
    // well towards a corner.
    auto sample = [&](float dx, float dy) {
        const Vec3 world = card.TransformPoint(Vec3(dx, dy, 0.0f));
        const Vec3 pixel = camera->WorldToScreenPoint(world, screen);
        const std::uint8_t* p = frame.Pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto topLeft = sample(-0.4f, 0.4f);
    const auto topRight = sample(0.4f, 0.4f);
    const auto bottomLeft = sample(-0.4f, -0.4f);
    const auto bottomRight = sample(0.4f, -0.4f);
    // Lighting alters the levels, so a corner is known by its leading channel and not by an exact
    // colour.
    EXPECT_GT(topLeft[0], topLeft[1] + 60);
    EXPECT_GT(topRight[1], topRight[0] + 60);
    EXPECT_GT(bottomLeft[2], bottomLeft[0] + 60);
    EXPECT_GT(bottomRight[0], 120);
    EXPECT_GT(bottomRight[1], 120);
    EXPECT_GT(bottomRight[2], 120);
}

// A program linked on one start is loaded on the next; one the driver refuses is compiled again and
// kept afresh.
TEST_F(OnScreenTest, ALinkedProgramIsKeptAndLoadedOnTheNextBuild) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sixdice-gl-programs-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    // glGetString needs a current GL context, which the fixture's window and renderer provide.
    const GlProgramCache cache(folder, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const char* vertex =
        "#version 300 es\nin vec2 a_corner;\nvoid main() { gl_Position = vec4(a_corner, 0.0, 1.0); }";
    const char* fragment =
        "#version 300 es\nprecision mediump float;\nuniform vec4 u_color;\nout vec4 color;\n"
        "void main() { color = u_color; }";
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // OpenGL ES 3.0 lets a driver support no binary formats, and then there is nothing to keep.
    // The count starts at 0, so a failed query skips as well.
    if (formats <= 0) {
        GTEST_SKIP() << "this driver hands out no program binaries";
    }

    GlProgram first;
    // The folder was emptied above, so this build finds no entry, compiles the sources and stores
    // the result. The later builds use the same name and sources and so meet the same entry.
    ASSERT_TRUE(first.Build("flat", vertex, fragment, &cache));
    EXPECT_FALSE(first.FromCache());
    ASSERT_TRUE(std::filesystem::exists(cache.FileFor("flat", vertex, fragment)));

    GlProgram second;
    ASSERT_TRUE(second.Build("flat", vertex, fragment, &cache));
    EXPECT_TRUE(second.FromCache());
    EXPECT_GE(second.Location("u_color"), 0) << "the loaded program has its uniforms";

    // A whole entry, but not a program this driver made.
    ProgramBinary foreign = *cache.Load("flat", vertex, fragment);
    // Flipping every bit keeps the length and the recorded format but ruins the content. Going
    // back through Store() makes it a proper entry, so it is the driver that has to turn it down.
    for (char& byte : foreign.data) {
        byte = static_cast<char>(~byte);
    }
    ASSERT_TRUE(cache.Store("flat", vertex, fragment, foreign));
    LogCapture log;
    GlProgram third;
    ASSERT_TRUE(third.Build("flat", vertex, fragment, &cache));
    EXPECT_FALSE(third.FromCache());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused the cached shader flat"));
    // GL holds an error until glGetError reads it, so one left here would be blamed on some later,
    // unrelated call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the refusal's error is not left behind";
    GlProgram fourth;
    // Loads only if the third build replaced the ruined entry with its own program.
    ASSERT_TRUE(fourth.Build("flat", vertex, fragment, &cache));
    EXPECT_TRUE(fourth.FromCache()) << "the compiled program was kept again";
    std::filesystem::remove_all(folder);
}

// An idle game loop waits on its window: whatever is pending ends the wait and is still there to handle.
TEST_F(OnScreenTest, AnEventEndsTheWaitAndStaysForPolling) {
    // Empties the queue first, so that an event from the window's opening cannot be what ends the
    // wait.
    window->PollEvents();
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    pushed.user.code = 4242;
    // SDL returns 1 for a queued event, 0 for a filtered one and a negative number for an error,
    // so only 1 lets the wait below begin.
    ASSERT_EQ(SDL_PushEvent(&pushed), 1) << SDL_GetError();
    // Were the event missed, this would hang until the test's own time limit.
    window->WaitForEvent(10.0 * 60.0 * 1000.0);
    bool seen = false;
    window->PollEvents([&](const SDL_Event& event) {
        // Keeps an earlier hit, since other events may follow in the same poll.
        seen = seen || (event.type == SDL_USEREVENT && event.user.code == 4242);
    });
    EXPECT_TRUE(seen);
}

TEST_F(OnScreenTest, DiceAreDrawnWhereTheCameraMathPutsThem) {
    // Pointer rays use Camera's CPU maths; the picture must agree with it, or taps miss their dice.
    const Image frame = Frame();
    Camera* camera = Camera::Main(demo->GetScene());
    const Vec2 screen = renderer->ScreenSize();
    for (Entity* die : demo->Dice()) {
        const Vec3 pixel = camera->WorldToScreenPoint(die->Position(), screen);
        const std::uint8_t* p = frame.Pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        const bool felt = p[1] > p[0] + 40 && p[1] > p[2] + 20;
        // Checks only that the pixel at each die's computed centre is not felt green, so it shows
        // that something covers the table there, not which die it is.
        EXPECT_FALSE(felt) << die->name << " at " << pixel.x << ", " << pixel.y;
    }
    // A pixel beside the table, far from any die, shows the backdrop instead.
    const std::uint8_t* outside = frame.Pixel(4, 480);
    EXPECT_LT(outside[0] + outside[1] + outside[2], 150);
}

TEST_F(OnScreenTest, DieOutOfViewCostsNoTrianglesAndOneAcrossTheEdgeStillShows) {
    Entity* die = demo->Dice()[3];
    Material& look = die->GetComponent<MeshRenderer>()->material;
    // A glowing die stands out at the picture's edge later. It is set before the first count, so
    // both triangle counts are taken with the same look.
    look.SetColor(Material::EMISSION_COLOR_PROPERTY, Rgba8(255, 255, 255));
    look.EnableKeyword(Material::EMISSION_KEYWORD);
    Frame();
    const size_t allTriangles = renderer->LastFrameStats().triangles;

    die->SetPosition(die->Position() + Vec3(500.0f, 0.0f, 0.0f));
    const Image away = Frame();
    EXPECT_LT(renderer->LastFrameStats().triangles + 1000, allTriangles)
        << "a die far outside the view and the light's box is still sent to the driver";

    // Centred just beyond the left edge of the picture: less than half of it is on screen.
    Camera* camera = Camera::Main(demo->GetScene());
    const Vec2 screen = renderer->ScreenSize();
    const Ray ray = camera->ScreenPointToRay(Vec2(-8.0f, screen.y * 0.5f), screen);
    const float height = 1.0f;
    // Solves for the distance at which the ray is at the wanted height, which needs a ray that is
    // not level. From height 11, sinking 0.5 per unit, it is (1 - 11) / -0.5 = 20.
    die->SetPosition(ray.GetPoint((height - ray.origin.y) / ray.direction.y));
    const Image across = Frame();
    int lit = 0;
    for (int y = static_cast<int>(screen.y * 0.5f) - 10; y <= static_cast<int>(screen.y * 0.5f) + 10; ++y) {
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t* p = across.Pixel(x, y);
            const std::uint8_t* q = away.Pixel(x, y);
            // A pixel counts only if it is bright and also differs from the frame without the die,
            // so a bright background cannot pass for it. The strip holds 21 rows of 6 pixels, 126
            // in all, and more than 10 must count.
            lit +=
                (p[0] + p[1] + p[2] > 600 && std::abs(p[0] + p[1] + p[2] - q[0] - q[1] - q[2]) > 60) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 10) << "the die across the edge was culled";
}

}  // namespace
}  // namespace sixdice::render
