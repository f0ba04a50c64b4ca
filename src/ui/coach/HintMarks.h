#pragma once

#include <vector>

#include "platform/ui2d/Graphic.h"

namespace sixdice {

// Square outlines round dice on screen: the coach's hint of which dice the expert keeps. The rects are
// window pixels, set each frame by whoever knows where the dice are drawn.
class HintMarks : public ui2d::Graphic {
public:
    static constexpr ui2d::Color MARK{0.337f, 0.643f, 1.0f, 1.0f};

    std::vector<ui2d::Rect> dice;

    HintMarks() { raycastTarget = false; }
    void AddTo(ui2d::DrawList& list, const ui2d::ElementPlacement& placement) const override;
};

}  // namespace sixdice
