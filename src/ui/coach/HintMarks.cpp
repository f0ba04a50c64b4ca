/*
 * Frames each rect in `dice` with four thin boxes appended to the draw list, tinted by the
 * element's effective colour and scaled in thickness with the interface.
 */
#include "ui/coach/HintMarks.h"

namespace sixdice {

namespace {
constexpr float WIDTH = 4.0f;  // interface units
}

void HintMarks::AddTo(ui2d::DrawList& list, const ui2d::ElementPlacement& placement) const {
    const ui2d::Color color = EffectiveColor(placement.alpha) * MARK;
    const float w = WIDTH * placement.scale;
    for (const ui2d::Rect& die : dice) {
        // Grown by w on every side, so the frame lies outside the die: with w = 4, a die from 100
        // to 150 gets one from 96 to 154.
        const ui2d::Rect r{die.x - w, die.y - w, die.width + 2.0f * w, die.height + 2.0f * w};
        for (const ui2d::Rect& side : {ui2d::Rect{r.x, r.y, r.width, w}, ui2d::Rect{r.x, r.y + r.height - w, r.width, w},
                                       ui2d::Rect{r.x, r.y, w, r.height}, ui2d::Rect{r.x + r.width - w, r.y, w, r.height}}) {
            ui2d::DrawItem item;
            item.kind = ui2d::DrawItem::Kind::Box;
            item.rect = side;
            item.color = color;
            list.items.push_back(std::move(item));
        }
    }
}

}  // namespace sixdice
