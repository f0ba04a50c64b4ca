/*
 * Replays a recorded game against the coach, giving the chances at each turn's start and the
 * decisions that gave most away. The replay drives the work: one callback collects chances, the
 * other prices the keeps, both in the order of play, and ranking waits until the walk has ended.
 * Numbers are rounded as they are collected, so the sorting and the JSON see the same figures.
 */
#include "rules/GameReview.h"

#include <algorithm>
#include <cmath>

namespace sixdice {

namespace {

// Shown and printed to a hundredth of a point of chance; smaller losses are noise of the table.
constexpr double COST_STEPS = 100.0;
constexpr double CHANCE_STEPS = 10000.0;

// Divided last, so the printed number is the short decimal one.
double RoundTo(double value, double stepsPerUnit) {
    return std::round(value * stepsPerUnit) / stepsPerUnit;
}

}  // namespace

const char* SideKey(PlayerType side) {
    return side == PlayerType::Opponent ? "opponent" : "player";
}

std::string DescribeDecision(const std::vector<int>& faces, unsigned keepMask, bool bank) {
    std::string text = "keep";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if ((keepMask & (1U << i)) != 0) {
            text += ' ';
            text += static_cast<char>('0' + faces[i]);
        }
    }
    return text + (bank ? ", bank" : ", throw on");
}

GameReview ReviewGame(const GameRecord& record, const Coach& coach) {
    GameReview review;
    std::vector<CostlyDecision> costs;
    RecordReplay replay;
    replay.onTurn = [&](int turn, PlayerType side, int banked, int otherBanked) {
        const double own = coach.TurnStartChance(banked, otherBanked);
        // The coach answers for the side about to throw, so an opponent's turn is flipped to the
        // player's view: 0.61237 for the opponent becomes 0.38763 and rounds to 0.3876.
        const double player = side == PlayerType::Player ? own : 1.0 - own;
        const double rounded = RoundTo(player, CHANCE_STEPS);
        // Taking the opponent's share from the rounded figure makes the pair add up to one, 0.6124
        // beside 0.3876; the second rounding clears what the subtraction leaves behind.
        review.chances.push_back({turn, rounded, RoundTo(1.0 - rounded, CHANCE_STEPS)});
    };
    replay.onThrow = [&](const ReplayedThrow& step) {
        const RecordedThrow& thrown = *step.thrown;
        if (thrown.keepMask == 0) {
            return;
        }
        const CoachPosition position{step.banked, step.otherBanked, step.turnPoints};
        const std::optional<double> cost = coach.Cost(thrown.faces, thrown.keepMask, thrown.bank, position);
        // The cost is judged after rounding: 0.004 becomes 0 and is dropped, 0.006 becomes 0.01
        // and stays.
        if (!cost || RoundTo(*cost, COST_STEPS) <= 0.0) {
            return;
        }
        const CoachHint hint = coach.Hint(thrown.faces, position);
        costs.push_back({step.turn, step.side, RoundTo(*cost, COST_STEPS),
                         DescribeDecision(thrown.faces, thrown.keepMask, thrown.bank),
                         DescribeDecision(thrown.faces, hint.expert.keepMask, hint.expert.bank)});
    };
    replay.Run(record);
    // Equal costs keep the game's order.
    std::stable_sort(costs.begin(), costs.end(),
                     [](const CostlyDecision& a, const CostlyDecision& b) { return a.cost > b.cost; });
    // Resizing to a larger count would pad the list with blank decisions, so two costs stay two.
    costs.resize(std::min(costs.size(), GameReview::COSTLIEST));
    review.costliest = std::move(costs);
    return review;
}

nlohmann::ordered_json GameReview::ToJson() const {
    nlohmann::ordered_json out;
    out["chances"] = nlohmann::ordered_json::array();
    for (const TurnChance& chance : chances) {
        out["chances"].push_back(
            {{"turn", chance.turn}, {"player", chance.player}, {"opponent", chance.opponent}});
    }
    // A game without costly decisions still gets an empty array here rather than null.
    out["costliest"] = nlohmann::ordered_json::array();
    for (const CostlyDecision& decision : costliest) {
        out["costliest"].push_back({{"turn", decision.turn},
                                    {"side", SideKey(decision.side)},
                                    {"cost", decision.cost},
                                    {"chose", decision.chose},
                                    {"expert", decision.expert}});
    }
    return out;
}

}  // namespace sixdice
