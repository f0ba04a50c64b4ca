/*
 * Solves the dice game backwards, giving the chance to win at the start of a turn for each pair of
 * banked points, counted in units of the scoring step. TableSolver works from the highest sums
 * down, because banking leads only to higher sums, and runs Sweep over a turn until the two sides'
 * values agree. ExpertTableSolve drives it in slices (Advance) or to the end (Finish), after which
 * Take hands over the table. ExpertTable then answers queries, running one more Sweep for the
 * details of a single turn, and converts itself to and from checked bytes.
 */
#include "rules/ExpertTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "rules/ThrowOutcomes.h"

namespace sixdice {

namespace {

constexpr int SLOTS = ThrowOutcomes::MAX_DICE + 1;  // per turn step: dice 0..6, 0 unused
// A pair of positions is settled once neither value moves by more than this in a round.
constexpr double CONVERGED = 1e-12;
// Solving both sides of a pair of positions at once as a linear system converges in a few rounds; should
// it ever circle, plain value iteration (a contraction) finishes the job.
constexpr int LINEAR_ROUNDS = 12;
constexpr int MAX_ROUNDS = 2000;
constexpr unsigned MAX_THREADS = 8;

// The engine's throws in table units for a game of `dice` dice, laid out for the inner loop: a keep is an
// offset into the values after the keep, counted from the current turn step.
struct FlatThrows {
    int dice = 0;
    int maxGain = 0;
    std::array<double, SLOTS> bust{};
    // The outcomes of d dice are firstOutcome[d] up to firstOutcome[d + 1], and the keeps of
    // outcome o are firstKeep[o] up to firstKeep[o + 1]. Both lists therefore need one closing
    // entry after the last range.
    std::array<std::size_t, SLOTS + 1> firstOutcome{};
    std::vector<double> probability;
    std::vector<std::size_t> firstKeep;
    std::vector<std::size_t> keepOffset;

