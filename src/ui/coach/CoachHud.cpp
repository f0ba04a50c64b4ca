/*
 * Drives the coach's widgets from the running game. Update looks up the current GameHandler,
 * starts afresh when it is a new game, archives a game that has just been won, asks once for
 * permission and fetches the expert table. With these in hand it passes one Coach, or null while
 * the table is missing, to UpdateMeters and UpdateHint, which read the current side's dice and
 * points. NoteCost runs apart from this, from the recorder's signal, and leaves its text and an
 * end time that Update checks. FollowGame resets the state these steps share, so it must come
 * before them.
 */
#include "ui/coach/CoachHud.h"

#include <algorithm>
#include <cmath>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/GameRecorder.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "rules/ExpertTables.h"
#include "rules/ScoreSet.h"
#include "ui/coach/CoachSetting.h"
#include "ui/coach/HintMarks.h"
#include "ui/coach/ReviewArchive.h"

namespace sixdice {

namespace {

// CoachInterfaceBuilder.cpp builds the meters with the same size. The placing below computes with
// this copy, so the two must change together.
constexpr Vec2 METER_SIZE{150.0f, 44.0f};
constexpr float METER_GAP = 6.0f;

// The slot of a side in meters, meterTexts and chances_: 0 for the player, 1 for the opponent.
std::size_t Index(PlayerType side) {
    return side == PlayerType::Opponent ? 1 : 0;
}

PlayerType Other(PlayerType side) {
    return side == PlayerType::Opponent ? PlayerType::Player : PlayerType::Opponent;
}

// Each side is rounded by itself, so two meters can add up to 101: 0.625 and 0.375 give 63 % and
// 38 %.
std::string Percent(double chance) {
    return std::to_string(static_cast<int>(std::lround(chance * 100.0))) + " %";
}

// Called on every Update, so SetActive is left alone unless the state really changes. A widget
// that was not supplied is skipped.
void Show(Entity* entity, bool shown) {
    if (entity != nullptr && entity->ActiveSelf() != shown) {
        entity->SetActive(shown);
    }
}

const PlayerPointsStruct& PointsOf(const GameStateStruct& state, PlayerType side) {
    return side == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
}

}  // namespace

// A throw that lies on the table waiting for its side's choice.
struct CoachHud::Standing {
    std::vector<int> faces;
    // Bit i stands for faces[i] and dice[i], the order of the throw, not the player's own
    // numbering of the dice.
    unsigned selectedMask = 0;
    std::vector<Entity*> dice;
};

// Gives nothing while the dice roll, while the side is passing and before a first throw.
std::optional<CoachHud::Standing> CoachHud::StandingThrow(const DicePlayer& player) const {
    if (player.diceRolling || player.passing || !player.lastScoreSetResult) {
        return std::nullopt;
    }
    const std::vector<Entity*>& dice = player.lastScoreSetResult->diceObjects;
    // A throw of an earlier turn is not this one: the dice it threw are not the ones free now.
    const auto free = static_cast<std::size_t>(std::count(player.locked.begin(), player.locked.end(), false));
    if (dice.size() != free) {
        return std::nullopt;
    }
    Standing standing;
    standing.dice = dice;
    for (std::size_t i = 0; i < dice.size(); ++i) {
        standing.faces.push_back(SimplifiedDie(dice[i]).faceValue);
        // Translates between the two numberings: if the throw holds the player's dice 2, 4 and 5
        // and die 4 is selected, bit 1 is set and the mask is 2.
        const int index = player.IndexOfDie(dice[i]);
        if (index >= 0 && player.selected[static_cast<std::size_t>(index)]) {
            standing.selectedMask |= 1U << i;
        }
    }
    return standing;
}

// Forgets what belonged to the last game, including its table, since the next one may have other
// rules. lastFinished_ stays, so that game can still be reviewed.
void CoachHud::FollowGame(GameHandler& handler) {
    following_ = &handler;
    followingId_ = handler.GetEntity().Id();
    requested_ = false;
    allowed_ = false;
    wasInProgress_ = false;
    table_.reset();
    chances_ = {};
    meterKey_.clear();
    hintKey_.clear();
    hintCache_.reset();
    hintShown_ = false;
    // Drops the subscriptions of the last game before subscribing anew; otherwise a throw would
    // reach NoteCost once per game followed. A recorder has to be set before this point to be
    // heard.
    listeners_.clear();
    if (recorder != nullptr) {
        listeners_.emplace_back(recorder->m_DidRecordThrow,
                                [this](const GameRecord& record) { NoteCost(record); });
    }
    m_DidFollowGame.Invoke();
}

bool CoachHud::Active() const {
    return following_ != nullptr && following_->IsServer() && allowed_ && prefs != nullptr &&
           CoachSetting::IsOn(*prefs) &&
           HumanPlayerInterface::CoachOffered(following_->gameStateStruct.gameOptions);
}

void CoachHud::HideAll() {
    for (Entity* meter : meters) {
        Show(meter, false);
    }
    Show(hint.entity, false);
    Show(hintPanel, false);
    if (marks != nullptr) {
        marks->dice.clear();
    }
    Show(note, false);
}

std::optional<double> CoachHud::MeterChance(PlayerType side) const {
    if (!Active() || !table_) {
        return std::nullopt;
    }
    return chances_[Index(side)];
}

void CoachHud::Update() {
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr) {
        following_ = nullptr;
        HideAll();
        return;
    }
    // A new game may live where the last one did: it is known by its entity.
    if (handler != following_ || handler->GetEntity().Id() != followingId_) {
        FollowGame(*handler);
    }
    const GameStateStruct& state = handler->gameStateStruct;
    const GameOptions& options = state.gameOptions;
    const bool inProgress = handler->gameInProgress.Get();
    const bool won = state.playerPoints.bankedPoints >= options.winningScore ||
                     state.opponentPoints.bankedPoints >= options.winningScore;
    // Fires on the one Update where the game stops with a side at the winning score, so a game
    // broken off earlier is not kept. It stands before the check of the setting, so finished games
    // are archived even with the coach switched off.
    if (wasInProgress_ && !inProgress && won && handler->IsServer() &&
        HumanPlayerInterface::CoachOffered(options) && recorder != nullptr && recorder->Record()) {
        lastFinished_ = recorder->Record();
        ReviewArchive fallback;
        (archive != nullptr ? *archive : fallback).Keep(*lastFinished_);
        m_DidFinishGame.Invoke(*lastFinished_);
    }
    wasInProgress_ = inProgress;
    if (prefs == nullptr || !CoachSetting::IsOn(*prefs) || !inProgress) {
        HideAll();
        return;
    }
    // Reached with the setting on and a game in progress, so switching the coach on in mid-game
    // still sends the request.
    if (!requested_) {
        requested_ = true;
        for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
            auto* human = entity->GetComponent<HumanPlayerInterface>();
            if (human != nullptr && human->IsLocalPlayer()) {
                // Subscribed before the request goes out, so that an immediate answer is not
                // missed. With several local players one yes is enough, and a later no does not
                // take it back.
                listeners_.emplace_back(human->m_CoachAnswered,
                                        [this](bool allowed) { allowed_ = allowed_ || allowed; });
                human->RequestCoach();
            }
        }
    }
    if (!Active()) {
        HideAll();
        return;
    }
    // Tried again on each Update until a table comes back, then kept for the rest of the game.
    // Until then the meters show WAITING and there is no hint.
    if (!table_) {
        table_ = ExpertTables::Ready({options.winningScore, options.pointsToStart});
    }
    std::optional<Coach> coach;
    if (table_ != nullptr) {
        coach.emplace(table_);
    }
    UpdateMeters(coach ? &*coach : nullptr);
    UpdateHint(coach ? &*coach : nullptr);
    Show(note, GetScene().Time().realTime < noteUntil_);
}

