/*
 * Adds a cycling run of dots to the text its label had at Start.
 */
#include "ui/widgets/MarchingEllipsis.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void MarchingEllipsis::OnEnable() {
    ellipsis = "...";
}

void MarchingEllipsis::Start() {
    text = GetEntity().GetComponent<ui2d::TextLabel>();
    if (text != nullptr) {
        // Kept as the base of every step, so text given to the label later is overwritten.
        defaultText = text->text;
    }
}

void MarchingEllipsis::Update() {
    timer += GetScene().Time().realDeltaTime;
    if (timer <= delay) {
        return;
    }
    // OnEnable sets three dots, so the first step wraps to one.
    if (ellipsis.size() < 3) {
        ellipsis += ".";
    } else {
        ellipsis = ".";
    }
    if (text != nullptr) {
        text->text = defaultText + ellipsis;
    }
    timer = 0.0f;
}

}  // namespace sixdice