    static const FlatThrows& Get(int dice) {
        // Built once for each number of dice on the first call; entry 0 stays empty. Solvers hold
        // references into this array, which lives until the program ends.
        static const std::array<FlatThrows, SLOTS> all = [] {
            std::array<FlatThrows, SLOTS> built;
            for (int d = 1; d < SLOTS; ++d) {
                built[static_cast<std::size_t>(d)] = Build(d);
            }
            return built;
        }();
        return all[static_cast<std::size_t>(dice)];
    }

private:
    static FlatThrows Build(int gameDice) {
        const ThrowOutcomes& outcomes = ThrowOutcomes::Get();
        const int step = outcomes.PointStep();
        FlatThrows flat;
        flat.dice = gameDice;
        flat.maxGain = outcomes.MaxPoints() / step;
        for (int dice = 1; dice <= gameDice; ++dice) {
            flat.bust[static_cast<std::size_t>(dice)] = outcomes.BustProbability(dice);
            flat.firstOutcome[static_cast<std::size_t>(dice)] = flat.probability.size();
            for (const ThrowOutcomes::Outcome& outcome : outcomes.Scoring(dice)) {
                flat.probability.push_back(outcome.probability);
                flat.firstKeep.push_back(flat.keepOffset.size());
                for (const ThrowOutcomes::Keep& keep : outcome.keeps) {
                    const int next = keep.diceLeft == 0 ? gameDice : keep.diceLeft;
                    // The offset is rows times SLOTS plus the dice to throw next. A keep worth 2
                    // units that leaves 3 dice gives 2 * 7 + 3 = 17: two rows up, column 3.
                    // Keeping the last die leads to the column of a full throw.
                    flat.keepOffset.push_back(static_cast<std::size_t>(keep.points / step * SLOTS + next));
                }
            }
        }
        // Closes the range of gameDice and leaves the ranges of larger throws empty.
        for (int dice = gameDice + 1; dice <= SLOTS; ++dice) {
            flat.firstOutcome[static_cast<std::size_t>(dice)] = flat.probability.size();
        }
        flat.firstKeep.push_back(flat.keepOffset.size());
        return flat;
    }
};

struct SweepResult {
    double value = 0.0;  // at the start of the turn: nothing set aside, six dice to throw
    double slope = 0.0;  // its change per unit of the bust value: the chance the turn ends in a bust
};

// One position's turn, from the most turn points down. `bank[t]` is the value of banking t turn units
// (used from passFrom on); afterKeep gets, per turn step and dice left, the value of the best play after a
// keep, and throwValues (when given) the value of throwing.
SweepResult Sweep(const FlatThrows& flat, int cap, int passFrom, const std::vector<double>& bank,
                  double bustValue, std::vector<double>& afterKeep, std::vector<double>& afterKeepSlope,
                  std::vector<double>* throwValues) {
    // The extra maxGain rows let a keep made at cap - 1 read past the cap without a bounds check
    // in the inner loop; those rows hold the 1.0 of a won game.
    const std::size_t rows = static_cast<std::size_t>(cap + flat.maxGain + 1) * SLOTS;
    afterKeep.assign(rows, 1.0);  // from cap on, banking wins
    afterKeepSlope.assign(rows, 0.0);
    if (throwValues != nullptr) {
        throwValues->assign(static_cast<std::size_t>(cap) * SLOTS, 0.0);
    }
    std::array<double, SLOTS> value{};
    std::array<double, SLOTS> slope{};
    // Keeps lead to higher turn steps, so going downwards finds their rows already filled. This
    // relies on a keep adding at least one unit.
    for (int t = cap - 1; t >= 0; --t) {
        const std::size_t row = static_cast<std::size_t>(t) * SLOTS;
        const double* next = afterKeep.data() + row;
        const double* nextSlope = afterKeepSlope.data() + row;
        for (int dice = 1; dice <= flat.dice; ++dice) {
            const auto d = static_cast<std::size_t>(dice);
            // A throw is worth the bust chance times the bust value, plus each scoring outcome's
            // chance times its best keep.
            double v = flat.bust[d] * bustValue;
            double s = flat.bust[d];
            for (std::size_t o = flat.firstOutcome[d]; o < flat.firstOutcome[d + 1]; ++o) {
                // Every outcome offers at least one keep.
                std::size_t bestOffset = flat.keepOffset[flat.firstKeep[o]];
                double best = next[bestOffset];
                for (std::size_t k = flat.firstKeep[o] + 1; k < flat.firstKeep[o + 1]; ++k) {
                    const std::size_t offset = flat.keepOffset[k];
                    const double candidate = next[offset];
                    bestOffset = candidate > best ? offset : bestOffset;
                    best = candidate > best ? candidate : best;
                }
                v += flat.probability[o] * best;
                // The slope follows the keep that was chosen, so it describes how the value reacts
                // to the bust value while the play stays the same.
                s += flat.probability[o] * nextSlope[bestOffset];
            }
            value[d] = v;
            slope[d] = s;
        }
        const bool canBank = t >= passFrom;
        const double banked = canBank ? bank[static_cast<std::size_t>(t)] : 0.0;
        for (std::size_t d = 1; d <= static_cast<std::size_t>(flat.dice); ++d) {
            // Equal chances bank: a sure thing is never thrown away for nothing.
            const bool takeBank = canBank && banked >= value[d];
            afterKeep[row + d] = takeBank ? banked : value[d];
            // Once the points are banked this turn can no longer bust, so the value no longer
            // depends on the bust value.
            afterKeepSlope[row + d] = takeBank ? 0.0 : slope[d];
            if (throwValues != nullptr) {
                (*throwValues)[row + d] = value[d];
            }
        }
    }
    // A turn starts with a throw of all dice, so the result is the throwing value at step 0, not
    // the row after a keep, which might bank.
    return {value[static_cast<std::size_t>(flat.dice)], slope[static_cast<std::size_t>(flat.dice)]};
}

int CeilUnits(int points, int step) {
    // Rounds up, so a limit counts as reached only when the points really reach it: with a step of
    // 50, 320 points become (320 + 49) / 50 = 7 units.
    return points <= 0 ? 0 : (points + step - 1) / step;
}

// A position's turn limits and bank values, from the values solved so far.
struct TurnFrame {
    // From cap turn units on, banking is allowed and wins. Banking is allowed from passFrom on;
    // entries of bank below it stay 0 and are not used.
    int cap = 0;
    int passFrom = 0;
    std::vector<double> bank;
};

template <class ValueOf>
TurnFrame Frame(int own, int other, int size, int startUnits, const ValueOf& valueOf) {
    TurnFrame frame;
    // With size 100 and startUnits 10, a side with nothing banked gets cap 100 and passFrom 10;
    // one with 95 gets cap 5 and passFrom 0. The larger of the two limits counts, since winning
    // also needs a permitted bank.
    frame.cap = std::max(size, startUnits) - own;
    frame.passFrom = std::max(0, startUnits - own);
    frame.bank.assign(static_cast<std::size_t>(std::max(frame.cap, 0)), 0.0);
    for (int t = frame.passFrom; t < frame.cap; ++t) {
        // Banking hands over the turn, so its value is the complement of the other side's. For t >
        // 0 that position has a higher sum and is already solved. At t = 0 it is the pair being
        // solved, which does no harm to the result: Sweep returns the throwing value, and keeps
        // lead to later steps.
        frame.bank[static_cast<std::size_t>(t)] = own + t >= size ? 1.0 : 1.0 - valueOf(other, own + t);
    }
    return frame;
}

void AppendRaw(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

template <class T>
void Append(std::string& out, T value) {
    AppendRaw(out, &value, sizeof(value));
}

template <class T>
bool Take(std::string_view& in, T& value) {
    if (in.size() < sizeof(value)) {
        return false;
    }
    // Copied bytewise because the view may not be aligned for T. On a short input both arguments
    // are left as they were.
    std::memcpy(&value, in.data(), sizeof(value));
    in.remove_prefix(sizeof(value));
    return true;
}

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

constexpr char MAGIC[4] = {'S', 'D', 'X', 'T'};
// FromBytes refuses other numbers, so a change to the layout ToBytes writes needs a new one.
constexpr std::uint32_t FORMAT_VERSION = 1;

}  // namespace

// Hashes the ways to bust, the ways of each scoring outcome and the points and dice left of its
// keeps, in engine order and at fixed widths. A table solved under different scoring is thus
// recognised as foreign, and so is one whose outcomes are merely listed in another order.
std::uint64_t ThrowOutcomesFingerprint() {
    const ThrowOutcomes& outcomes = ThrowOutcomes::Get();
    std::string bytes;
    for (int dice = 1; dice <= ThrowOutcomes::MAX_DICE; ++dice) {
        Append(bytes, static_cast<std::int64_t>(outcomes.BustWays(dice)));
        for (const ThrowOutcomes::Outcome& outcome : outcomes.Scoring(dice)) {
            Append(bytes, static_cast<std::int64_t>(outcome.ways));
            for (const ThrowOutcomes::Keep& keep : outcome.keeps) {
                Append(bytes, static_cast<std::int32_t>(keep.points));
                Append(bytes, static_cast<std::int32_t>(keep.diceLeft));
            }
        }
    }
    return Fnv1a(bytes);
}

namespace {

// Solves positions level by level (sum of both banked points, highest first); the pairs of one level
// depend only on higher levels, so workers share them out.
class TableSolver {
public:
    // The highest unfinished level is the one where both sides have size - 1 units, a sum of 2 *
    // size - 2.
    TableSolver(const FlatThrows& flat, int size, int startUnits)
        : flat_(flat), size_(size), startUnits_(startUnits), sum_(2 * size - 2) {
        values_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0);
    }

