/*
 * Builds a fixed mid-game picture for the renderer: table, menu set, dice in six looks, sun,
 * camera and a flat interface. The constructor does all the setup, making the meshes first since
 * the table, menu and dice share them, and the render system last, once the scene and the
 * interface list are filled. After that RenderFrame only ticks the scene. LookAtMenu and Focus
 * just move the camera, both placing it the same distance back from what it looks at.
 */
#include "platform/render/demo/DemoScene.h"

#include <cmath>

#include "platform/core/Entity.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldText.h"

namespace sixdice::render {

namespace {

constexpr float CAMERA_PITCH_DEGREES = 58.0f;
// The camera's size setting decides how much is seen, so this distance only has to keep the scene
// in front of the camera.
constexpr float CAMERA_DISTANCE = 80.0f;

// A round coin icon, made in code like every other picture of the game.
Image CoinIcon(int size) {
    Image image{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size) * size * 4)};
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples the pixel's centre and scales it so that the coin's rim is at distance 1.
            // For size 64, r is 32 and column 0 gives (0.5 - 32) / 32, about -0.98.
            const float dx = (x + 0.5f - r) / r;
            const float dy = (y + 0.5f - r) / r;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Distance to the rim in pixels, clamped to 0..1, so alpha fades over the outermost
            // pixel: half a pixel inside the rim gives 0.5, and the corners outside it give 0.
            const float edge = std::clamp((1.0f - d) * r, 0.0f, 1.0f);
            const float rim = d > 0.78f ? 0.75f : 1.0f;
            // Light comes from the first row and column. At dx = dy = -0.7 the shade is 0.955, and
            // at the opposite side 0.745.
            const float shade = 0.85f + 0.15f * (-dx - dy) * 0.5f;
            std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(255.0f * rim * shade, 0.0f, 255.0f));
            p[1] = static_cast<std::uint8_t>(std::clamp(196.0f * rim * shade, 0.0f, 255.0f));
            p[2] = static_cast<std::uint8_t>(std::clamp(60.0f * rim * shade, 0.0f, 255.0f));
            p[3] = static_cast<std::uint8_t>(255.0f * edge);
        }
    }
    return image;
}

ui2d::DrawItem Box(ui2d::Rect rect, ui2d::Color color, float radius) {
    ui2d::DrawItem item;
    item.kind = ui2d::DrawItem::Kind::Box;
    item.rect = rect;
    item.color = color;
    item.cornerRadius = radius;
    return item;
}

ui2d::DrawItem Label(ui2d::Rect rect, const std::string& text, float size, ui2d::Color color,
                     ui2d::TextAlign align = ui2d::TextAlign::Center) {
    ui2d::DrawItem item;
    item.kind = ui2d::DrawItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.fontSize = size;
    item.color = color;
    item.align = align;
    return item;
}

// A raised button: a soft shadow, a darker base, the face and its label.
void AddButton(ui2d::DrawList& list, ui2d::Rect rect, ui2d::Color face, ui2d::Color base,
               const std::string& text) {
    // The layers are pushed from the bottom up, so the order of these calls is the stacking order.
    list.items.push_back(Box({rect.x + 2, rect.y + 8, rect.width, rect.height}, {0, 0, 0, 0.28f}, 20));
    list.items.push_back(Box({rect.x, rect.y + 5, rect.width, rect.height}, base, 20));
    list.items.push_back(Box(rect, face, 20));
    // A pale strip over the upper part of the face: on a button 74 high it starts 4 below the top
    // and is about 31 high.
    list.items.push_back(
        Box({rect.x + 6, rect.y + 4, rect.width - 12, rect.height * 0.42f}, {1, 1, 1, 0.16f}, 14));
    list.items.push_back(Label(rect, text, 30, {1, 1, 1, 1}));
}

}  // namespace

