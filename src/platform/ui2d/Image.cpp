/*
 * Appends one item per image, even a fully transparent one, with the corner radius converted from
 * interface units to window pixels.
 */
#include "platform/ui2d/Image.h"

namespace sixdice::ui2d {

void Image::AddTo(DrawList& list, const ElementPlacement& placement) const {
    DrawItem item;
    item.kind = imageId.empty() ? DrawItem::Kind::Box : DrawItem::Kind::Image;
    item.rect = placement.windowRect;
    item.color = EffectiveColor(placement.alpha);
    item.cornerRadius = cornerRadius * placement.scale;
    item.imageId = imageId;
    list.items.push_back(std::move(item));
}

}  // namespace sixdice::ui2d