    bool Finished() const { return sum_ < 0; }
    double Done() const { return done_ / (static_cast<double>(size_) * size_); }

    // Solves up to `limit` more pairs of the current level on the calling thread, and moves on to the
    // next level once this one is whole.
    void Advance(int limit) {
        if (Finished()) {
            return;
        }
        const int first = FirstOwnAt(sum_);
        // At least one pair is solved per call, so a caller that loops on Advance makes progress
        // even with a limit of 0.
        const int end = std::min(PairsAt(sum_), nextPair_ + std::max(limit, 1));
        Scratch scratch;
        for (int pair = nextPair_; pair < end; ++pair) {
            SolvePair(first + pair, sum_, scratch);
        }
        for (int own = first + nextPair_; own < first + end; ++own) {
            // A pair covers two positions of the square table, except on the diagonal, where both
            // are the same cell.
            done_ += own == sum_ - own ? 1.0 : 2.0;
        }
        nextPair_ = end;
        if (nextPair_ >= PairsAt(sum_)) {
            nextPair_ = 0;
            --sum_;
        }
    }

    // Solves every level left, its pairs shared over `threads` that wait for each other at the end of
    // each level; progress is reported there. `stop` (may be null) ends it after the level under way.
    void Finish(unsigned threads, const ExpertTable::Progress& progress, const std::atomic<bool>* stop) {
        if (Finished()) {
            return;
        }
        threads = std::max(threads, 1U);
        // Starts where Advance stopped, so a level begun in slices is completed without solving
        // its pairs again.
        std::atomic<int> next{nextPair_};
        // The barrier runs this on one thread while the others still wait, which is why it may
        // change the plain fields the workers read. It must not throw, and that includes the
        // progress callback.
        const auto levelDone = [&]() noexcept {
            const int first = FirstOwnAt(sum_);
            // Starts at nextPair_ because Advance has already counted the pairs before it.
            for (int own = first + nextPair_; own < first + PairsAt(sum_); ++own) {
                done_ += own == sum_ - own ? 1.0 : 2.0;
            }
            nextPair_ = 0;
            next = 0;
            --sum_;
            if (stop != nullptr && stop->load()) {
                // A negative sum ends each worker's loop after the barrier releases it.
                sum_ = -1;
            }
            if (progress) {
                progress(Done());
            }
        };
        std::barrier level(static_cast<std::ptrdiff_t>(threads), levelDone);
        // The barrier counts on exactly `threads` arrivals per level, so the lambda has to run on
        // that many threads at the same time.
        BackgroundJob::OnWorkers(threads, [&] {
            Scratch scratch;
            while (sum_ >= 0) {
                const int sum = sum_;
                const int first = FirstOwnAt(sum);
                const int pairs = PairsAt(sum);
                // Workers draw pair numbers until they pass the end; the overshoot is discarded
                // when levelDone resets the counter.
                for (int pair = next.fetch_add(1); pair < pairs; pair = next.fetch_add(1)) {
                    SolvePair(first + pair, sum, scratch);
                }
                level.arrive_and_wait();
            }
        });
    }

