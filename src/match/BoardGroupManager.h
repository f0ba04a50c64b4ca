#pragma once

#include <map>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"

namespace sixdice {

class DiceGroup;
class Entity;
namespace ui2d {
class TextLabel;
}

// One score board: three labels.
struct BoardText {
    ui2d::TextLabel* banked = nullptr;
    ui2d::TextLabel* round = nullptr;
    ui2d::TextLabel* selected = nullptr;

    void SetPoints(const PlayerPointsStruct& playerPoints);
};

// One side's furniture: where its dice are thrown from, where its bust plank starts and where the
// next die set aside goes on its top rail.
struct BoardManager {
    PlayerType playerType = PlayerType::Player;
    DiceGroup* diceGroup = nullptr;
    Entity* bustPlankSpawnTransform = nullptr;
    Entity* topRailPlacementTransform = nullptr;
    Vec3 defaultTopRailPosition{0.0f};

    void SetupDefaultTopRailPosition();
    void ResetTopRailPlacement();
};

// The table's fixed furniture for both sides, the dice containers and the score boards.
class BoardGroupManager : public Component {
public:
    ui2d::TextLabel* winningScoreText = nullptr;
    BoardText playerBoardText;
    BoardText opponentBoardText;
    Entity* phantomDiceContainer = nullptr;
    Entity* realDiceContainer = nullptr;
    BoardManager playerBoardManager;
    BoardManager opponentBoardManager;
    std::map<PlayerType, BoardManager*> boards;

    static inline BoardGroupManager* singleton = nullptr;

    BoardText& BoardTextFor(PlayerType playerType);
    void SwapBoards();
    void ResetBoards();
    bool IsSwapped() const { return isSwapped; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool isSwapped = false;
};

}  // namespace sixdice
