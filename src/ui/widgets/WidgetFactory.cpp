/*
 * Builds the interface's shared parts as small trees of entities under a given parent.
 * AddStretched and AddPinned create the entities and place them; the other builders add images,
 * labels and buttons on top. Sibling order matters, as later children cover earlier ones: a ring
 * goes in before the lip, and the lip before the face. AddPageCard and AddSlidingPage work as a
 * pair, the first parking a card off the canvas and the second giving it the slide that brings it
 * in.
 */
#include "ui/widgets/WidgetFactory.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice::widgets {

ui2d::Color LipColor(const ButtonStyle& style) {
    return Darker(style.face, 0.62f);
}

ButtonStyle PrimaryButton() {
    return ButtonStyle{theme::PRIMARY, theme::TEXT, theme::BUTTON_FONT};
}
ButtonStyle AccentButton() {
    return ButtonStyle{theme::ACCENT, theme::DARK_TEXT, theme::BUTTON_FONT};
}
ButtonStyle SecondaryButton() {
    return ButtonStyle{theme::SECONDARY, theme::TEXT, theme::BUTTON_FONT};
}
ButtonStyle DangerButton() {
    return ButtonStyle{theme::DANGER, theme::TEXT, theme::BUTTON_FONT};
}

// At half the time the curve already stands at 0.775. A starting slope above 3 would carry it past
// 1 before the end.
AnimationCurve SlideCurve() {
    // Hermite 0 -> 1 leaving at slope 2.2 and arriving flat: an ease-out that never overshoots.
    return AnimationCurve({Keyframe{0.0f, 0.0f, 0.0f, 2.2f}, Keyframe{1.0f, 1.0f, 0.0f, 0.0f}});
}

// Scales the colour channels without clamping and leaves alpha alone, so a translucent colour
// stays as translucent.
ui2d::Color Darker(const ui2d::Color& c, float factor) {
    return ui2d::Color{c.r * factor, c.g * factor, c.b * factor, c.a};
}

// A positive inset shrinks the child on each side; a negative one lets it stick out, as the
// selection ring does.
Entity& AddStretched(Entity& parent, const std::string& name, float inset) {
    Entity& e = parent.GetScene().CreateEntity(name, &parent);
    e.AddComponent<ui2d::RectTransform>().Stretch(inset);
    return e;
}

Entity& AddPinned(Entity& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position) {
    Entity& e = parent.GetScene().CreateEntity(name, &parent);
    e.AddComponent<ui2d::RectTransform>().Pin(anchor, size, position);
    return e;
}

// The border is the 3-unit rim of the edge image left uncovered by the fill. Taking 3 off the
// fill's radius keeps that rim even round the corners. The fill's image is returned, not the
// edge's.
ui2d::Image& AddPanelLook(Entity& panel, const ui2d::Color& color, float radius) {
    const float r = radius;
    auto& edge = panel.AddComponent<ui2d::Image>();
    edge.color = theme::PANEL_EDGE;
    edge.cornerRadius = r;
    Entity& fill = AddStretched(panel, "Fill", 3.0f);
    auto& image = fill.AddComponent<ui2d::Image>();
    image.color = color;
    image.cornerRadius = r - 3.0f;
    image.raycastTarget = false;
    return image;
}

