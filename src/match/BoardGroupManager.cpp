/*
 * Keeps the two sides' score labels and top rail positions, and the swap between the two seats.
 * Start records the rails' resting positions and fills boards; from then on BoardTextFor picks a
 * label set by side and swap state, while SwapBoards and ResetBoards change that state and turn
 * the phantom dice to match.
 */
#include "match/BoardGroupManager.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/core/Singleton.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

namespace {
void Show(ui2d::TextLabel* label, int value) {
    if (label != nullptr) {
        label->text = std::to_string(value);
    }
}
}  // namespace

void BoardText::SetPoints(const PlayerPointsStruct& playerPoints) {
    Show(banked, playerPoints.bankedPoints);
    Show(round, playerPoints.roundPoints);
    Show(selected, playerPoints.selectedPoints);
}

void BoardManager::SetupDefaultTopRailPosition() {
    if (topRailPlacementTransform != nullptr) {
        // Must run while the rail marker is still at its starting place, because
        // ResetTopRailPlacement returns it to what is stored here.
        defaultTopRailPosition = topRailPlacementTransform->Position();
    }
}

void BoardManager::ResetTopRailPlacement() {
    if (topRailPlacementTransform != nullptr) {
        topRailPlacementTransform->SetPosition(defaultTopRailPosition);
    }
}

void BoardGroupManager::Awake() {
    ClaimSingleton(singleton, this);
}

void BoardGroupManager::Start() {
    isSwapped = false;
    playerBoardManager.SetupDefaultTopRailPosition();
    opponentBoardManager.SetupDefaultTopRailPosition();
    boards[PlayerType::Player] = &playerBoardManager;
    boards[PlayerType::Opponent] = &opponentBoardManager;
}

void BoardGroupManager::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

BoardText& BoardGroupManager::BoardTextFor(PlayerType playerType) {
    // Not swapped, Player gets playerBoardText. Swapped, true != true is false, so Player gets
    // opponentBoardText and Opponent gets playerBoardText.
    const bool near = (playerType == PlayerType::Player) != isSwapped;
    return near ? playerBoardText : opponentBoardText;
}

void BoardGroupManager::SwapBoards() {
    isSwapped = true;
    if (phantomDiceContainer != nullptr) {
        phantomDiceContainer->SetLocalRotation(EulerDegrees(Vec3(0.0f, 180.0f, 0.0f)));
    }
}

void BoardGroupManager::ResetBoards() {
    isSwapped = false;
    if (phantomDiceContainer != nullptr) {
        phantomDiceContainer->SetLocalRotation(EulerDegrees(Vec3(0.0f)));
    }
}

}  // namespace sixdice
