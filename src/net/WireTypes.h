#pragma once

#include "platform/netfw/Serialize.h"
#include "progression/PlayerCollectedDie.h"
#include "progression/PlayerData.h"
#include "rules/GameOptions.h"

namespace sixdice {

// The replicated records, field by field in wire order. Signed ints travel packed as their bit
// pattern, enumerations as int32, so the order here is the protocol: never reorder.

template <Stream S>
void Serialize(S& s, RewardRateModifiers& value) {
    Serialize(s, value.global);
    Serialize(s, value.rarity);
}

template <Stream S>
void Serialize(S& s, GameOptions& value) {
    Serialize(s, value.gameType);
    Serialize(s, value.rewardRateModifiers);
    Serialize(s, value.winningScore);
    Serialize(s, value.firstTurn);
    Serialize(s, value.pointsToStart);
    Serialize(s, value.komi);
    Serialize(s, value.againstAI);
    Serialize(s, value.tokenCost);
}

template <Stream S>
void Serialize(S& s, PlayerPointsStruct& value) {
    Serialize(s, value.bankedPoints);
    Serialize(s, value.roundPoints);
    Serialize(s, value.selectedPoints);
}

template <Stream S>
void Serialize(S& s, GameStateStruct& value) {
    Serialize(s, value.gameOptions);
    Serialize(s, value.currentPlayerTurn);
    Serialize(s, value.playerPoints);
    Serialize(s, value.opponentPoints);
}

template <Stream S>
void Serialize(S& s, PlayerCollectedDie& value) {
    Serialize(s, value.dieId);
    Serialize(s, value.quantity);
}

template <Stream S>
void Serialize(S& s, PlayerData& value) {
    Serialize(s, value.version);
    Serialize(s, value.name);
    Serialize(s, value.playDiceIds);
    Serialize(s, value.diceCollection);
}

}  // namespace sixdice
