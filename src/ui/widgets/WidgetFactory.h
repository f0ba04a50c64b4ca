#pragma once

#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/ui2d/DrawList.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

class CanvasPage;
class Entity;

namespace ui2d {
class Button;
class Image;
class TextLabel;
}  // namespace ui2d

namespace widgets {

// A button entity holds the Button; its look is in its children (lip, then face with the label), so
// switching the children off leaves nothing to see or tap.
struct ButtonParts {
    Entity* entity = nullptr;
    ui2d::Button* button = nullptr;
    ui2d::Image* face = nullptr;
    ui2d::TextLabel* label = nullptr;
};

struct ButtonStyle {
    ui2d::Color face;
    ui2d::Color text;
    float fontSize;
};

ButtonStyle PrimaryButton();
ButtonStyle AccentButton();
ButtonStyle SecondaryButton();
ButtonStyle DangerButton();

// The pages' slide: quick out of the start, settling gently into place.
AnimationCurve SlideCurve();

ui2d::Color Darker(const ui2d::Color& c, float factor);
// The darker edge under a button's face.
ui2d::Color LipColor(const ButtonStyle& style);

// An element filling its parent, with `inset` units free on every side.
Entity& AddStretched(Entity& parent, const std::string& name, float inset = 0.0f);
// An element of fixed size at an anchor of its parent (the pivot follows the anchor).
Entity& AddPinned(Entity& parent, const std::string& name, Vec2 anchor, Vec2 size,
                  Vec2 position = Vec2(0.0f));

// A rounded panel with a thin lighter edge, as the pages and overlay cards use.
ui2d::Image& AddPanelLook(Entity& panel, const ui2d::Color& color = theme::PANEL,
                          float radius = theme::PANEL_RADIUS);
ui2d::TextLabel& AddLabel(Entity& element, const std::string& text, float fontSize, const ui2d::Color& color);
// Lines of text one under the other from `top`, centred in `width`; answers the y under the last.
float AddTextLines(Entity& parent, const std::string& name, const std::vector<std::string>& lines, float top,
                   float width, float fontSize, const ui2d::Color& color);
// A small flat die face showing `value` (1..6) in pips, as decoration.
Entity& AddDieFace(Entity& parent, const std::string& name, int value, Vec2 anchor, float size,
                   Vec2 position);
ButtonParts AddButton(Entity& parent, const std::string& name, const std::string& text,
                      const ButtonStyle& style, Vec2 anchor, Vec2 size, Vec2 position = Vec2(0.0f));
// A button of an option row: its first image is a gold ring around it, the chosen option's mark.
ButtonParts AddOptionButton(Entity& parent, const std::string& name, const std::string& text, Vec2 anchor,
                            Vec2 size, Vec2 position);
// The ring of an option, on its own: for rows whose marks live apart from the buttons.
Entity& AddOptionRing(Entity& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position);

// A menu card, authored one screen height below the middle of the screen, and the slide that brings
// it up; the card's title with the gold rule under it.
Entity& AddPageCard(Entity& pagesLayer, const std::string& name, Vec2 size);
CanvasPage& AddSlidingPage(Entity& card);
void AddCardTitle(Entity& card, const std::string& text);

}  // namespace widgets
}  // namespace sixdice