// The order of the looks matters: the constructor picks them by index for the dice and copies the
// first six into the menu set, so there must be at least six. Append new looks rather than
// inserting them, or the dice change their appearance.
std::vector<Material> DemoScene::DieLooks() {
    std::vector<Material> looks;
    Material classic;
    classic.color = Rgba8(246, 242, 232);
    classic.paintColor = Rgba8(24, 24, 28);
    classic.gloss = 0.7f;
    looks.push_back(classic);

    Material ruby;
    ruby.color = Rgba8(196, 24, 44);
    ruby.paintColor = Rgba8(250, 246, 236);
    ruby.gloss = 0.9f;
    looks.push_back(ruby);

    Material gold;
    gold.color = Rgba8(236, 184, 72);
    gold.paintColor = Rgba8(60, 36, 12);
    gold.gloss = 0.85f;
    gold.metallic = 1.0f;
    looks.push_back(gold);

    Material marble;
    marble.color = Rgba8(236, 236, 240);
    marble.patternColor = Rgba8(96, 104, 122);
    marble.pattern = SurfacePattern::Marble;
    marble.patternScale = 1.2f;
    marble.paintColor = Rgba8(20, 24, 34);
    marble.gloss = 0.8f;
    looks.push_back(marble);

    Material twoTone;
    twoTone.color = Rgba8(40, 110, 220);
    twoTone.patternColor = Rgba8(244, 244, 248);
    twoTone.pattern = SurfacePattern::TwoTone;
    twoTone.paintColor = Rgba8(255, 208, 64);
    twoTone.gloss = 0.75f;
    looks.push_back(twoTone);

    Material glow;
    glow.color = Rgba8(110, 40, 170);
    glow.paintColor = Rgba8(255, 255, 255);
    glow.emissionColor = Rgba8(70, 20, 110);
    // The emission colour is set together with its keyword, as is done again for the selected die
    // in the constructor.
    glow.EnableKeyword(Material::EMISSION_KEYWORD);
    glow.gloss = 0.6f;
    looks.push_back(glow);
    return looks;
}

DemoScene::DemoScene(Renderer& renderer, Vec2 screenSize) {
    // The same layout goes to the meshes, the table and the menu set, and gives the dice their
    // height, so the pieces fit each other.
    const TableLayout layout;
    meshes_ = BuildSetPieceMeshes(renderer, StandardDieFaceLayout(), layout);
    table_ = BuildTable(scene_, meshes_, layout);
    table_.winningScoreLabel->text = "To Win: 10,000";
    table_.boards[0].banked->text = "2,350";
    table_.boards[0].round->text = "300";
    table_.boards[0].selected->text = "150";
    table_.boards[1].banked->text = "4,100";

    const std::vector<Material> looks = DieLooks();
    std::array<Material, 6> menuLooks;
    for (size_t i = 0; i < 6; ++i) {
        menuLooks[i] = looks[i];
    }
    menu_ = BuildMenuSet(scene_, meshes_, Vec3(MENU_OFFSET_X, 0.0f, 6.0f), menuLooks, layout);

    const DieFaceLayout faces = StandardDieFaceLayout();
    struct Placed {
        Vec3 position;
        int value;
        float turn;
        size_t look;
    };
    // Half a die's height, so that a die placed by its centre rests on the plane y = 0.
    const float y = layout.dieSize * 0.5f;
    const std::vector<Placed> placed{
        {{-4.5f, y, -3.0f}, 5, 18.0f, 0}, {{-0.5f, y, -5.5f}, 1, -25.0f, 1}, {{3.8f, y, -2.0f}, 3, 40.0f, 2},
        {{-2.2f, y, 2.5f}, 6, -10.0f, 3}, {{2.0f, y, 4.0f}, 2, 65.0f, 4},    {{6.0f, y, 7.5f}, 4, -35.0f, 5},
        {{-6.5f, y, 8.0f}, 1, 5.0f, 0},   {{0.8f, y, 10.5f}, 5, 22.0f, 3},
    };
    for (const Placed& p : placed) {
        // Face values start at 1 and the face layout at 0, so a die showing 5 uses faces[4]. The
        // turn then spins it by p.turn degrees with that face still up.
        dice_.push_back(&AddDie(scene_, meshes_, looks[p.look], p.position,
                                FaceUpRotation(faces[static_cast<size_t>(p.value - 1)], p.turn),
                                table_.root));
    }
    // Dice already set aside this turn sit on the near top rail.
    for (int i = 0; i < 3; ++i) {
        // The three dice stand 2.3 apart, at x offsets -7.0, -4.7 and -2.4 from the rail's surface
        // point, and are raised by half a die.
        const Vec3 onRail = table_.topRailSurfaces[0] + Vec3(-7.0f + 2.3f * static_cast<float>(i), y, 0.0f);
        // The first two show a 1 (faces[0]) and the last a 5 (faces[4]).
        dice_.push_back(
            &AddDie(scene_, meshes_, looks[0], onRail, FaceUpRotation(faces[i == 2 ? 4 : 0], 0.0f)));
    }
    // The three ways a selected die can show.
    dice_[0]->AddComponent<Outline>();
    dice_[2]->AddComponent<Outline>().color = Rgba8(120, 230, 255);
    auto* emissive = dice_[3]->GetComponent<MeshRenderer>();
    emissive->material.SetColor(Material::EMISSION_COLOR_PROPERTY, Rgba8(75, 75, 75));
    emissive->material.EnableKeyword(Material::EMISSION_KEYWORD);
    auto* tinted = dice_[6]->GetComponent<MeshRenderer>();
    // Multiplying keeps the die's own colour in the result: red stays as it was while green and
    // blue drop.
    tinted->material.color *= Rgba8(255, 128, 128);

    Entity& sun = scene_.CreateEntity("Sun");
    sun.SetLocalRotation(EulerDegrees(Vec3(48.0f, 150.0f, 0.0f)));
    auto& light = sun.AddComponent<DirectionalLight>();
    light.intensity = 1.05f;
    light.shadowStrength = 0.7f;

    camera_ = &scene_.CreateEntity("Main Camera");
    auto& camera = camera_->AddComponent<Camera>();
    camera.orthographicSize = 23.6f;
    camera.clearColor = Rgba8(26, 30, 40);
    // Needs camera_ to be set already, as it writes straight to that entity.
    LookAtMenu(false);

    Ambient ambient;
    ambient.sky = Rgba8(170, 190, 220);
    ambient.ground = Rgba8(90, 70, 56);
    ambient.intensity = 0.6f;
    renderer.SetAmbient(ambient);
    BuildUi(renderer, screenSize);
    // The render system gets the address of ui_, a member, so the list must live as long as the
    // system does. drawing_ is declared last in the class and is therefore destroyed before the
    // scene and the list.
    drawing_ = std::make_unique<RenderSystem>(scene_, renderer, &ui_);
}

