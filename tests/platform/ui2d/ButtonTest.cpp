/*
 * Drives a button with pointer events sent through the canvas and watches two results: how many
 * clicks it reports and the colour it is drawn in. A click needs a press and a release by the same
 * pointer, both over the button, with the button usable when the release comes. The colour is read
 * from a freshly built draw list, because the tint is applied while drawing and does not change
 * the graphic itself.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/CanvasGroup.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice::ui2d {
namespace {

class ButtonTest : public UiFixture {
protected:
    // Members are initialised in the order of their declaration, so entity must stay declared
    // before image and button, which are added to it.
    ButtonTest()
        : entity(Element("Button", nullptr, Vec2(0.5f), Vec2(200, 80))),
          image(entity.AddComponent<Image>()),
          button(entity.AddComponent<Button>()) {
        image.color = Color{0.2f, 0.4f, 0.8f, 1.0f};
        button.m_OnClick.AddListener([this] { ++clicks; });
    }

    void Send(PointerEvent::Type type, Vec2 position) { canvas.HandlePointerEvent({type, position, 0}); }

    // Expects a single drawn item; a test that draws more has to build its own list.
    Color DrawnColor() {
        DrawList list;
        canvas.BuildDrawList(list);
        EXPECT_EQ(list.items.size(), 1u);
        return list.items.empty() ? Color{} : list.items.front().color;
    }

    // The button is centred in a 540 x 960 canvas and covers x 170 to 370 and y 440 to 520, so off
    // lies 180 below its lower edge.
    Vec2 on{270.0f, 480.0f};
    Vec2 off{270.0f, 700.0f};
    Entity& entity;
    Image& image;
    Button& button;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksOnceWhenReleasedOverIt) {
    Send(PointerEvent::Type::Down, on);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button.IsPressed());
    // The button reaches 100 to either side of its centre, so a drift of 30 stays on it.
    Send(PointerEvent::Type::Move, on + Vec2(30.0f, 0.0f));
    Send(PointerEvent::Type::Up, on + Vec2(30.0f, 0.0f));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(ButtonTest, ReleasingElsewhereOrPressingElsewhereDoesNotClick) {
    Send(PointerEvent::Type::Down, on);
    Send(PointerEvent::Type::Move, off);
    Send(PointerEvent::Type::Up, off);
    // The reverse case: the release is over the button, but the press began elsewhere.
    Send(PointerEvent::Type::Down, off);
    Send(PointerEvent::Type::Move, on);
    Send(PointerEvent::Type::Up, on);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, NotInteractableTakesTheTapButDoesNothing) {
    button.SetInteractable(false);
    // The tap counts as taken although nothing happens, so it does not fall through to what lies
    // behind the canvas.
    EXPECT_TRUE(Tap(on));
    EXPECT_EQ(clicks, 0);

    // Switched off in the middle of a press: the release must not click either.
    button.SetInteractable(true);
    Send(PointerEvent::Type::Down, on);
    button.SetInteractable(false);
    Send(PointerEvent::Type::Up, on);
    EXPECT_EQ(clicks, 0);

    button.SetInteractable(true);
    EXPECT_TRUE(Tap(on));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, StatesTintTheTargetGraphic) {
    button.colors.disabledColor = Color{0.5f, 0.5f, 0.5f, 0.5f};
    button.colors.pressedColor = Color{0.8f, 0.8f, 0.8f, 1.0f};
    EXPECT_EQ(DrawnColor(), (Color{0.2f, 0.4f, 0.8f, 1.0f}));

    button.SetInteractable(false);
    const Color disabled = DrawnColor();
    // The state colour multiplies the image's own: 0.2 * 0.5 = 0.1 for red, 0.8 * 0.5 = 0.4 for
    // blue, 1 * 0.5 = 0.5 for alpha.
    EXPECT_FLOAT_EQ(disabled.r, 0.1f);
    EXPECT_FLOAT_EQ(disabled.b, 0.4f);
    EXPECT_FLOAT_EQ(disabled.a, 0.5f);
    EXPECT_EQ(image.color, (Color{0.2f, 0.4f, 0.8f, 1.0f}));  // the authored colour stays

    button.SetInteractable(true);
    Send(PointerEvent::Type::Down, on);
    // Pressed green is 0.4 * 0.8 = 0.32.
    EXPECT_FLOAT_EQ(DrawnColor().g, 0.32f);
    Send(PointerEvent::Type::Move, off);  // dragged off: looks released
    EXPECT_FLOAT_EQ(DrawnColor().g, 0.4f);
    Send(PointerEvent::Type::Up, off);
}

TEST_F(ButtonTest, TintGoesToAnAssignedTargetGraphic) {
    Entity& labelEntity = FullScreen("Label", &entity);
    auto& label = labelEntity.AddComponent<TextLabel>();
    label.text = "Pass";
    button.targetGraphic = &label;
    button.SetInteractable(false);
    DrawList list;
    canvas.BuildDrawList(list);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_FLOAT_EQ(list.items[0].color.a, 1.0f);  // the button's own image is untouched
    EXPECT_FLOAT_EQ(list.items[1].color.a, 0.5f);
}

TEST_F(ButtonTest, LockedAlphaGroupDisablesAndGreysEverythingBelow) {
    Entity& page = FullScreen("Page");
    entity.SetParent(&page, false);
    auto& group = page.AddComponent<CanvasGroup>();
    group.interactable = false;
    EXPECT_TRUE(Tap(on));
    EXPECT_EQ(clicks, 0);
    // The group's own alpha was not touched; the half comes from the button's default disabled
    // colour.
    EXPECT_FLOAT_EQ(DrawnColor().a, 0.5f);
    // The button is not told of this change, so it has to ask its groups when it is used.
    group.interactable = true;
    EXPECT_TRUE(Tap(on));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ClickHandlerMayDestroyOrHideTheButton) {
    // Runs after the counting listener and hides the button while its click is still being
    // delivered.
    button.m_OnClick.AddListener([this] { entity.SetActive(false); });
    EXPECT_TRUE(Tap(on));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Tap(on));

    entity.SetActive(true);
    Send(PointerEvent::Type::Down, on);
    // The button goes away between press and release. The references entity, image and button must
    // not be used after this.
    scene.Destroy(entity);
    scene.Tick();
    // The release still belongs to the canvas, because its press began there.
    EXPECT_TRUE(canvas.HandlePointerEvent({PointerEvent::Type::Up, on, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, EachPointerKeepsItsOwnPress) {
    Entity& other = Element("Other", nullptr, Vec2(0, 0), Vec2(100, 100));
    other.AddComponent<Image>();
    auto& otherButton = other.AddComponent<Button>();
    int otherClicks = 0;
    otherButton.m_OnClick.AddListener([&] { ++otherClicks; });

    // The two presses overlap, and the second pointer lets go first; a single shared press would
    // lose one of the clicks.
    canvas.HandlePointerEvent({PointerEvent::Type::Down, on, 0});
    canvas.HandlePointerEvent({PointerEvent::Type::Down, Vec2(50.0f, 50.0f), 1});
    canvas.HandlePointerEvent({PointerEvent::Type::Up, Vec2(50.0f, 50.0f), 1});
    canvas.HandlePointerEvent({PointerEvent::Type::Up, on, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(ButtonTest, SecondDownWithoutAnUpDropsTheFirstPress) {
    Send(PointerEvent::Type::Down, on);
    // Stands for a lost release: the new press replaces the old one, so the release below has
    // nothing to match.
    Send(PointerEvent::Type::Down, off);
    Send(PointerEvent::Type::Up, on);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace sixdice::ui2d
