#pragma once

#include <string>
#include <vector>

#include "platform/ui2d/Graphic.h"
#include "rules/GameReview.h"

namespace sixdice {

// Each side's chance to win across a game's turns, as two stepped lines over labelled axes: the chance
// holds through a turn and moves when the next begins. Drawn with the 2D layer's boxes and texts.
class WinChanceChart : public ui2d::Graphic {
public:
    static constexpr ui2d::Color PLAYER_LINE{0.98f, 0.518f, 0.141f, 1.0f};
    static constexpr ui2d::Color OPPONENT_LINE{0.337f, 0.643f, 1.0f, 1.0f};

    std::vector<TurnChance> chances;
    std::string playerName = "You";
    std::string opponentName = "Computer";

    WinChanceChart() { raycastTarget = false; }
    void AddTo(ui2d::DrawList& list, const ui2d::ElementPlacement& placement) const override;
    // Window pixels of the plotting area inside the chart's rect (axes at its left and bottom edges).
    static ui2d::Rect PlotArea(const ui2d::Rect& chart, float scale);
};

}  // namespace sixdice
