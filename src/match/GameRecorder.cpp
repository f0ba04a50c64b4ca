/*
 * Builds the record of a game on the host from three GameHandler signals: about to roll, about to
 * bank, and bust. Update notices a new handler and Follow moves the listeners over to it;
 * RecordThrow then reads the throw that still stands when a signal fires and adds it to the open
 * turn or to a new one.
 */
#include "match/GameRecorder.h"

#include <algorithm>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "rules/ScoreSet.h"

namespace sixdice {

void GameRecorder::Update() {
    GameHandler* handler = GameHandler::singleton;
    // The last handler is remembered by address, so the finished game's record stays readable
    // until another game replaces it.
    if (handler != following_ && handler != nullptr && handler->IsServer()) {
        Follow(*handler);
    }
}

void GameRecorder::Follow(GameHandler& handler) {
    following_ = &handler;
    record_.reset();
    willRoll_ = ScopedListener(handler.m_WillRoll, [this] { RecordThrow(true, false); });
    willPass_ = ScopedListener(handler.m_WillPass, [this] { RecordThrow(true, true); });
    didBust_ = ScopedListener(handler.m_DidBust, [this] { RecordThrow(false, false); });
}

void GameRecorder::RecordThrow(bool decided, bool bank) {
    GameHandler* handler = following_;
    if (handler == nullptr || GameHandler::singleton != handler) {
        return;
    }
    const GameStateStruct& state = handler->gameStateStruct;
    const PlayerType side = state.currentPlayerTurn;
    const DicePlayer* player =
        side == PlayerType::Opponent ? handler->opponentDicePlayer : handler->playerDicePlayer;
    // The game's first roll decides nothing: no throw stands yet.
    if (player == nullptr || !player->lastScoreSetResult || (decided && !handler->gameInProgress.Get())) {
        return;
    }
    RecordedThrow thrown;
    const std::vector<Entity*>& dice = player->lastScoreSetResult->diceObjects;
    const std::vector<Entity*> selected = player->SelectedDiceObjects();
    for (std::size_t i = 0; i < dice.size(); ++i) {
        thrown.faces.push_back(SimplifiedDie(dice[i]).faceValue);
        if (decided && std::find(selected.begin(), selected.end(), dice[i]) != selected.end()) {
            // Bit i stands for die i of the throw: keeping dice 0 and 3 gives 1 + 8 = 9. A bust
            // sets no bits.
            thrown.keepMask |= 1U << i;
        }
    }
    thrown.keepMask = GameRecord::CanonicalKeep(thrown.faces, thrown.keepMask);
    thrown.bank = decided && bank;
    if (!record_) {
        record_ = GameRecord::ForGame(state.gameOptions, side);
    }
    // A turn ends with a throw that kept nothing or was banked; after a throw that kept dice and
    // rolled on, the next one joins the same turn. Reading throws.back() relies on each new turn
    // receiving its first throw right below.
    const bool turnOver = record_->turns.empty() || record_->turns.back().throws.back().keepMask == 0 ||
                          record_->turns.back().throws.back().bank;
    if (turnOver) {
        record_->turns.push_back({side, {}});
    }
    record_->turns.back().throws.push_back(std::move(thrown));
    m_DidRecordThrow.Invoke(*record_);
}

}  // namespace sixdice