// Computes the chance of the side whose turn it is and derives the other from it, then writes and
// places the meters. Without a coach it still does the second half.
void CoachHud::UpdateMeters(const Coach* coach) {
    const GameStateStruct& state = following_->gameStateStruct;
    const PlayerType side = state.currentPlayerTurn;
    const DicePlayer* player =
        side == PlayerType::Opponent ? following_->opponentDicePlayer : following_->playerDicePlayer;
    if (coach != nullptr && player != nullptr) {
        const PlayerPointsStruct& own = PointsOf(state, side);
        const PlayerPointsStruct& other = PointsOf(state, Other(side));
        const CoachPosition position{own.bankedPoints, other.bankedPoints, own.roundPoints};
        const std::optional<Standing> standing = player->passing ? std::nullopt : StandingThrow(*player);
        const auto free = static_cast<int>(std::count(player->locked.begin(), player->locked.end(), false));
        // Worked out again only when the position changes: a turn's values cost a sweep of the table.
        std::string key = std::to_string(static_cast<int>(side)) +
                          (player->passing ? "p"
                           : standing      ? "s"
                                           : "f") +
                          std::to_string(own.bankedPoints) + "/" + std::to_string(other.bankedPoints) + "/" +
                          std::to_string(own.roundPoints) + "/" + std::to_string(free);
        // Selecting a die changes the chance, so with a standing throw the selection and the faces
        // belong to the key.
        if (standing) {
            key += "/" + std::to_string(standing->selectedMask) + "/";
            for (const int face : standing->faces) {
                key += static_cast<char>('0' + face);
            }
        }
        if (key != meterKey_) {
            meterKey_ = key;
            double chance = 0.0;
            // After a pass the other side starts the next turn, so its chance is asked for with
            // the scores swapped and taken from one: 0.55 for them is 0.45 here. A bank that
            // reaches the winning score has already won.
            if (player->passing) {
                chance = own.bankedPoints >= state.gameOptions.winningScore
                             ? 1.0
                             : 1.0 - coach->TurnStartChance(other.bankedPoints, own.bankedPoints);
            } else if (standing) {
                chance = coach->SelectionChance(standing->faces, standing->selectedMask, position);
            } else {
                // No throw to judge, so this is the value of throwing the free dice. With none
                // left free the full set is thrown again, so 0 is replaced by the rules' dice
                // count.
                chance = coach->Table()
                             .TurnFor(own.bankedPoints, other.bankedPoints)
                             .ThrowValue(own.roundPoints, free == 0 ? coach->Table().Rules().dice : free);
            }
            chances_[Index(side)] = chance;
            chances_[Index(Other(side))] = 1.0 - chance;
        }
    }
    const bool bothSides = state.gameOptions.gameType == GameType::SplitScreen;
    for (const PlayerType shown : {PlayerType::Player, PlayerType::Opponent}) {
        const std::size_t i = Index(shown);
        // Split screen shows both meters; in other games the meter appears just for the side on
        // turn.
        const bool visible = bothSides || shown == side;
        Show(meters[i], visible);
        if (!visible || meterTexts[i] == nullptr) {
            continue;
        }
        meterTexts[i]->text =
            "Win " + (table_ != nullptr && chances_[i] ? Percent(*chances_[i]) : std::string(WAITING));
        // The near board's under it, the far board's under its rail: neither covers a die.
        if (boardRect && meters[i] != nullptr) {
            // Positions count from the top left corner, to which the builder pins the meters. A
            // near board at x 20, y 600, 400 wide and 80 high puts its meter at x 145, y 686; a
            // far board with that x and width puts it at x 270, flush right.
            const ui2d::Rect board = boardRect(shown);
            auto* rect = meters[i]->GetComponent<ui2d::RectTransform>();
            if (shown == PlayerType::Player) {
                rect->anchoredPosition =
                    Vec2(board.x + (board.width - METER_SIZE.x) * 0.5f, board.y + board.height + METER_GAP);
            } else {
                const ui2d::Rect rail = farRailRect ? farRailRect() : board;
                rect->anchoredPosition =
                    Vec2(board.x + board.width - METER_SIZE.x, rail.y + rail.height + METER_GAP);
            }
        }
    }
}

