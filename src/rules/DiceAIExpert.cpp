/*
 * Picks the computer's move by trying each non-empty subset of the thrown dice, scoring it, and
 * asking the table's turn values whether banking or throwing on wins more often afterwards. Choose
 * turns the dice entities into faces, lets ChooseFaces pick a bit mask and maps the mask back to
 * entities in the same order; Act reduces that choice to a roll or pass action.
 */
#include "rules/DiceAIExpert.h"

#include <array>
#include <bit>

#include "platform/core/Log.h"
#include "rules/ScoreSet.h"
#include "rules/ThrowOutcomes.h"
#include "rules/ThrowScore.h"

namespace sixdice {

namespace {
// Chances closer than this count as equal, so floating-point noise does not override the tie
// rules.
constexpr double SAME_CHANCE = 1e-12;
}

ExpertKeep DiceAIExpert::ChooseFaces(std::span<const int> faces, int bankedPoints, int turnPoints,
                                     int otherBankedPoints) const {
    return ChooseFaces(faces, table_->TurnFor(bankedPoints, otherBankedPoints), turnPoints);
}

ExpertKeep DiceAIExpert::ChooseFaces(std::span<const int> faces, const ExpertTable::Turn& turn,
                                     int turnPoints) const {
    const int count = static_cast<int>(faces.size());
    const int gameDice = table_->Rules().dice;
    if (count > gameDice) {
        Log::Error("DiceAIExpert: a throw of " + std::to_string(count) + " dice");
        return {};
    }
    ExpertKeep best;
    // Below any real chance, so the first scoring keep is taken.
    best.winProbability = -1.0;
    std::array<int, ThrowOutcomes::MAX_DICE> kept{};
    // Bit i stands for faces[i]: with three dice the masks run from 1 to 7, and mask 5 keeps the
    // first and third.
    for (unsigned mask = 1; mask < (1U << count); ++mask) {
        std::size_t size = 0;
        for (int i = 0; i < count; ++i) {
            if ((mask & (1U << i)) != 0) {
                kept[size++] = faces[static_cast<std::size_t>(i)];
            }
        }
        const int points = ThrowScore::OfFaces(std::span<const int>(kept.data(), size)).allSelectedScore;
        if (points <= 0) {
            continue;
        }
        const int left = count - std::popcount(mask);
        bool bank = false;
        // Keeping the whole throw earns a fresh throw with all the game's dice, hence gameDice
        // when none are left.
        const double chance = turn.AfterKeep(turnPoints + points, left == 0 ? gameDice : left, bank);
        // Equal chances: banking first, then more points; the first such keep in throw order otherwise.
        const bool better = chance > best.winProbability + SAME_CHANCE ||
                            (chance >= best.winProbability - SAME_CHANCE &&
                             (bank != best.bank ? bank : points > best.keepPoints));
        if (better) {
            best = {mask, points, bank, chance};
        }
    }
    if (best.keepMask == 0) {
        return {0, 0, false, -1.0};
    }
    return best;
}

ExpertChoice DiceAIExpert::Choose(const ScoreSetResult& thrown, int bankedPoints, int turnPoints,
                                  int otherBankedPoints) const {
    const std::vector<Entity*>& dice = thrown.diceObjects;
    std::vector<int> faces;
    faces.reserve(dice.size());
    for (Entity* die : dice) {
        faces.push_back(SimplifiedDie(die).faceValue);
    }
    const ExpertKeep keep = ChooseFaces(faces, bankedPoints, turnPoints, otherBankedPoints);
    // ChooseFaces has already logged this case.
    if (faces.size() > static_cast<std::size_t>(table_->Rules().dice)) {
        return {};
    }
    if (keep.keepMask == 0) {
        Log::Error("DiceAIExpert: asked to choose on a throw that scores nothing");
        // A bust passes the turn, so the chance left is the complement of the other side's at the
        // start of its turn.
        return {{}, 0, false, 1.0 - table_->WinProbability(otherBankedPoints, bankedPoints)};
    }
    ExpertChoice choice{{}, keep.keepPoints, keep.bank, keep.winProbability};
    for (std::size_t i = 0; i < dice.size(); ++i) {
        if ((keep.keepMask & (1U << i)) != 0) {
            choice.keep.push_back(dice[i]);
        }
    }
    return choice;
}

AIAction DiceAIExpert::Act(const ScoreSetResult& thrown, int bankedPoints, int turnPoints,
                           int otherBankedPoints) const {
    ExpertChoice choice = Choose(thrown, bankedPoints, turnPoints, otherBankedPoints);
    return {choice.bank ? AIActionType::Pass : AIActionType::Roll, std::move(choice.keep)};
}

}  // namespace sixdice
