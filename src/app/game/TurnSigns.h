#pragma once

#include "platform/core/Component.h"
#include "rules/GameOptions.h"

namespace sixdice {

class BoardGroupManager;

namespace render {
struct TableView;
}

namespace game {

// What the table says about the turn: the score board of the side to play glows, and a bust shows
// "Bust" over the felt for a moment.
class TurnSigns : public Component {
public:
    static constexpr const char* BUST_TEXT = "Bust";
    static constexpr double BUST_SHOWN_SECONDS = 2.0;

    BoardGroupManager* boards = nullptr;
    render::TableView* view = nullptr;
    Entity* bustSign = nullptr;

    void ShowBust(PlayerType side);
    // The board (0 near, 1 far) marked as the side to play; -1 for none.
    int MarkedBoard() const { return markedBoard_; }

protected:
    void Update() override;

private:
    void MarkBoard(int board);

    int markedBoard_ = -1;
    double bustShownUntil_ = 0.0;
};

}  // namespace game
}  // namespace sixdice