void CoachHud::UpdateHint(const Coach* coach) {
    const GameStateStruct& state = following_->gameStateStruct;
    const PlayerType side = state.currentPlayerTurn;
    const DicePlayer* player =
        side == PlayerType::Opponent ? following_->opponentDicePlayer : following_->playerDicePlayer;
    const std::optional<Standing> standing =
        coach != nullptr && player != nullptr && !player->aiPlayer ? StandingThrow(*player) : std::nullopt;
    // A throw without a score is a bust and leaves nothing to choose, so no hint is offered.
    const bool choosing = standing && player->lastScoreSetResult->potentialScore > 0;
    Show(hint.entity, choosing);
    PlaceHintButton();
    if (!choosing) {
        hintShown_ = false;
        Show(hintPanel, false);
        if (marks != nullptr) {
            marks->dice.clear();
        }
        return;
    }
    const PlayerPointsStruct& own = PointsOf(state, side);
    const PlayerPointsStruct& other = PointsOf(state, Other(side));
    // The selection is left out on purpose of this key: picking dice keeps an open hint on screen,
    // while a new throw or score closes it.
    std::string key = std::to_string(own.bankedPoints) + "/" + std::to_string(other.bankedPoints) + "/" +
                      std::to_string(own.roundPoints) + "/";
    for (const int face : standing->faces) {
        key += static_cast<char>('0' + face);
    }
    if (key != hintKey_) {
        hintKey_ = key;
        hintShown_ = false;
        hintCache_.reset();
    }
    Show(hintPanel, hintShown_);
    if (marks != nullptr) {
        marks->dice.clear();
    }
    if (!hintShown_) {
        return;
    }
    const CoachHint advice =
        coach->Hint(standing->faces, {own.bankedPoints, other.bankedPoints, own.roundPoints});
    // The advice numbers the dice in the order of the faces passed in, so a keepMask of 5 marks
    // the first and third die. The marks are rebuilt on each Update and so follow the dice as
    // drawn.
    for (std::size_t i = 0; i < standing->dice.size(); ++i) {
        if ((advice.expert.keepMask & (1U << i)) != 0 && dieRect && marks != nullptr) {
            if (const std::optional<ui2d::Rect> rect = dieRect(standing->dice[i])) {
                marks->dice.push_back(*rect);
            }
        }
    }
    if (hintAdvice != nullptr) {
        hintAdvice->text = std::string("Keep the marked dice: ") + (advice.expert.bank ? "Bank" : "Throw on");
    }
    if (hintChances != nullptr) {
        hintChances->text =
            "Bank: " + (advice.bankChance ? Percent(*advice.bankChance) : std::string("not yet")) +
            "  Throw on: " + Percent(advice.throwChance);
    }
}

