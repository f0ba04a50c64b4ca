/*
 * Queues the label's text for drawing, with its font size converted from interface units to window
 * pixels.
 */
#include "platform/ui2d/TextLabel.h"

namespace sixdice::ui2d {

void TextLabel::AddTo(DrawList& list, const ElementPlacement& placement) const {
    // An empty label adds no item to the list.
    if (text.empty()) {
        return;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = placement.windowRect;
    item.color = EffectiveColor(placement.alpha);
    item.text = text;
    item.fontSize = fontSize * placement.scale;
    item.align = align;
    list.items.push_back(std::move(item));
}

}  // namespace sixdice::ui2d
