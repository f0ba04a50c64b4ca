/*
 * Works out, once per process, what each throw of one to six dice lets a player keep. The
 * constructor walks the face counts instead of the ordered throws and weights each by the number
 * of throws it stands for. Throws without any score go to the bust tally; for the others, each
 * possible selection is scored and the best points per number of dice left are recorded. Throws
 * with equal records are then merged into one Outcome. For each dice count, bust ways and outcome
 * ways together make 6^dice.
 */
#include "rules/ThrowOutcomes.h"

#include <map>
#include <numeric>

#include "platform/core/Clock.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {

namespace {

using FaceCounts = std::array<int, 7>;  // index 1..6: how many dice show that face

// Six plain dice on a private scene, so the engine scores values the way it scores the table's dice.
class EngineDice {
public:
    EngineDice() : scene_(clock_) {
        for (int i = 0; i < ThrowOutcomes::MAX_DICE; ++i) {
            Entity& die = scene_.CreateEntity("ExpertDie" + std::to_string(i));
            faces_.push_back(&die.AddComponent<PlainDie>(i, 1));
            dice_.push_back(&die);
        }
    }

    // Deals the faces onto the first dice of the pool, with dice.size() as the next free index, so
    // the counts must not add up to more than six. The pool is reused: a later call changes the
    // faces behind an earlier result's pointers, though its scores stay valid.
    ScoreSetResult Score(const FaceCounts& counts) {
        std::vector<Entity*> dice;
        for (int face = 1; face <= 6; ++face) {
            for (int i = 0; i < counts[static_cast<size_t>(face)]; ++i) {
                faces_[dice.size()]->dieValue = face;
                dice.push_back(dice_[dice.size()]);
            }
        }
        return ScoreSetResult(dice);
    }

private:
    // Declared before scene_, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    ManualClock clock_;
    Scene scene_;
    std::vector<Entity*> dice_;
    std::vector<PlainDie*> faces_;
};

int DiceIn(const FaceCounts& counts) {
    return std::accumulate(counts.begin() + 1, counts.end(), 0);
}

// Every way to put `dice` dice on the six faces.
void ForEachCounts(int dice, int face, FaceCounts& counts, const auto& visit) {
    // The last face takes whatever remains, so each visited set adds up to the requested number of
    // dice. One die gives 6 sets, six dice give 462.
    if (face == 6) {
        counts[6] = dice;
        visit(counts);
        return;
    }
    for (int n = 0; n <= dice; ++n) {
        counts[static_cast<size_t>(face)] = n;
        ForEachCounts(dice - n, face + 1, counts, visit);
    }
}

// Every non-empty part of a throw, by face counts.
void ForEachPart(const FaceCounts& whole, int face, FaceCounts& part, const auto& visit) {
    // Each face runs from 0 to its count in the throw. For 1-1-5 that is 3 × 2 combinations, less
    // the empty one: 5 parts.
    if (face == 7) {
        if (DiceIn(part) > 0) {
            visit(part);
        }
        return;
    }
    for (int n = 0; n <= whole[static_cast<size_t>(face)]; ++n) {
        part[static_cast<size_t>(face)] = n;
        ForEachPart(whole, face + 1, part, visit);
    }
}

// How many of the 6^dice ordered throws show these counts.
long CountsWays(const FaceCounts& counts) {
    long ways = 1;
    int placed = 0;
    for (int face = 1; face <= 6; ++face) {
        for (int i = 1; i <= counts[static_cast<size_t>(face)]; ++i) {
            ++placed;
            // Multiply before dividing: the running product is then divisible by i at each step.
            // For 1-1-5 it goes 1, 1, 3, and three orders do show those faces.
            ways = ways * placed / i;
        }
    }
    return ways;
}

double AllThrows(int dice) {
    double all = 1.0;
    for (int i = 0; i < dice; ++i) {
        all *= 6.0;
    }
    return all;
}

}  // namespace

// Takes 0 to MAX_DICE, as the arrays are indexed without a check. One die busts on 2, 3, 4 and 6,
// so the result is 4/6; zero dice give 0.
double ThrowOutcomes::BustProbability(int dice) const {
    return static_cast<double>(BustWays(dice)) / AllThrows(dice);
}

const ThrowOutcomes& ThrowOutcomes::Get() {
    static const ThrowOutcomes outcomes;
    return outcomes;
}

ThrowOutcomes::ThrowOutcomes() {
    EngineDice engine;
    // Shared across all dice counts, because a selection's score depends on its faces alone and
    // the same selection turns up in many throws.
    std::map<FaceCounts, int> keepScore;  // allSelectedScore of every possible selection
    for (int dice = 1; dice <= MAX_DICE; ++dice) {
        // The key is the array of best points, so different throws with the same offers add their
        // ways together.
        std::map<std::array<int, MAX_DICE + 1>, long> byKeeps;
        FaceCounts counts{};
        ForEachCounts(dice, 1, counts, [&](const FaceCounts& thrown) {
            const long ways = CountsWays(thrown);
            if (engine.Score(thrown).potentialScore <= 0) {
                bustWays_[static_cast<size_t>(dice)] += ways;
                return;
            }
            std::array<int, MAX_DICE + 1> best{};  // by dice left; 0 points: no keep leaves that many
            FaceCounts part{};
            ForEachPart(thrown, 1, part, [&](const FaceCounts& selection) {
                auto [it, fresh] = keepScore.try_emplace(selection, 0);
                if (fresh) {
                    it->second = engine.Score(selection).allSelectedScore;
                }
                const int points = it->second;
                // A selection holding a die that scores nothing has allSelectedScore 0 and is no
                // legal keep.
                if (points <= 0) {
                    return;
                }
                // Throwing 1 and 5 fills slot 0 with 150 for keeping both, and slot 1 with 100,
                // since the 1 beats the 5.
                int& slot = best[static_cast<size_t>(dice - DiceIn(selection))];
                slot = std::max(slot, points);
                // The step starts at 0, and gcd(0, n) is n, so the first score seeds it.
                pointStep_ = std::gcd(pointStep_, points);
                maxPoints_ = std::max(maxPoints_, points);
            });
            byKeeps[best] += ways;
        });
        for (const auto& [best, ways] : byKeeps) {
            Outcome outcome{ways, static_cast<double>(ways) / AllThrows(dice), {}};
            // A keep takes at least one die, so left stays below dice. The keeps end up sorted by
            // dice left, fewest first.
            for (int left = 0; left < dice; ++left) {
                if (best[static_cast<size_t>(left)] > 0) {
                    outcome.keeps.push_back({best[static_cast<size_t>(left)], left});
                }
            }
            if (outcome.keeps.empty()) {
                // A throw that scores yet offers no keep would leave the player stuck: it cannot be taken.
                Log::Error("ThrowOutcomes: a scoring throw offers no keep; counted as a bust");
                bustWays_[static_cast<size_t>(dice)] += ways;
                continue;
            }
            scoring_[static_cast<size_t>(dice)].push_back(std::move(outcome));
        }
    }
}

}  // namespace sixdice
