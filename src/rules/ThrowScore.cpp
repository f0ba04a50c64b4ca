#include "rules/ThrowScore.h"

#include <array>
#include <cstdint>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "rules/DieFace.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {

namespace {

constexpr int FACES = 6;
constexpr int MAX_TABLE_DICE = 6;
constexpr int RUN_LOW = 500;
constexpr int RUN_HIGH = 750;
constexpr int RUN_FULL = 1500;
// Every score is a multiple of this, so a table entry fits 16 bits.
constexpr int SCORE_STEP = 50;

using FaceCounts = std::array<int, FACES + 1>;  // [1..6] used

int GroupScore(int value, int count) {
    if (value == 1) {
        return count >= 3 ? ScoreSetResult::Doubler(1000, count - 3) : count * 100;
    }
    if (value == 5) {
        return count >= 3 ? ScoreSetResult::Doubler(500, count - 3) : count * 50;
    }
    return count >= 3 ? ScoreSetResult::Doubler(value * 100, count - 3) : 0;
}

// The rule book's totals on counts: a run when five or six dice are thrown, else each face's group.
ThrowScore Evaluate(const FaceCounts& counts, int diceCount) {
    int distinct = 0;
    for (int value = 1; value <= FACES; ++value) {
        distinct += counts[value] > 0 ? 1 : 0;
    }
    if (diceCount == 5 || diceCount == 6) {
        const bool lowFive =
            counts[1] > 0 && counts[2] > 0 && counts[3] > 0 && counts[4] > 0 && counts[5] > 0;
        int run = 0;
        int lowValue = 0;
        if (distinct == 6) {
            run = RUN_FULL;
        } else if (distinct == 5) {
            run = lowFive ? RUN_LOW
                          : (counts[2] > 0 && counts[3] > 0 && counts[4] > 0 && counts[5] > 0 ? RUN_HIGH : 0);
            lowValue = lowFive ? 1 : 2;
        }
        if (run > 0) {
            // At most one die is left beside a run; alone it scores as a single 1 or 5.
            int leftoverScore = 0;
            int leftoverScoring = 0;
            for (int value = 1; value <= FACES; ++value) {
                const int inRun = run == RUN_FULL || (value >= lowValue && value <= lowValue + 4) ? 1 : 0;
                const int left = counts[value] - inRun;
                const int score = left > 0 ? GroupScore(value, left) : 0;
                leftoverScore += score;
                leftoverScoring += score > 0 ? left : 0;
            }
            const int potential = run + leftoverScore;
            const int scoring = (run == RUN_FULL ? 6 : 5) + leftoverScoring;
            return {potential, scoring >= diceCount ? potential : 0};
        }
    }
    int potential = 0;
    int scoring = 0;
    for (int value = 1; value <= FACES; ++value) {
        const int score = GroupScore(value, counts[value]);
        if (score > 0) {
            potential += score;
            scoring += counts[value];
        }
    }
    return {potential, scoring >= diceCount ? potential : 0};
}

// Counts of at most six dice in base 7, face 1 lowest.
constexpr int TABLE_SIZE = 7 * 7 * 7 * 7 * 7 * 7;

struct Table {
    // potential / SCORE_STEP in the low bits, then whether every die scores.
    std::array<std::uint16_t, TABLE_SIZE> entries{};

    Table() {
        for (int key = 0; key < TABLE_SIZE; ++key) {
            FaceCounts counts{};
            int dice = 0;
            for (int value = 1, rest = key; value <= FACES; ++value, rest /= 7) {
                counts[value] = rest % 7;
                dice += counts[value];
            }
            if (dice > MAX_TABLE_DICE) {
                continue;
            }
            const ThrowScore score = Evaluate(counts, dice);
            entries[key] = static_cast<std::uint16_t>((score.potentialScore / SCORE_STEP) << 1 |
                                                      (score.allSelectedScore > 0 ? 1 : 0));
        }
    }
};

const Table& TheTable() {
    static const Table table;
    return table;
}

constexpr std::array<int, FACES + 1> PLACE{0, 1, 7, 49, 343, 2401, 16807};

ThrowScore Lookup(const FaceCounts& counts, int readDice, int diceCount) {
    if (diceCount > MAX_TABLE_DICE) {
        return Evaluate(counts, diceCount);
    }
    int key = 0;
    for (int value = 1; value <= FACES; ++value) {
        key += counts[value] * PLACE[value];
    }
    const std::uint16_t entry = TheTable().entries[static_cast<size_t>(key)];
    const int potential = (entry >> 1) * SCORE_STEP;
    // An unread die never scores; it also counts towards five or six thrown, which only a run
    // of the five read dice depends on, and that run is already in the entry.
    const bool allScore = (entry & 1u) != 0 && readDice == diceCount;
    return {potential, allScore ? potential : 0};
}

}  // namespace

ThrowScore ThrowScore::OfFaces(std::span<const int> faceValues) {
    FaceCounts counts{};
    int readDice = 0;
    for (const int value : faceValues) {
        if (value >= 1 && value <= FACES) {
            ++counts[static_cast<size_t>(value)];
            ++readDice;
        }
    }
    return Lookup(counts, readDice, static_cast<int>(faceValues.size()));
}

ThrowScore ThrowScore::OfDice(const std::vector<Entity*>& dice) {
    FaceCounts counts{};
    int readDice = 0;
    for (const Entity* die : dice) {
        const DieFace* face = die != nullptr ? die->GetComponent<DieFace>() : nullptr;
        if (face == nullptr) {
            Log::Error("A die without a face was handed to the scoring");
            continue;
        }
        if (face->dieValue >= 1 && face->dieValue <= FACES) {
            ++counts[static_cast<size_t>(face->dieValue)];
            ++readDice;
        }
    }
    return Lookup(counts, readDice, static_cast<int>(dice.size()));
}

}  // namespace sixdice
