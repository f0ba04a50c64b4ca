/*
 * Plays one dice game between two computers in memory and tallies what happened. PlayFairDiceGame
 * sets up the state and alternates the sides, PlayTurn runs one side's throws until it banks or
 * busts, and FairDice supplies the die objects that the scoring code takes. First turn, faces and
 * computer decisions are all given the caller's one Random, so the order of these calls is part of
 * what a seed means. One FairDice serves the whole game and holds just the latest faces, so a
 * throw has to be recorded before the next one.
 */
#include "app/sim/FairDiceGame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "rules/ComputerOpponent.h"
#include "rules/PlainDie.h"
#include "rules/ScoreSetResult.h"

namespace sixdice {

namespace {

constexpr int DICE = 6;
// A game that no one wins in this many turns is stuck; it ends unfinished.
constexpr int MAX_TURNS = 100000;

class FairDice {
public:
    // Index i names the same die in both containers: dice_[i] is the entity and faces_[i] its
    // PlainDie. Throw and Recorded rely on that pairing.
    FairDice() : scene_(clock_) {
        for (int i = 0; i < DICE; ++i) {
            Entity& die = scene_.CreateEntity("FairDie" + std::to_string(i));
            faces_[static_cast<size_t>(i)] = &die.AddComponent<PlainDie>(i, 1);
            dice_.push_back(&die);
        }
    }

    // Takes the first `count` dice, whichever ones were kept before: after keeping two of six, the
    // next throw uses dice 0 to 3. `count` must lie between 0 and DICE.
    std::vector<Entity*> Throw(int count, Random& random) {
        std::vector<Entity*> thrown(dice_.begin(), dice_.begin() + count);
        for (int i = 0; i < count; ++i) {
            faces_[static_cast<size_t>(i)]->dieValue = random.Range(1, 7);
        }
        return thrown;
    }

    // Which of the thrown dice a choice keeps, and their faces.
    RecordedThrow Recorded(const std::vector<Entity*>& thrown, const std::vector<Entity*>& kept,
                           bool bank) const {
        RecordedThrow recorded;
        // Faces are looked up by position, so `thrown` has to be in the order Throw returned it,
        // and this must run before the next Throw overwrites the values.
        for (std::size_t i = 0; i < thrown.size(); ++i) {
            recorded.faces.push_back(faces_[i]->dieValue);
            if (std::find(kept.begin(), kept.end(), thrown[i]) != kept.end()) {
                // Bit i stands for thrown die i: keeping the first and third dice gives 1 | 4 = 5.
                recorded.keepMask |= 1U << i;
            }
        }
        recorded.keepMask = GameRecord::CanonicalKeep(recorded.faces, recorded.keepMask);
        recorded.bank = bank && recorded.keepMask != 0;
        return recorded;
    }

private:
    // Declared before scene_, which is constructed from it; members are initialised in this order
    // and destroyed in reverse.
    ManualClock clock_;
    Scene scene_;
    std::vector<Entity*> dice_;
    std::array<PlainDie*, DICE> faces_{};
};

// One turn of the side on turn; returns when it banked or bust.
void PlayTurn(GameStateStruct& state, AIDifficulty difficulty, FairDice& dice, Random& random,
              MatchCounters& counters, RecordedTurn* record) {
    const auto note = [record](RecordedThrow thrown) {
        if (record != nullptr) {
            record->throws.push_back(std::move(thrown));
        }
    };
    const bool opponentOnTurn = state.currentPlayerTurn == PlayerType::Opponent;
    // References into `state`, so what this turn does to the points is still there when the caller
    // checks for a win.
    PlayerPointsStruct& own = opponentOnTurn ? state.opponentPoints : state.playerPoints;
    const PlayerPointsStruct& other = opponentOnTurn ? state.playerPoints : state.opponentPoints;
    const GameOptions& options = state.gameOptions;
    int free = DICE;
    while (true) {
        ++counters.throws;
        const ScoreSetResult thrown(dice.Throw(free, random));
        if (thrown.potentialScore <= 0) {
            note(dice.Recorded(thrown.diceObjects, {}, false));
            ++counters.busts;
            own.Bust();
            return;
        }
        const AIAction action =
            ComputerOpponent::Act(difficulty, options.pointsToStart, options.winningScore, thrown,
                                  own.bankedPoints, own.roundPoints, other.bankedPoints, random);
        own.selectedPoints = ScoreSetResult(action.diceToSelect).allSelectedScore;
        if (own.selectedPoints <= 0) {
            // The host accepts neither a roll nor a pass then; the table would wait for ever.
            Log::Error("FairDiceGame: the computer selected nothing that scores; its turn ends as a bust");
            ++counters.refusedCommands;
            own.Bust();
            return;
        }
        // With pointsToStart 500 and a Total() of 300, a Pass does not bank: it counts as refused,
        // the points go to the round and the turn throws again.
        const bool banks = action.actionType == AIActionType::Pass && own.Total() >= options.pointsToStart;
        note(dice.Recorded(thrown.diceObjects, action.diceToSelect, banks));
        if (banks) {
            own.ScoreToTotal();
            return;
        }
        if (action.actionType == AIActionType::Pass) {
            ++counters.refusedCommands;  // a pass the rules refuse leaves a roll
        }
        own.ScoreToRound();
        // Keeping two of six leaves four to throw; keeping those four as well leaves zero, which
        // counts as hot dice and brings all six back.
        free -= static_cast<int>(action.diceToSelect.size());
        if (free <= 0) {
            ++counters.hotDice;
            free = DICE;
        }
    }
}

}  // namespace

FairDiceGameResult PlayFairDiceGame(const GameOptions& options, AIDifficulty player, AIDifficulty opponent,
                                    Random& random, GameRecord* record) {
    FairDice dice;
    FairDiceGameResult result;
    GameStateStruct& state = result.finalState;
    state.gameOptions = options;
    state.currentPlayerTurn = options.GetFirstTurnPlayerType(random);
    result.firstPlayer = state.currentPlayerTurn;
    if (record != nullptr) {
        *record = GameRecord::ForGame(options, state.currentPlayerTurn);
    }
    if (options.komi == 1) {
        PlayerPointsStruct& second =
            state.currentPlayerTurn == PlayerType::Player ? state.opponentPoints : state.playerPoints;
        second.bankedPoints = GameOptions::GetKomi(options.winningScore);
    }
    for (int turn = 1; turn <= MAX_TURNS; ++turn) {
        result.counters.turns = turn;
        const AIDifficulty difficulty = state.currentPlayerTurn == PlayerType::Opponent ? opponent : player;
        RecordedTurn* turnRecord = nullptr;
        if (record != nullptr) {
            // The pointer leads into record->turns and may dangle once a later emplace_back
            // reallocates, so it is fetched anew each turn.
            turnRecord = &record->turns.emplace_back(RecordedTurn{state.currentPlayerTurn, {}});
        }
        PlayTurn(state, difficulty, dice, random, result.counters, turnRecord);
        const int winningScore = options.winningScore;
        // Tested after every turn and before the toggle, so in a finished game currentPlayerTurn
        // still names the side that played last.
        if (state.playerPoints.bankedPoints >= winningScore ||
            state.opponentPoints.bankedPoints >= winningScore) {
            result.finished = true;
            result.winner =
                state.playerPoints.bankedPoints >= winningScore ? PlayerType::Player : PlayerType::Opponent;
            return result;
        }
        state.ToggleCurrentPlayerTurn();
    }
    // Reached when MAX_TURNS pass without a win. `winner` then still holds its default, Player, so
    // callers must look at `finished` first.
    return result;
}

}  // namespace sixdice
