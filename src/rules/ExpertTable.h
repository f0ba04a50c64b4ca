#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sixdice {

// The rules a table is solved for. The head start and who throws first only choose where in the table
// a game begins, so they are not part of it.
struct ExpertRules {
    int winningScore = 2000;
    int pointsToStart = 0;
    // The game throws six; fewer make rule sets small enough to check by brute force.
    int dice = 6;

    auto operator<=>(const ExpertRules&) const = default;
};

// The win probability of every position at the start of a turn (own banked points, the other's banked
// points) when both sides play to win, solved by value iteration over (own banked, other's banked,
// turn points, dice left) with the scoring engine's throws. A turn in progress is worked out from it on
// demand (TurnFor), so the table itself holds one value per position.
class ExpertTable {
public:
    // Called now and then while solving, with the share of positions done (0 to 1).
    using Progress = std::function<void(double done)>;

    // The values of one position's turn: what throwing again or banking is worth at any turn points.
    class Turn {
    public:
        // Winning chance when `turnPoints` are set aside and `dice` are to be thrown next.
        double ThrowValue(int turnPoints, int dice) const;
        // Winning chance right after a keep that brings the turn to `turnPoints` with `dice` left to
        // throw, playing on as well as possible; `bank` says whether banking now is that best play.
        double AfterKeep(int turnPoints, int dice, bool& bank) const;
        // Winning chance of banking `turnPoints` now, or nothing when the rules do not allow it yet.
        std::optional<double> BankValue(int turnPoints) const;

    private:
        friend class ExpertTable;
        int step_ = 0;
        int dice_ = 0;
        int cap_ = 0;                // turn units from which banking wins
        int passFrom_ = 0;           // turn units from which banking is allowed
        std::vector<double> bank_;   // by turn units below cap_
        std::vector<double> throw_;  // by turn units below cap_, then dice 0..6
    };

    // `threads` 0: as many as the machine has, up to eight. Progress is reported at the end of each level
    // of positions, on one of the threads.
    static ExpertTable Solve(const ExpertRules& rules, const Progress& progress = {}, unsigned threads = 0);
    // A table from the bytes of ToBytes; nothing (and a logged error) when they are damaged, for other
    // rules or from a scoring engine that scores differently.
    static std::optional<ExpertTable> FromBytes(std::string_view bytes, const ExpertRules& expected);
    std::string ToBytes() const;

    const ExpertRules& Rules() const { return rules_; }
    // Points move in steps of this many.
    int Step() const { return step_; }
    // Positions per side: banked points 0, Step(), ... below the winning score.
    int Size() const { return size_; }
    // The player about to throw at the start of a turn, `banked` against `otherBanked`, wins with this
    // chance when both play this table's policy.
    double WinProbability(int banked, int otherBanked) const;
    Turn TurnFor(int banked, int otherBanked) const;
    std::size_t MemoryBytes() const { return values_.capacity() * sizeof(float) + sizeof(*this); }

private:
    friend class ExpertTableSolve;
    ExpertTable() = default;
    float Value(int ownUnits, int otherUnits) const {
        return values_[static_cast<std::size_t>(ownUnits) * static_cast<std::size_t>(size_) +
                       static_cast<std::size_t>(otherUnits)];
    }

    ExpertRules rules_;
    int step_ = 0;
    int size_ = 0;        // units needed to win
    int startUnits_ = 0;  // units needed before banking is allowed
    std::vector<float> values_;
};

// A table solved a piece at a time, so a frame loop can run it in slices or hand it to a thread.
class ExpertTableSolve {
public:
    explicit ExpertTableSolve(const ExpertRules& rules);
    ~ExpertTableSolve();
    ExpertTableSolve(ExpertTableSolve&&) noexcept;
    ExpertTableSolve& operator=(ExpertTableSolve&&) = delete;

    // Solves up to `pairs` more pairs of positions on the calling thread; true once the table is whole.
    bool Advance(int pairs);
    // Solves the rest on `threads` at once; `stop`, when given and set, ends it after the level under way.
    void Finish(unsigned threads, const ExpertTable::Progress& progress = {},
                const std::atomic<bool>* stop = nullptr);
    // The share of positions solved so far (0 to 1).
    double Done() const;
    const ExpertRules& Rules() const;
    // The solved table, once Advance has said it is whole.
    ExpertTable Take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Identifies the throws the scoring engine gives: a table solved for other scoring is not reused.
std::uint64_t ThrowOutcomesFingerprint();

}  // namespace sixdice
