/*
 * Drives a slider through the canvas's pointer events and checks the value it reports, the
 * listener calls it makes and the right anchor of its fill rectangle. The fixture lays out one
 * track 400 wide starting at x 70, so on the default range a press at x gives (x - 70) / 400. Each
 * listener call is appended to a list, which lets the tests compare notifications in order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/ui2d/Slider.h"

namespace sixdice::ui2d {
namespace {

class SliderTest : public UiFixture {
protected:
    SliderTest()
        : entity(Element("Slider", nullptr, Vec2(0, 0), Vec2(400, 40), Vec2(70, 100))),
          slider(entity.AddComponent<Slider>()),
          fill(FullScreen("Fill", &entity).GetComponent<RectTransform>()) {
        entity.AddComponent<Image>();
        slider.fillRect = fill;
        slider.m_OnValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }

    // x in window pixels along the track, which runs from 70 to 470.
    void Send(PointerEvent::Type type, float x) { canvas.HandlePointerEvent({type, Vec2(x, 120.0f), 0}); }

    // The constructor's initialisers run in this declaration order, and both slider and fill are
    // made from entity, so entity has to stay first.
    Entity& entity;
    Slider& slider;
    RectTransform* fill;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
    Send(PointerEvent::Type::Down, 170.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
    Send(PointerEvent::Type::Move, 370.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    // Dragging keeps working off the track, clamped to its ends.
    Send(PointerEvent::Type::Move, 900.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    // The value is already at its upper end, so this move changes nothing and adds no fourth entry
    // to changes.
    Send(PointerEvent::Type::Move, 950.0f);
    Send(PointerEvent::Type::Up, 950.0f);
    Send(PointerEvent::Type::Move, 70.0f);  // released: no longer follows
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(SliderTest, WholeNumberRangeLikeAVolumeSetting) {
    slider.minValue = 0.0f;
    slider.maxValue = 10.0f;
    slider.wholeNumbers = true;
    // A third of the way along gives 3.3 on the 0 to 10 range, which rounds to 3; the fill follows
    // the rounded value, 0.3, and not the pointer.
    Send(PointerEvent::Type::Down, 70.0f + 400.0f * 0.33f);
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
    EXPECT_NEAR(fill->anchorMax.x, 0.3f, 1e-6f);
    Send(PointerEvent::Type::Up, 0.0f);

    slider.SetValue(42.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
    // This is the one change missing from the list below, while 42 was reported as the clamped 10.
    slider.SetValueWithoutNotify(5.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
    EXPECT_EQ(changes, (std::vector<float>{3.0f, 10.0f}));
}

TEST_F(SliderTest, NotInteractableIgnoresThePointer) {
    slider.SetValue(0.5f);
    slider.SetInteractable(false);
    Send(PointerEvent::Type::Down, 70.0f);
    Send(PointerEvent::Type::Move, 470.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
}

}  // namespace
}  // namespace sixdice::ui2d