    std::vector<double> Take() { return std::move(values_); }

private:
    struct Scratch {
        std::vector<double> afterKeep;
        std::vector<double> afterKeepSlope;
    };

    // The other side can have at most size - 1 units, which sets the lowest own. With size 100 and
    // sum 150, own runs from 51 (against 99) to 75 (against 75), so PairsAt gives 75 - 51 + 1 =
    // 25.
    int FirstOwnAt(int sum) const { return std::max(0, sum - (size_ - 1)); }
    // Pairs (own, other) with own <= other on this level; each stands for a position and its mirror.
    int PairsAt(int sum) const { return sum < 0 ? 0 : sum / 2 - FirstOwnAt(sum) + 1; }

    double& At(int own, int other) {
        return values_[static_cast<std::size_t>(own) * static_cast<std::size_t>(size_) +
                       static_cast<std::size_t>(other)];
    }

    // A start close to the answer saves rounds: the trend of the two solved neighbours with more points
    // for the other side.
    double Guess(int own, int other) {
        // Extends the line through the two neighbours by one step: 0.40 and 0.37 give 0.43. The
        // clamp keeps a steep trend within the range of a probability.
        if (other + 2 < size_) {
            return std::clamp(2.0 * At(own, other + 1) - At(own, other + 2), 0.0, 1.0);
        }
        return other + 1 < size_ ? At(own, other + 1) : 0.5;
    }

