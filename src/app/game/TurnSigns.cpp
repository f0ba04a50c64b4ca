/*
 * Times the bust sign and lights the frame of the board whose side is to play. ShowBust starts the
 * sign and Update takes it down; Update also works out the board each frame and leaves it to
 * MarkBoard to repaint when the answer changes.
 */
#include "app/game/TurnSigns.h"

#include "match/BoardGroupManager.h"
#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SetPieces.h"

namespace sixdice::game {

namespace {
// Warm gold on the frame of the board whose side is to play.
const Vec4 TO_PLAY_FRAME{0.95f, 0.72f, 0.22f, 1.0f};
const Vec4 TO_PLAY_GLOW{0.45f, 0.30f, 0.05f, 1.0f};
}  // namespace

void TurnSigns::ShowBust(PlayerType) {
    // A new bust restarts the time: signs asked for at 10.0 and 11.5 stay up until 13.5, not 12.0.
    bustShownUntil_ = GetScene().Time().realTime + BUST_SHOWN_SECONDS;
    if (bustSign != nullptr) {
        bustSign->SetActive(true);
    }
}

void TurnSigns::Update() {
    if (bustSign != nullptr && bustSign->ActiveSelf() && GetScene().Time().realTime >= bustShownUntil_) {
        bustSign->SetActive(false);
    }
    const GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr || !handler->gameInProgress.Get() || boards == nullptr) {
        // Without a running game the last mark is cleared, so no board goes on glowing.
        MarkBoard(-1);
        return;
    }
    // The near board is the local person's side: the other side when the table is swapped.
    const PlayerType nearSide = boards->IsSwapped() ? PlayerType::Opponent : PlayerType::Player;
    // On a swapped table the near side is the Opponent, so the Opponent's turn marks board 0 and
    // the Player's turn board 1.
    MarkBoard(handler->gameStateStruct.currentPlayerTurn == nearSide ? 0 : 1);
}

void TurnSigns::MarkBoard(int board) {
    // With no view the new board is not stored either, so the mark is still painted once a view is
    // set.
    if (board == markedBoard_ || view == nullptr) {
        return;
    }
    markedBoard_ = board;
    for (int side = 0; side < 2; ++side) {
        Entity* root = view->boards[static_cast<size_t>(side)].root;
        auto* frame = root != nullptr ? root->GetComponent<render::MeshRenderer>() : nullptr;
        if (frame == nullptr) {
            continue;
        }
        // Both frames go back to the plain look first, which takes the glow off the board marked
        // before.
        frame->material = render::SetPieceLooks::Board();
        if (side == board) {
            frame->material.color = TO_PLAY_FRAME;
            frame->material.emissionColor = TO_PLAY_GLOW;
            frame->material.emissionEnabled = true;
        }
    }
}

}  // namespace sixdice::game