ui2d::TextLabel& AddLabel(Entity& element, const std::string& text, float fontSize,
                          const ui2d::Color& color) {
    auto& label = element.AddComponent<ui2d::TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

// Returns the top for whatever follows: three lines at size 26 are 35.1 high each, so a top of 100
// comes back as 205.3. An empty list returns top unchanged, while an empty string still takes up a
// line.
float AddTextLines(Entity& parent, const std::string& name, const std::vector<std::string>& lines, float top,
                   float width, float fontSize, const ui2d::Color& color) {
    const float lineHeight = fontSize * 1.35f;
    for (size_t i = 0; i < lines.size(); ++i) {
        Entity& line = AddPinned(parent, name + " " + std::to_string(i + 1), Vec2(0.5f, 0.0f),
                                 Vec2(width, lineHeight), Vec2(0.0f, top));
        AddLabel(line, lines[i], fontSize, color);
        top += lineHeight;
    }
    return top;
}

Entity& AddDieFace(Entity& parent, const std::string& name, int value, Vec2 anchor, float size,
                   Vec2 position) {
    // Pip places on a 3 x 3 grid, row by row, for faces 1 to 6.
    static constexpr int PIPS[6][9] = {
        {0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {1, 0, 1, 0, 0, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1, 0, 1},
    };
    Entity& face = AddPinned(parent, name, anchor, Vec2(size), position);
    auto& body = face.AddComponent<ui2d::Image>();
    body.color = theme::TEXT;
    body.cornerRadius = size * 0.2f;
    body.raycastTarget = false;
    // Keeps the table index within 0 to 5: a value of 0 shows one pip, 9 shows six.
    const int pips = value < 1 ? 1 : (value > 6 ? 6 : value);
    const float cell = size / 3.0f;
    const float pip = size * 0.2f;
    for (int i = 0; i < 9; ++i) {
        if (PIPS[pips - 1][i] == 0) {
            continue;
        }
        // For size 60 a cell is 20 and a pip 12; i = 5 is column 2, row 1, centred at (50, 30), so
        // its corner goes to (44, 24).
        const Vec2 centre(cell * (static_cast<float>(i % 3) + 0.5f),
                          cell * (static_cast<float>(i / 3) + 0.5f));
        Entity& dot = AddPinned(face, "Pip", Vec2(0.0f), Vec2(pip), centre - Vec2(pip / 2.0f));
        auto& dotImage = dot.AddComponent<ui2d::Image>();
        dotImage.color = theme::PANEL;
        dotImage.cornerRadius = pip / 2.0f;
        dotImage.raycastTarget = false;
    }
    return face;
}

namespace {
constexpr float LABEL_INSET = 10.0f;
constexpr float RING_WIDTH = 5.0f;

// The entity must already have its RectTransform, since lip and face stretch to it. size serves
// only to proportion the shine, so it has to match the entity's own size.
ButtonParts AddButtonLook(Entity& entity, const std::string& text, const ButtonStyle& style, Vec2 size) {
    ButtonParts parts;
    parts.entity = &entity;

    Entity& lip = AddStretched(entity, "Lip");
    // Shifts the lip down so that 6 units of it show below the face, outside the entity's own
    // rectangle.
    lip.GetComponent<ui2d::RectTransform>()->anchoredPosition = Vec2(0.0f, theme::BUTTON_DEPTH);
    auto& lipImage = lip.AddComponent<ui2d::Image>();
    lipImage.color = LipColor(style);
    lipImage.cornerRadius = theme::BUTTON_RADIUS;

    Entity& face = AddStretched(entity, "Face");
    parts.face = &face.AddComponent<ui2d::Image>();
    parts.face->color = style.face;
    parts.face->cornerRadius = theme::BUTTON_RADIUS;

    Entity& shine =
        AddPinned(face, "Shine", Vec2(0.5f, 0.0f), Vec2(size.x - 24.0f, size.y * 0.32f), Vec2(0, 6));
    auto& shineImage = shine.AddComponent<ui2d::Image>();
    shineImage.color = ui2d::Color{1.0f, 1.0f, 1.0f, 0.14f};
    shineImage.cornerRadius = theme::BUTTON_RADIUS - 8.0f;
    shineImage.raycastTarget = false;

    // Inset, so a label set smaller to fit still keeps off the face's edges.
    Entity& label = AddStretched(face, "Label", LABEL_INSET);
    parts.label = &AddLabel(label, text, style.fontSize, style.text);

    parts.button = &entity.AddComponent<ui2d::Button>();
    // State colours act on the face's image; the lip keeps its colour.
    parts.button->targetGraphic = parts.face;
    // Opaque, so a disabled face does not show its lip through it.
    parts.button->colors.disabledColor = ui2d::Color{0.55f, 0.55f, 0.55f, 1.0f};
    return parts;
}

void AddRingLook(Entity& ring) {
    auto& image = ring.AddComponent<ui2d::Image>();
    image.color = theme::GOLD;
    // Adding the ring's width to the button's radius, 22 + 5 = 27, keeps the rim even round the
    // corners.
    image.cornerRadius = theme::BUTTON_RADIUS + RING_WIDTH;
    image.raycastTarget = false;
}
}  // namespace

ButtonParts AddButton(Entity& parent, const std::string& name, const std::string& text,
                      const ButtonStyle& style, Vec2 anchor, Vec2 size, Vec2 position) {
    return AddButtonLook(AddPinned(parent, name, anchor, size, position), text, style, size);
}

ButtonParts AddOptionButton(Entity& parent, const std::string& name, const std::string& text, Vec2 anchor,
                            Vec2 size, Vec2 position) {
    Entity& entity = AddPinned(parent, name, anchor, size, position);
    // Must be created before the lip and face: MultiSelect switches the first image inside a
    // button as its highlight, and being behind them the ring shows only as a rim.
    Entity& ring = AddStretched(entity, "Selected", -RING_WIDTH);
    AddRingLook(ring);
    ButtonStyle style = SecondaryButton();
    style.fontSize = theme::BODY_FONT;
    return AddButtonLook(entity, text, style, size);
}

Entity& AddOptionRing(Entity& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position) {
    // Takes the button's own size and adds 5 units a side, so 100 x 60 becomes 110 x 70.
    Entity& ring = AddPinned(parent, name, anchor, size + Vec2(2.0f * RING_WIDTH), position);
    AddRingLook(ring);
    return ring;
}

Entity& AddPageCard(Entity& pagesLayer, const std::string& name, Vec2 size) {
    // One canvas height below the centre: an 856-high card then has its top at 1012, beyond the
    // 960 canvas.
    Entity& card = AddPinned(pagesLayer, name, Vec2(0.5f), size, Vec2(0.0f, theme::REFERENCE_HEIGHT));
    AddPanelLook(card);
    return card;
}

CanvasPage& AddSlidingPage(Entity& card) {
    ShowableSettings slide;
    // Cancels the offset set in AddPageCard, 960 - 960 = 0, so the shown card is centred. Changing
    // one without the other would leave it off centre.
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = SlideCurve();
    slide.isShowing = false;
    return card.AddComponent<CanvasPage>(slide);
}

void AddCardTitle(Entity& card, const std::string& text) {
    const Vec2 top(0.5f, 0.0f);
    Entity& title = AddPinned(card, "Title", top, Vec2(420.0f, 64.0f), Vec2(0.0f, 36.0f));
    AddLabel(title, text, theme::TITLE_FONT, theme::TEXT);
    // The title ends at 100 and the divider at 114, so a card's content has to start below that.
    Entity& divider = AddPinned(card, "Divider", top, Vec2(120.0f, 6.0f), Vec2(0.0f, 108.0f));
    auto& dividerImage = divider.AddComponent<ui2d::Image>();
    dividerImage.color = theme::GOLD;
    dividerImage.cornerRadius = 3.0f;
    dividerImage.raycastTarget = false;
}

}  // namespace sixdice::widgets