    // The two positions of a pair depend on each other through a bust: each side's turn is solved with
    // the other's value as what a bust leaves, until both agree.
    void SolvePair(int own, int sum, Scratch& scratch) {
        const FlatThrows& flat = flat_;
        const int other = sum - own;
        const bool mirror = own == other;
        auto valueOf = [this](int a, int b) { return At(a, b); };
        const TurnFrame first = Frame(own, other, size_, startUnits_, valueOf);
        const TurnFrame second = Frame(other, own, size_, startUnits_, valueOf);
        double v1 = Guess(own, other);
        double v2 = Guess(other, own);
        for (int round = 0; round < MAX_ROUNDS; ++round) {
            // After a bust the other side starts its turn, so what is left is the complement of
            // its value.
            const double x1 = 1.0 - v2;
            const double x2 = 1.0 - v1;
            const SweepResult r1 = Sweep(flat, first.cap, first.passFrom, first.bank, x1, scratch.afterKeep,
                                         scratch.afterKeepSlope, nullptr);
            double next1 = r1.value;
            double next2 = r1.value;
            if (mirror) {
                if (round < LINEAR_ROUNDS) {
                    // With the play fixed, v = c + s * (1 - v), where c is the value without its
                    // bust part; hence v = (c + s) / (1 + s). For value 0.52, slope 0.2 and bust
                    // value 0.5, c is 0.42 and v is 0.62 / 1.2, about 0.517. The next round checks
                    // whether the best play has changed.
                    next1 = (r1.value - r1.slope * x1 + r1.slope) / (1.0 + r1.slope);
                }
                next2 = next1;
            } else {
                // Reusing the scratch vectors is fine here, as the first sweep is already reduced
                // to its value and slope.
                const SweepResult r2 = Sweep(flat, second.cap, second.passFrom, second.bank, x2,
                                             scratch.afterKeep, scratch.afterKeepSlope, nullptr);
                next2 = r2.value;
                if (round < LINEAR_ROUNDS) {
                    const double c1 = r1.value - r1.slope * x1;
                    const double c2 = r2.value - r2.slope * x2;
                    // Solves v1 = c1 + s1 * (1 - v2) and v2 = c2 + s2 * (1 - v1) together by
                    // putting the second into the first. The division needs the product of the two
                    // bust chances to stay below 1.
                    next1 = (c1 + r1.slope * (1.0 - c2) - r1.slope * r2.slope) / (1.0 - r1.slope * r2.slope);
                    next2 = c2 + r2.slope * (1.0 - next1);
                }
            }
            const bool settled = std::abs(next1 - v1) <= CONVERGED && std::abs(next2 - v2) <= CONVERGED;
            v1 = next1;
            v2 = next2;
            if (settled) {
                break;
            }
        }
        // The workers of a level write different cells and take their inputs from higher levels,
        // so these writes need no lock. On the diagonal both lines write the same value to one
        // cell.
        At(own, other) = v1;
        At(other, own) = v2;
    }

