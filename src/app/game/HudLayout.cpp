/*
 * Turns the 3D table into canvas rectangles and arranges the in-game controls around them. Each
 * Update projects the score boards and top rails through the camera, then places the side bars,
 * the pause and settings buttons, the tab slots and the name tags, and finally hands the selection
 * HUD its limits. The projection helpers return an empty rectangle, the origin or zero when the
 * camera, canvas or view they need is missing, so callers outside the frame update can use them
 * early. Nothing is cached between frames: a camera move or a resize shows up at the next Update.
 * Canvas y runs downwards throughout, so a smaller y is higher on the screen.
 */
#include "app/game/HudLayout.h"

#include <algorithm>

#include "app/game/SelectionHud.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "table/Constants.h"
#include "ui/builders/InGameControlsBuilder.h"
#include "ui/controls/TabButton.h"
#include "ui/widgets/Theme.h"

namespace sixdice::game {

namespace {

constexpr float GAP = 8.0f;
constexpr float TAB_GAP = 10.0f;
constexpr float TOP_BUTTON_HEIGHT = 80.0f;
constexpr float PAUSE_WIDTH = 84.0f;
constexpr float SETTINGS_WIDTH = 180.0f;
constexpr float TAB_HEIGHT = 112.0f;
constexpr float CLASSIC_TAB_WIDTH = 234.0f;
constexpr float SIDE_TAB_WIDTH = 210.0f;
// The smallest band under the near board that takes the tabs; a thinner one leaves them beside it.
constexpr float SMALLEST = 48.0f;

// The component is dereferenced unchecked, so an entity passed here must carry a RectTransform.
ui2d::RectTransform& RectOf(Entity& e) {
    return *e.GetComponent<ui2d::RectTransform>();
}

// Top-left pinned, in the parent's units.
void PlaceAt(Entity& e, const ui2d::Rect& r) {
    RectOf(e).Pin(Vec2(0.0f), Vec2(r.width, r.height), Vec2(r.x, r.y));
}

// Keeps the size, moves the top-left corner.
void MoveTo(Entity& e, const ui2d::Rect& r) {
    RectOf(e).Pin(Vec2(0.0f), RectOf(e).sizeDelta, Vec2(r.x, r.y));
}

// A button made by the widget factory, at a new size: its shine and its label follow.
void SizeButton(Entity& button, Vec2 size, float baseFont) {
    RectOf(button).sizeDelta = size;
    // The parts are found by child name; a button lacking one keeps its new outer size and the
    // missing part is skipped.
    Entity* face = button.FindChild("Face");
    if (face == nullptr) {
        return;
    }
    if (Entity* shine = face->FindChild("Shine")) {
        RectOf(*shine).sizeDelta = Vec2(std::max(0.0f, size.x - 24.0f), size.y * 0.32f);
    }
    Entity* labelEntity = face->FindChild("Label");
    auto* label = labelEntity != nullptr ? labelEntity->GetComponent<ui2d::TextLabel>() : nullptr;
    if (label != nullptr) {
        // About six tenths of an em a letter, a little room at the sides.
        const float letters = static_cast<float>(std::max<size_t>(label->text.size(), 1));
        // The smallest of three limits wins: the base font, the width and the height. At 84 by 80
        // with four letters the width allows 72 / 2.48, about 29, and the height 48. Starting from
        // the base font each time, not from the current size, lets a label grow back when its
        // button does. The floor of one letter avoids dividing by zero on an empty label.
        label->fontSize = std::min({baseFont, (size.x - 12.0f) / (0.62f * letters), size.y * 0.6f});
    }
}

void SizeTab(TabButton* tab, Vec2 size) {
    if (tab != nullptr) {
        SizeButton(tab->GetEntity(), size, theme::TAB_FONT);
    }
}

}  // namespace

// Projects the box's eight corners and returns the upright rectangle around them, which holds the
// whole box while it lies in front of the camera. Camera and canvas are not checked here, so
// callers must do it first.
ui2d::Rect HudLayout::Project(const Mat4& toWorld, const Vec3& halfSize) const {
    // Inverted extremes, so the first corner replaces both.
    Vec2 low(1e9f);
    Vec2 high(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks the sign on one axis: i = 5 gives +x, -y, +z.
        const Vec3 corner((i & 1) ? halfSize.x : -halfSize.x, (i & 2) ? halfSize.y : -halfSize.y,
                          (i & 4) ? halfSize.z : -halfSize.z);
        const Vec3 world = Vec3(toWorld * Vec4(corner, 1.0f));
        const Vec3 screen = camera->WorldToScreenPoint(world);
        const Vec2 point = canvas->WindowToCanvas(Vec2(screen.x, screen.y));
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    return ui2d::Rect{low.x, low.y, high.x - low.x, high.y - low.y};
}

std::vector<ui2d::Rect> HudLayout::DiceOnScreen() const {
    std::vector<ui2d::Rect> rects;
    if (camera == nullptr || canvas == nullptr || controls == nullptr) {
        return rects;
    }
    for (Entity* die : GetScene().FindAllWithTag(Constants::TAGS::DIE)) {
        if (die->ActiveInHierarchy()) {
            rects.push_back(Project(die->LocalToWorld(), Vec3(table.dieSize * 0.5f)));
        }
    }
    return rects;
}

ui2d::Rect HudLayout::BoardRect(size_t side) const {
    const Entity* board = view != nullptr ? view->boards[side].root : nullptr;
    if (board == nullptr || camera == nullptr || canvas == nullptr) {
        return {};
    }
    // The 0.5 scales the whole vector, so these are full extents; the board's y size lies along
    // world z.
    return Project(board->LocalToWorld(), Vec3(table.boardSize.x, 0.6f, table.boardSize.y) * 0.5f);
}

ui2d::Rect HudLayout::RailRect(size_t side) const {
    if (view == nullptr || camera == nullptr || canvas == nullptr) {
        return {};
    }
    // The ledge with a row of set-aside dice standing on it.
    const Vec3 middle = view->topRailSurfaces[side] + Vec3(0.0f, table.dieSize * 0.5f, 0.0f);
    // Raised by half a die and half a die in half height, the box reaches from the ledge to one
    // die above it. It is only translated, so it stays aligned to the world axes.
    const Vec3 half(table.feltSize.x * 0.5f + table.railWidth, table.dieSize * 0.5f,
                    table.topRailDepth * 0.5f);
    return Project(glm::translate(Mat4(1.0f), middle), half);
}

ui2d::Rect HudLayout::FeltRect() const {
    const Entity* felt = view != nullptr ? view->felt : nullptr;
    if (felt == nullptr || camera == nullptr || canvas == nullptr) {
        return {};
    }
    // No height: the felt is projected as a flat sheet.
    return Project(felt->LocalToWorld(), Vec3(table.feltSize.x * 0.5f, 0.0f, table.feltSize.y * 0.5f));
}

Vec2 HudLayout::CanvasPointOf(const Vec3& world) const {
    if (camera == nullptr || canvas == nullptr) {
        return Vec2(0.0f);
    }
    const Vec3 screen = camera->WorldToScreenPoint(world);
    return canvas->WindowToCanvas(Vec2(screen.x, screen.y));
}

int HudLayout::DiceInBand(float top, float bottom) const {
    if (camera == nullptr || canvas == nullptr) {
        return 0;
    }
    const ui2d::Rect felt = FeltRect();
    // Half a die's width on the canvas, measured at the world origin and used for every die, so
    // perspective makes it an approximation elsewhere.
    const float halfDie =
        (CanvasPointOf(Vec3(table.dieSize, 0.0f, 0.0f)) - CanvasPointOf(Vec3(0.0f))).x * 0.5f;
    int count = 0;
    for (const Entity* die : camera->GetScene().FindAllWithTag("Die")) {
        const Vec2 at = CanvasPointOf(die->Position());
        // With a band from 100 to 200 and a half die of 20, a middle at 85 counts and one at 75
        // does not.
        if (felt.Contains(at.x, at.y) && at.y + halfDie >= top && at.y - halfDie <= bottom) {
            ++count;
        }
    }
    return count;
}

void HudLayout::PlaceNameTags() {
    for (size_t side = 0; side < nameTags.size(); ++side) {
        if (nameTags[side] == nullptr) {
            continue;
        }
        const ui2d::Rect board = BoardRect(side);
        // The near board's top edge and the far board's bottom edge are the ones facing the felt.
        const float edge = side == 0 ? board.y : board.y + board.height;
        auto& place = RectOf(*nameTags[side]);
        place.anchorMin = place.anchorMax = Vec2(0.0f);
        // A centred pivot makes the tag straddle the edge.
        place.pivot = Vec2(0.5f);
        place.anchoredPosition = Vec2(board.x + board.width * 0.5f, edge);
    }
}

ui2d::Rect HudLayout::Column() const {
    const Vec2 size = canvas != nullptr ? canvas->Size() : Vec2(0.0f);
    // A 1920 by 1080 canvas gives a column 607.5 wide starting at x = 656.25; a canvas narrower
    // than 9:16 is used in full.
    const float width = std::min(size.x, size.y * PORTRAIT_ASPECT);
    return ui2d::Rect{(size.x - width) * 0.5f, 0.0f, width, size.y};
}

void HudLayout::Update() {
    if (controls == nullptr || canvas == nullptr || camera == nullptr || view == nullptr) {
        return;
    }
    const ui2d::Rect column = Column();
    PlaceBars(column);
    PlaceTopButtons(BoardRect(1), RailRect(1), column);
    const ui2d::Rect nearRail = RailRect(0);
    PlaceTabs(BoardRect(0), nearRail, column);
    PlaceNameTags();
    if (selection != nullptr) {
        // Measured up from the canvas bottom: with a height of 1600 and the rail's top at 1200 it
        // is 408, one gap above the rail.
        selection->keepAboveBottom = canvas->Size().y - (nearRail.y - GAP);
        selection->canvasSize = canvas->Size();
        selection->diceOnScreen = DiceOnScreen();
    }
}

void HudLayout::PlaceBars(const ui2d::Rect& column) {
    const Vec2 size = canvas->Size();
    const bool wide = column.width < size.x;
    if (leftBar != nullptr) {
        leftBar->SetActive(wide);
        PlaceAt(*leftBar, {0.0f, 0.0f, column.x, size.y});
    }
    if (rightBar != nullptr) {
        rightBar->SetActive(wide);
        PlaceAt(*rightBar, {column.x + column.width, 0.0f, size.x - column.x - column.width, size.y});
    }
}

void HudLayout::PlaceTopButtons(const ui2d::Rect& farBoard, const ui2d::Rect& farRail,
                                const ui2d::Rect& column) {
    const float left = column.x;
    const float right = column.x + column.width;
    Entity* ribbon = controls->ribbon;
    if (ribbon == nullptr || controls->pauseButton.entity == nullptr ||
        controls->settingsButton.entity == nullptr) {
        return;
    }
    RectOf(*ribbon).Stretch();
    const float above = std::min(farBoard.y, farRail.y);
    ui2d::Rect pause;
    ui2d::Rect settings;
    // Needs 96 units free. With 120 the buttons sit at y = 20, centred in the band.
    if (above >= TOP_BUTTON_HEIGHT + 2.0f * GAP) {
        // A band over the far board: the buttons at its corners, at full size.
        const float y = (above - TOP_BUTTON_HEIGHT) * 0.5f;
        pause = {left + theme::MARGIN, y, PAUSE_WIDTH, TOP_BUTTON_HEIGHT};
        settings = {right - theme::MARGIN - SETTINGS_WIDTH, y, SETTINGS_WIDTH, TOP_BUTTON_HEIGHT};
    } else {
        // Beside the far board, over its rail.
        const float top = std::max(0.0f, farBoard.y) + GAP * 0.5f;
        // Ends half a gap above the rail: a top of 44 and a rail at 110 leave a height of 62.
        const float height = std::min(TOP_BUTTON_HEIGHT, farRail.y - GAP * 0.5f - top);
        const float leftRoom = farBoard.x - left - 2.0f * GAP;
        const float rightRoom = right - (farBoard.x + farBoard.width) - 2.0f * GAP;
        pause = {left + GAP, top, std::min(leftRoom, PAUSE_WIDTH), height};
        const float settingsWidth = std::min(rightRoom, SETTINGS_WIDTH);
        settings = {right - GAP - settingsWidth, top, settingsWidth, height};
    }
    // Size comes before position, because MoveTo pins the button with whatever sizeDelta it
    // already has.
    SizeButton(*controls->pauseButton.entity, Vec2(pause.width, pause.height), theme::BUTTON_FONT);
    MoveTo(*controls->pauseButton.entity, pause);
    SizeButton(*controls->settingsButton.entity, Vec2(settings.width, settings.height), theme::BODY_FONT);
    MoveTo(*controls->settingsButton.entity, settings);
}

void HudLayout::PlaceTabs(const ui2d::Rect& nearBoard, const ui2d::Rect& nearRail, const ui2d::Rect& column) {
    if (controls->leftTabs == nullptr || controls->rightTabs == nullptr) {
        return;
    }
    const Vec2 size = canvas->Size();
    // The lower of the two bottom edges, so the band clears both board and rail.
    const float below = std::max(nearBoard.y + nearBoard.height, nearRail.y + nearRail.height);
    const float band = size.y - below - 2.0f * GAP;
    Vec2 slot;
    float slotTop = 0.0f;
    float inset = theme::MARGIN;
    // Two smallest tabs and the gap between them need 106 units.
    if (band >= 2.0f * SMALLEST + TAB_GAP) {
        // A band under the near board, tall enough for one-handed pairs.
        slot = Vec2(CLASSIC_TAB_WIDTH, std::min(band, 2.0f * TAB_HEIGHT + TAB_GAP));
        // A slot is capped at 234 high, two full tabs and their gap, and rests one gap above the
        // canvas bottom.
        slotTop = size.y - GAP - slot.y;
    } else {
        // Beside the near board, under its rail.
        const float top = std::max(nearBoard.y, nearRail.y + nearRail.height) + GAP;
        slot = Vec2(nearBoard.x - column.x - 2.0f * GAP, size.y - GAP - top);
        slotTop = size.y - GAP - slot.y;
        inset = GAP;
    }
    // These are canvas coordinates used as parent units, so the slots' parent has to cover the
    // canvas from its top-left corner.
    PlaceAt(*controls->leftTabs, {column.x + inset, slotTop, slot.x, slot.y});
    PlaceAt(*controls->rightTabs, {column.x + column.width - inset - slot.x, slotTop, slot.x, slot.y});
    const float single = std::min(TAB_HEIGHT, slot.y);
    // Two paired tabs share the slot's height: a slot of 150 gives 70 each, while a single tab
    // keeps its full 112.
    const float paired = std::min(TAB_HEIGHT, (slot.y - TAB_GAP) * 0.5f);
    const Vec2 classic(std::min(CLASSIC_TAB_WIDTH, slot.x), single);
    const Vec2 side(std::min(SIDE_TAB_WIDTH, slot.x), paired);
    for (TabButton* tab : {controls->classicRoll, controls->classicPass}) {
        SizeTab(tab, classic);
    }
    for (TabButton* tab :
         {controls->rightRoll, controls->rightPass, controls->leftRoll, controls->leftPass}) {
        SizeTab(tab, side);
    }
}

}  // namespace sixdice::game
