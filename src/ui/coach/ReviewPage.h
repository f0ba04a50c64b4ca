#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "rules/GameRecord.h"
#include "rules/GameReview.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CanvasPage;
class Entity;
class WinChanceChart;

namespace ui2d {
class TextLabel;
}

// Shows the review of one game, or of the archive's games one after another: the chart of both sides'
// chances and the three decisions that cost most. The review waits, frame after frame, for the expert's
// table of the game's rules.
class ReviewPageController : public Component {
public:
    static constexpr const char* WAITING_TEXT = "Working out the chances…";
    static constexpr const char* NO_GAMES_TEXT = "No games to review yet";

    CanvasPage* page = nullptr;
    WinChanceChart* chart = nullptr;
    ui2d::TextLabel* summary = nullptr;
    std::vector<ui2d::TextLabel*> decisionLines;  // two per decision: what was done, what the expert does
    widgets::ButtonParts older;
    widgets::ButtonParts newer;

    void ShowRecords(std::vector<GameRecord> records, std::size_t index = 0);
    void ShowOlder();
    void ShowNewer();
    // The review on show; nothing while it waits for its table.
    const std::optional<GameReview>& Shown() const { return review_; }

protected:
    void Update() override;

private:
    void Present();

    std::vector<GameRecord> records_;
    std::size_t index_ = 0;
    std::optional<GameReview> review_;
};

struct ReviewScreen {
    Entity* entity = nullptr;
    CanvasPage* page = nullptr;
    ReviewPageController* controller = nullptr;
    widgets::ButtonParts close;
};

ReviewScreen BuildReviewPage(Entity& pagesLayer);

}  // namespace sixdice
