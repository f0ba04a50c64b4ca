/*
 * Queues the model for drawing with the element's rectangle, faded colour and rotation.
 */
#include "platform/ui2d/ModelView.h"

namespace sixdice::ui2d {

void ModelView::AddTo(DrawList& list, const ElementPlacement& placement) const {
    // A view with no model name adds no item at all.
    if (modelId.empty()) {
        return;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Model;
    item.rect = placement.windowRect;
    item.color = EffectiveColor(placement.alpha);
    item.imageId = modelId;
    item.modelRotation = rotation;
    list.items.push_back(std::move(item));
}

}  // namespace sixdice::ui2d
