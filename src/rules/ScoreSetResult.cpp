/*
 * Splits dice into scoring groups and adds up their points. The constructor hands its dice to
 * GenerateScoreSets, which first snapshots the face values, then looks for a run among five or six
 * dice, and otherwise groups equal faces. A die left beside a run goes through the same function
 * again with runs turned off. The sets hold pointers to the caller's entities and do not own them.
 */
#include "rules/ScoreSetResult.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "rules/DieFace.h"

namespace sixdice {

namespace {

constexpr int RUN_LOW = 500;    // 1-2-3-4-5
constexpr int RUN_HIGH = 750;   // 2-3-4-5-6
constexpr int RUN_FULL = 1500;  // 1-2-3-4-5-6

// Three of a kind is the base, and each further die doubles it: four 1s give 2000, five 2s give
// 800. Below three, only 1s and 5s score, at 100 and 50 apiece; the other faces return 0, which
// the caller takes as no set.
int GroupScore(int value, int count) {
    if (value == 1) {
        return count >= 3 ? ScoreSetResult::Doubler(1000, count - 3) : count * 100;
    }
    if (value == 5) {
        return count >= 3 ? ScoreSetResult::Doubler(500, count - 3) : count * 50;
    }
    return count >= 3 ? ScoreSetResult::Doubler(value * 100, count - 3) : 0;
}

// The run's dice (the first die of each value, ascending) and its worth; worth 0 when there is no run.
struct Run {
    int score = 0;
    int lowValue = 0;
    int highValue = 0;
};

Run FindRun(const std::vector<SimplifiedDie>& dice) {
    std::array<bool, 7> present{};
    int distinct = 0;
    for (const SimplifiedDie& d : dice) {
        // The range test also protects the array index, since an unread die carries 0 and dieValue
        // is not limited here. Duplicates do not raise distinct.
        if (d.faceValue >= 1 && d.faceValue <= 6 && !present[d.faceValue]) {
            present[d.faceValue] = true;
            ++distinct;
        }
    }
    const bool lowFive = present[1] && present[2] && present[3] && present[4] && present[5];
    const bool middleFour = present[2] && present[3] && present[4] && present[5];
    if (distinct == 6) {
        return {RUN_FULL, 1, 6};
    }
    if (distinct == 5 && lowFive) {
        return {RUN_LOW, 1, 5};
    }
    // With five distinct values and lowFive already ruled out, having 2 to 5 means the fifth value
    // is 6. A gap inside, as in 1-2-3-4-6, matches neither test and gives no run.
    if (distinct == 5 && middleFour) {
        return {RUN_HIGH, 2, 6};
    }
    return {};
}

}  // namespace

// A null entity or one without a face keeps faceValue 0, which matches no run and no group, so
// scoring carries on after the log entry.
SimplifiedDie::SimplifiedDie(Entity* dieEntity) : faceValue(0), die(dieEntity) {
    const DieFace* face = die != nullptr ? die->GetComponent<DieFace>() : nullptr;
    if (face == nullptr) {
        Log::Error("A die without a face was handed to the scoring");
        return;
    }
    faceValue = face->dieValue;
}

// The callers here pass count - 3 with count at least 3, so factor is never negative. A negative
// one would truncate the power to 0 and wipe out the score.
int ScoreSetResult::Doubler(int value, int factor) {
    const auto power = static_cast<int>(std::pow(2.0f, static_cast<float>(factor)));
    return value * power;
}

ScoreSetResult::ScoreSetResult(std::vector<Entity*> dice) : diceObjects(std::move(dice)) {
    scoreSets = GenerateScoreSets(diceObjects, true);
    size_t scoringDice = 0;
    for (const ScoreSet& set : scoreSets) {
        scoringDice += set.dice.size();
        potentialScore += set.score;
    }
    // Compares dice, not points: for 1, 5 and 2 two of three dice score, so potentialScore is 150
    // while allSelectedScore stays 0.
    allSelectedScore = scoringDice >= diceObjects.size() ? potentialScore : 0;
}

std::vector<ScoreSet> ScoreSetResult::GenerateScoreSets(const std::vector<Entity*>& dice,
                                                        bool enableRunScoring) {
    std::vector<SimplifiedDie> simplified;
    simplified.reserve(dice.size());
    for (Entity* die : dice) {
        simplified.emplace_back(die);
    }

    std::vector<ScoreSet> sets;
    // The size includes unread dice, so a run of five beside one unread die is still found.
    if (enableRunScoring && (simplified.size() == 5 || simplified.size() == 6)) {
        const Run run = FindRun(simplified);
        if (run.score > 0) {
            std::vector<Entity*> runDice;
            std::vector<bool> used(simplified.size(), false);
            for (int value = run.lowValue; value <= run.highValue; ++value) {
                for (size_t i = 0; i < simplified.size(); ++i) {
                    // The used flags let each value take one die, the first that shows it, so a
                    // duplicate stays free for the leftover list.
                    if (!used[i] && simplified[i].faceValue == value) {
                        used[i] = true;
                        runDice.push_back(simplified[i].die);
                        break;
                    }
                }
            }
            std::vector<Entity*> leftover;
            for (size_t i = 0; i < simplified.size(); ++i) {
                if (!used[i]) {
                    leftover.push_back(simplified[i].die);
                }
            }
            // A run takes at least five of at most six dice, so this guards the link between
            // FindRun and the size test above.
            if (leftover.size() > 1) {
                throw std::logic_error("Count of dice not in run is too high!");
            }
            sets.emplace_back(run.score, std::move(runDice));
            if (!leftover.empty()) {
                // For 1-2-3-4-5-5 the run brings 500 and the spare 5 adds a set of 50, 550 in all.
                // A spare 2 adds no set, which leaves that die unscored.
                for (ScoreSet& extra : GenerateScoreSets(leftover, false)) {
                    sets.push_back(std::move(extra));
                }
            }
            return sets;
        }
    }

    // Groups by face value, visited in the order each value first appears.
    std::vector<int> order;
    std::array<std::vector<Entity*>, 7> groups;
    for (const SimplifiedDie& d : simplified) {
        const int v = (d.faceValue >= 1 && d.faceValue <= 6) ? d.faceValue : 0;
        if (groups[v].empty()) {
            order.push_back(v);
        }
        groups[v].push_back(d.die);
    }
    for (const int value : order) {
        if (value == 0) {
            continue;  // an unread die scores nothing
        }
        std::vector<Entity*>& group = groups[value];
        const int score = GroupScore(value, static_cast<int>(group.size()));
        if (score <= 0) {
            continue;
        }
        // Only 1s and 5s reach this point as a pair. They become two sets of one die each, so two
        // 5s give 50 and 50 and either can be kept alone.
        if (group.size() == 2) {
            sets.emplace_back(score / 2, std::vector<Entity*>{group[0]});
            sets.emplace_back(score / 2, std::vector<Entity*>{group[1]});
        } else {
            // Moving the group out is fine because order lists each value once, so it is not read
            // again.
            sets.emplace_back(score, std::move(group));
        }
    }
    return sets;
}

}  // namespace sixdice
