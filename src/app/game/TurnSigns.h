#pragma once

#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui2d/DrawList.h"
#include "rules/GameOptions.h"

namespace sixdice {

class BoardGroupManager;

namespace render {
struct TableView;
}
namespace ui2d {
class TextLabel;
}

namespace game {

class HudLayout;

// What the table says about the turn: the score board of the side to play glows and each board is
// named ("You", "Computer", "Player 1" ...); a sign says whose turn it is when it changes, and shows
// "Bust" or "Hot dice!" for a moment, on the half of the felt away from the dice.
class TurnSigns : public Component {
public:
    static constexpr const char* BUST_TEXT = "Bust";
    static constexpr const char* HOT_DICE_TEXT = "Hot dice!";
    static constexpr double BUST_SHOWN_SECONDS = 2.0;
    static constexpr double TURN_SHOWN_SECONDS = 1.5;

    BoardGroupManager* boards = nullptr;
    render::TableView* view = nullptr;
    const HudLayout* hud = nullptr;
    Entity* sign = nullptr;
    ui2d::TextLabel* signText = nullptr;
    // The name tags of the near and the far board.
    std::array<ui2d::TextLabel*, 2> boardNames{};

    void ShowBust(PlayerType side);
    // A throw of `side` came to rest and scores: all six dice thrown again after some were set aside
    // is hot dice.
    void ThrowScored(PlayerType side);
    // The board (0 near, 1 far) marked as the side to play; -1 for none.
    int MarkedBoard() const { return markedBoard_; }
    const std::string& SignShown() const;

protected:
    void Update() override;

private:
    void MarkBoard(int board);
    void NameBoards();
    void Show(const std::string& text, const ui2d::Color& color, double seconds);
    void PlaceSign();
    int BoardOf(PlayerType side) const;

    int markedBoard_ = -1;
    double shownUntil_ = 0.0;
    int announcedTurn_ = -1;
    // The turn to name once the sign on show has gone.
    std::string pendingTurn_;
};

}  // namespace game
}  // namespace sixdice