void DemoScene::LookAtMenu(bool menu) {
    const Quat rotation = EulerDegrees(Vec3(CAMERA_PITCH_DEGREES, 0.0f, 0.0f));
    const Vec3 target = menu ? Vec3(MENU_OFFSET_X, 0.0f, 2.0f) : Vec3(0.0f, 0.0f, -1.2f);
    camera_->SetLocalRotation(rotation);
    // Steps back from the target along the view direction, which puts the target in the middle of
    // the picture whatever the pitch.
    camera_->SetLocalPosition(target - (rotation * VEC_FORWARD) * CAMERA_DISTANCE);
}

// Keeps the current rotation, so the view set by LookAtMenu decides the angle of a close-up. The
// new size stays in force afterwards, because LookAtMenu does not touch it.
void DemoScene::Focus(const Vec3& point, float orthographicSize) {
    const Quat rotation = camera_->LocalRotation();
    camera_->SetLocalPosition(point - (rotation * VEC_FORWARD) * CAMERA_DISTANCE);
    camera_->GetComponent<Camera>()->orthographicSize = orthographicSize;
}

void DemoScene::BuildUi(Renderer& renderer, Vec2 screen) {
    const TextureHandle coin = renderer.CreateTexture(CoinIcon(64));
    // The icon item below finds its texture by this name, so the two strings must match.
    renderer.RegisterImage("icon.coin", coin);
    const float w = screen.x;
    const float h = screen.y;
    // The radius is half of the height 58, which makes the ends of the bar half circles.
    ui_.items.push_back(Box({14, 14, w - 28, 58}, {0.06f, 0.08f, 0.12f, 0.72f}, 29));
    ui2d::DrawItem icon;
    icon.kind = ui2d::DrawItem::Kind::Image;
    icon.rect = {24, 21, 44, 44};
    icon.imageId = "icon.coin";
    ui_.items.push_back(icon);
    ui_.items.push_back(Label({76, 14, 120, 58}, "12", 24, {1, 0.86f, 0.4f, 1}, ui2d::TextAlign::Left));
    ui_.items.push_back(Label({0, 14, w, 58}, "YOUR TURN", 24, {1, 1, 1, 1}));
    ui_.items.push_back(Box({w - 66, 21, 44, 44}, {1, 1, 1, 0.14f}, 22));
    ui_.items.push_back(Label({w - 66, 21, 44, 44}, "II", 20, {1, 1, 1, 1}));

    // Two buttons share the width left by three gaps of 22. At w = 540 each is 237 wide: the first
    // spans 22 to 259, the second 281 to 518.
    const float buttonWidth = (w - 3 * 22) / 2;
    AddButton(ui_, {22, h - 104, buttonWidth, 74}, {0.22f, 0.74f, 0.36f, 1}, {0.12f, 0.5f, 0.22f, 1}, "ROLL");
    AddButton(ui_, {44 + buttonWidth, h - 104, buttonWidth, 74}, {0.98f, 0.6f, 0.16f, 1},
              {0.72f, 0.38f, 0.06f, 1}, "PASS");
    // Centred by subtracting half of its width 184. Its lower edge is at h - 116, which leaves 12
    // above the buttons.
    ui_.items.push_back(Box({w * 0.5f - 92, h - 150, 184, 34}, {0, 0, 0, 0.45f}, 17));
    ui_.items.push_back(Label({w * 0.5f - 92, h - 150, 184, 34}, "Selected: 150", 18, {1, 1, 1, 0.95f}));
}

void DemoScene::RenderFrame() {
    scene_.Tick();
}

}  // namespace sixdice::render