void CoachHud::PlaceHintButton() {
    const auto* from = hintBeside != nullptr ? hintBeside->GetComponent<ui2d::RectTransform>() : nullptr;
    auto* to = hint.entity != nullptr ? hint.entity->GetComponent<ui2d::RectTransform>() : nullptr;
    if (from == nullptr || to == nullptr) {
        return;
    }
    // With the same anchors and pivot both positions are measured from the same point, so a
    // sideways offset is enough to set the buttons side by side.
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->pivot = from->pivot;
    // Towards the middle of the screen, whichever corner the other button keeps to.
    const float dx = from->pivot.x < 0.25f   ? from->sizeDelta.x + METER_GAP
                     : from->pivot.x > 0.75f ? -(to->sizeDelta.x + METER_GAP)
                                             : (from->sizeDelta.x + to->sizeDelta.x) * 0.5f + METER_GAP;
    to->anchoredPosition = from->anchoredPosition + Vec2(dx, 0.0f);
}

// Just raises a flag; the next UpdateHint works out the advice and opens the panel. Ignored while
// the button is hidden, when there is no choice to advise on.
void CoachHud::ShowHint() {
    if (hint.entity != nullptr && hint.entity->ActiveSelf()) {
        hintShown_ = true;
    }
}

// Judges the decision that ended a turn. It relies on being called after a throw was recorded, so
// the last turn has at least one.
void CoachHud::NoteCost(const GameRecord& record) {
    if (!Active() || table_ == nullptr || record.turns.empty()) {
        return;
    }
    const RecordedTurn& turn = record.turns.back();
    const RecordedThrow& last = turn.throws.back();
    const bool bust = last.keepMask == 0;
    // Neither bust nor bank: the turn goes on. A risky throw is thus judged when it busts, and
    // passes without a note when it comes off.
    if (!bust && !last.bank) {
        return;
    }
    // Against the computer only the person hears about their decisions.
    if (record.gameType != GameType::SplitScreen && turn.side != PlayerType::Player) {
        return;
    }
    // The whole record is replayed because the cost depends on both banked scores and the turn
    // points at that moment. Turns count from one, so the last turn's number equals the number of
    // turns.
    std::vector<ReplayedThrow> steps;
    RecordReplay replay;
    const int lastTurn = static_cast<int>(record.turns.size());
    replay.onThrow = [&steps, lastTurn](const ReplayedThrow& step) {
        if (step.turn == lastTurn) {
            steps.push_back(step);
        }
    };
    replay.Run(record);
    // A bust was decided by the throw before it.
    if (steps.size() < (bust ? 2U : 1U)) {
        return;
    }
    // For a turn of two throws, a bank is judged on the second; a bust on the second is judged on
    // the first, where the player chose to throw on. A bust on the first throw had no choice
    // before it and was dropped above.
    const ReplayedThrow& decided = steps[steps.size() - (bust ? 2 : 1)];
    const Coach coach(table_);
    const std::optional<double> cost =
        coach.Cost(decided.thrown->faces, decided.thrown->keepMask, decided.thrown->bank,
                   {decided.banked, decided.otherBanked, decided.turnPoints});
    // The limit itself stays silent: a cost of 3.0 gives no note, 3.4 gives one that reads "3 %".
    if (!cost || *cost <= NOTE_ABOVE_POINTS) {
        return;
    }
    if (noteText != nullptr) {
        noteText->text = std::string(decided.thrown->bank ? "Banking" : "Throwing on") + " here cost " +
                         std::to_string(static_cast<int>(std::lround(*cost))) + " % of your chance to win";
    }
    // Update hides the note once this time has passed. Another note before then replaces the text
    // and starts the time again.
    noteUntil_ = GetScene().Time().realTime + NOTE_SECONDS;
    Show(note, true);
}

}  // namespace sixdice
