#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "platform/ui2d/DrawList.h"
#include "rules/Coach.h"
#include "rules/GameRecord.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class DicePlayer;
class Entity;
class GameHandler;
class GameRecorder;
class HintMarks;
class HumanPlayerInterface;
class PrefsStore;
class ReviewArchive;

namespace ui2d {
class TextLabel;
}

// The coach during a game on this device (Settings → Coach): a win-chance meter by each board that
// plays, a Hint button while a person chooses, and a line after a bust or bank that cost much. It
// reads the host's game and asks the host once per game whether the coach may be shown.
class CoachHud : public Component {
public:
    static constexpr const char* WAITING = "…";
    static constexpr const char* HINT_LABEL = "Hint";
    // A decision that costs more than this many points of chance is pointed out.
    static constexpr double NOTE_ABOVE_POINTS = 3.0;
    static constexpr double NOTE_SECONDS = 4.0;

    PrefsStore* prefs = nullptr;
    GameRecorder* recorder = nullptr;
    // Null: the data folder's. Every finished game on this device is kept there for its review.
    ReviewArchive* archive = nullptr;
    // Canvas units of a side's score board as drawn; the meter keeps beside it.
    std::function<ui2d::Rect(PlayerType side)> boardRect;
    // Canvas units of the top rail of the far board: its meter keeps below it, off the set-aside dice.
    std::function<ui2d::Rect()> farRailRect;
    // The Hint button keeps beside this button (the one that takes every scoring die).
    Entity* hintBeside = nullptr;
    // Window pixels round a die as drawn, or nothing when it is not on screen.
    std::function<std::optional<ui2d::Rect>(Entity* die)> dieRect;

    std::array<Entity*, 2> meters{};
    std::array<ui2d::TextLabel*, 2> meterTexts{};
    widgets::ButtonParts hint;
    Entity* hintPanel = nullptr;
    ui2d::TextLabel* hintAdvice = nullptr;
    ui2d::TextLabel* hintChances = nullptr;
    HintMarks* marks = nullptr;
    Entity* note = nullptr;
    ui2d::TextLabel* noteText = nullptr;

    // The last game this device finished, for the results page's Review.
    const std::optional<GameRecord>& LastFinishedGame() const { return lastFinished_; }
    Signal<const GameRecord&> m_DidFinishGame;
    // A new game began: what was shown of the last one goes.
    Signal<> m_DidFollowGame;

    // The side's chance to win as the meter has it now; nothing while the meter is off or waiting.
    std::optional<double> MeterChance(PlayerType side) const;
    void ShowHint();

protected:
    void Update() override;

private:
    struct Standing;
    bool Active() const;
    void FollowGame(GameHandler& handler);
    // Null while the table is not ready.
    void UpdateMeters(const Coach* coach);
    void UpdateHint(const Coach* coach);
    void NoteCost(const GameRecord& record);
    void HideAll();
    void PlaceHintButton();
    std::optional<Standing> StandingThrow(const DicePlayer& player) const;

    GameHandler* following_ = nullptr;
    std::uint64_t followingId_ = 0;
    bool requested_ = false;
    bool allowed_ = false;
    bool wasInProgress_ = false;
    std::shared_ptr<const ExpertTable> table_;
    std::array<std::optional<double>, 2> chances_{};
    std::string meterKey_;
    std::string hintKey_;
    std::optional<CoachHint> hintCache_;
    bool hintShown_ = false;
    double noteUntil_ = 0.0;
    std::optional<GameRecord> lastFinished_;
    std::vector<ScopedListener> listeners_;
};

}  // namespace sixdice