    const FlatThrows& flat_;
    int size_;
    int startUnits_;
    int sum_;
    int nextPair_ = 0;
    double done_ = 0.0;
    std::vector<double> values_;
};

}  // namespace

struct ExpertTableSolve::State {
    ExpertTable table;
    TableSolver solver;
};

ExpertTableSolve::ExpertTableSolve(const ExpertRules& rules) {
    ExpertTable table;
    table.rules_ = rules;
    // The stored rules carry the clamped number of dice, which Rules() reports and which may
    // differ from the caller's.
    table.rules_.dice = std::clamp(rules.dice, 1, ThrowOutcomes::MAX_DICE);
    table.step_ = ThrowOutcomes::Get().PointStep();
    table.size_ = std::max(1, CeilUnits(rules.winningScore, table.step_));
    table.startUnits_ = CeilUnits(rules.pointsToStart, table.step_);
    const FlatThrows& flat = FlatThrows::Get(table.rules_.dice);  // built before any worker needs it
    // Copied out first, because the table is moved into the state before the solver is
    // constructed.
    const int size = table.size_;
    const int startUnits = table.startUnits_;
    state_ = std::make_unique<State>(State{std::move(table), TableSolver(flat, size, startUnits)});
}

// Defined here, where State is complete, as the unique_ptr to it requires.
ExpertTableSolve::~ExpertTableSolve() = default;
ExpertTableSolve::ExpertTableSolve(ExpertTableSolve&&) noexcept = default;

bool ExpertTableSolve::Advance(int pairs) {
    state_->solver.Advance(pairs);
    return state_->solver.Finished();
}

void ExpertTableSolve::Finish(unsigned threads, const ExpertTable::Progress& progress,
                              const std::atomic<bool>* stop) {
    state_->solver.Finish(threads, progress, stop);
}

double ExpertTableSolve::Done() const {
    return state_->solver.Done();
}

const ExpertRules& ExpertTableSolve::Rules() const {
    return state_->table.rules_;
}

ExpertTable ExpertTableSolve::Take() {
    if (!state_->solver.Finished()) {
        Log::Error("ExpertTableSolve: the table was taken before it was solved");
    }
    const std::vector<double> solved = state_->solver.Take();
    // Solved in double so that the tight convergence limit can be met, then stored in float, the
    // form ToBytes writes. The values and the table are moved out, so a solve can be taken only
    // once.
    state_->table.values_.assign(solved.begin(), solved.end());
    return std::move(state_->table);
}

ExpertTable ExpertTable::Solve(const ExpertRules& rules, const Progress& progress, unsigned threads) {
    ExpertTableSolve solve(rules);
    if (threads == 0) {
        // Zero threads means choose here, up to MAX_THREADS; a count given by the caller is used
        // as it is.
        threads = std::min(BackgroundJob::WorkerThreads(), MAX_THREADS);
    }
    solve.Finish(threads, progress);
    return solve.Take();
}

double ExpertTable::WinProbability(int banked, int otherBanked) const {
    // Points between two steps count as the lower one. The own side is tested first, so it wins
    // when both have reached the target.
    const int own = banked / step_;
    const int other = otherBanked / step_;
    if (own >= size_) {
        return 1.0;
    }
    if (other >= size_) {
        return 0.0;
    }
    return Value(std::max(own, 0), std::max(other, 0));
}

ExpertTable::Turn ExpertTable::TurnFor(int banked, int otherBanked) const {
    // Clamping keeps finished or negative scores inside the table: a side at or past the target is
    // treated as one unit short of it.
    const int own = std::clamp(banked / step_, 0, size_ - 1);
    const int other = std::clamp(otherBanked / step_, 0, size_ - 1);
    const TurnFrame frame = Frame(own, other, size_, startUnits_,
                                  [this](int a, int b) { return static_cast<double>(Value(a, b)); });
    Turn turn;
    turn.step_ = step_;
    turn.dice_ = rules_.dice;
    turn.cap_ = frame.cap;
    turn.passFrom_ = frame.passFrom;
    turn.bank_ = frame.bank;
    std::vector<double> afterKeep;
    std::vector<double> afterKeepSlope;
    // A single sweep is enough, since the value after a bust is already solved. It also fills
    // throw_, which the solver leaves out by passing null.
    Sweep(FlatThrows::Get(rules_.dice), frame.cap, frame.passFrom, frame.bank, 1.0 - Value(other, own),
          afterKeep, afterKeepSlope, &turn.throw_);
    return turn;
}

double ExpertTable::Turn::ThrowValue(int turnPoints, int dice) const {
    const int t = std::max(turnPoints / step_, 0);
    // The table has no rows from the cap on; there the turn can be banked for the win, so the
    // chance is certain.
    if (t >= cap_) {
        return 1.0;
    }
    return throw_[static_cast<std::size_t>(t) * SLOTS + static_cast<std::size_t>(std::clamp(dice, 1, dice_))];
}

std::optional<double> ExpertTable::Turn::BankValue(int turnPoints) const {
    const int t = std::max(turnPoints / step_, 0);
    if (t >= cap_) {
        return 1.0;
    }
    // Nothing, rather than a chance of 0, tells the caller that the bank is not permitted yet.
    if (t < passFrom_) {
        return std::nullopt;
    }
    return bank_[static_cast<std::size_t>(t)];
}

double ExpertTable::Turn::AfterKeep(int turnPoints, int dice, bool& bank) const {
    const double throwValue = ThrowValue(turnPoints, dice);
    const std::optional<double> bankValue = BankValue(turnPoints);
    // A tie banks, as in Sweep, so the advice matches the play the table was solved for.
    bank = bankValue && *bankValue >= throwValue;
    return bank ? *bankValue : throwValue;
}

// Numbers in the machine's byte order: every platform the game targets is little-endian.
std::string ExpertTable::ToBytes() const {
    std::string out;
    AppendRaw(out, MAGIC, sizeof(MAGIC));
    // FromBytes reads these fields back in the same order and widths, so both must change
    // together.
    Append(out, FORMAT_VERSION);
    Append(out, ThrowOutcomesFingerprint());
    Append(out, static_cast<std::int32_t>(rules_.winningScore));
    Append(out, static_cast<std::int32_t>(rules_.pointsToStart));
    Append(out, static_cast<std::int32_t>(rules_.dice));
    Append(out, static_cast<std::int32_t>(step_));
    Append(out, static_cast<std::int32_t>(size_));
    AppendRaw(out, values_.data(), values_.size() * sizeof(float));
    // The checksum is computed before it is appended, so it covers all the bytes in front of it.
    Append(out, Fnv1a(out));
    return out;
}

std::optional<ExpertTable> ExpertTable::FromBytes(std::string_view bytes, const ExpertRules& expected) {
    auto fail = [](const char* why) -> std::optional<ExpertTable> {
        Log::Error(std::string("ExpertTable: ") + why);
        return std::nullopt;
    };
    std::uint64_t checksum = 0;
    if (bytes.size() < sizeof(checksum) + sizeof(MAGIC) ||
        std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0) {
        return fail("not a table file");
    }
    std::string_view tail = bytes.substr(bytes.size() - sizeof(checksum));
    Take(tail, checksum);
    std::string_view in = bytes.substr(0, bytes.size() - sizeof(checksum));
    // Checked before any field is read, so a damaged file is reported as such and not as one with
    // other rules.
    if (Fnv1a(in) != checksum) {
        return fail("the table file is damaged");
    }
    in.remove_prefix(sizeof(MAGIC));
    std::uint32_t version = 0;
    std::uint64_t fingerprint = 0;
    std::int32_t winningScore = 0;
    std::int32_t pointsToStart = 0;
    std::int32_t dice = 0;
    std::int32_t step = 0;
    std::int32_t size = 0;
    if (!Take(in, version) || !Take(in, fingerprint) || !Take(in, winningScore) || !Take(in, pointsToStart) ||
        !Take(in, dice) || !Take(in, step) || !Take(in, size)) {
        return fail("the table file is cut short");
    }
    if (dice < 1 || dice > ThrowOutcomes::MAX_DICE) {
        return fail("the table file names an impossible number of dice");
    }
    if (version != FORMAT_VERSION || fingerprint != ThrowOutcomesFingerprint()) {
        return fail("the table was solved for another format or another scoring");
    }
    ExpertTable table;
    table.rules_ = {winningScore, pointsToStart, dice};
    table.step_ = ThrowOutcomes::Get().PointStep();
    table.size_ = std::max(1, CeilUnits(winningScore, table.step_));
    table.startUnits_ = CeilUnits(pointsToStart, table.step_);
    // Step and size are derived again from the rules and must match the stored ones, so the count
    // below rests on checked numbers.
    if (table.rules_ != expected || step != table.step_ || size != table.size_) {
        return fail("the table file holds other rules");
    }
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (in.size() != count * sizeof(float)) {
        return fail("the table file has the wrong length");
    }
    table.values_.resize(count);
    std::memcpy(table.values_.data(), in.data(), in.size());
    for (const float value : table.values_) {
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too.
        if (!(value >= 0.0f && value <= 1.0f)) {
            return fail("the table file holds a value that is no probability");
        }
    }
    return table;
}

}  // namespace sixdice
