/*
 * Builds the review card and the controller that fills it. Choosing a game goes through Present,
 * which clears the card and drops the old review; Update then asks for the expert's table until
 * there is one, works out the review once and writes it to the chart and labels. A set review_ is
 * what stops further work, so code that changes records_ or index_ has to call Present afterwards.
 */
#include "ui/coach/ReviewPage.h"

#include <cstdio>
#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "rules/Coach.h"
#include "rules/ExpertTables.h"
#include "ui/coach/WinChanceChart.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

constexpr Vec2 CARD_SIZE{500.0f, 900.0f};
constexpr Vec2 CHART_SIZE{460.0f, 360.0f};
constexpr Vec2 SMALL_BUTTON{130.0f, theme::MIN_TAP_SIZE};
constexpr float LINE_HEIGHT = 32.0f;
constexpr float DECISIONS_TOP = 556.0f;

std::string SideName(const GameRecord& record, PlayerType side) {
    if (record.gameType == GameType::SplitScreen) {
        return side == PlayerType::Player ? "Player 1" : "Player 2";
    }
    return side == PlayerType::Player ? "You" : "Computer";
}

// The cost is not scaled here or in Update: 12.34 ends up on the card as "(-12.3 %)".
std::string Points(double cost) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", cost);
    return text;
}

}  // namespace

// Replaces the whole list. An index past the end falls back to the last record, so 9 with five
// records shows index 4; the empty case is handled apart because size() - 1 would wrap.
void ReviewPageController::ShowRecords(std::vector<GameRecord> records, std::size_t index) {
    records_ = std::move(records);
    index_ = records_.empty() ? 0 : std::min(index, records_.size() - 1);
    Present();
}

// Older means a higher index, which holds as long as the records come newest first, the order
// ReviewArchive::Load returns. At the last record the call does nothing.
void ReviewPageController::ShowOlder() {
    if (index_ + 1 < records_.size()) {
        ++index_;
        Present();
    }
}

void ReviewPageController::ShowNewer() {
    if (index_ > 0) {
        --index_;
        Present();
    }
}

// Puts the card back to its waiting state for the current index. Clearing the chart and lines
// matters because the table may take several frames, and the previous game's results would stay on
// show meanwhile. The widget pointers may be null.
void ReviewPageController::Present() {
    review_.reset();
    if (chart != nullptr) {
        chart->chances.clear();
    }
    for (ui2d::TextLabel* line : decisionLines) {
        line->text.clear();
    }
    const bool many = records_.size() > 1;
    if (older.entity != nullptr) {
        // Each button disappears at its end of the list, so a single game shows neither.
        older.entity->SetActive(many && index_ + 1 < records_.size());
    }
    if (newer.entity != nullptr) {
        newer.entity->SetActive(many && index_ > 0);
    }
    if (summary != nullptr) {
        // The text for an empty list stays, since Update returns at once when there are no
        // records.
        summary->text = records_.empty() ? NO_GAMES_TEXT : WAITING_TEXT;
    }
}

void ReviewPageController::Update() {
    if (review_ || records_.empty()) {
        return;
    }
    const GameRecord& record = records_[index_];
    // The table depends on both the winning score and the points needed to start. While it is
    // null, review_ stays empty and the next Update asks again.
    const std::shared_ptr<const ExpertTable> table = ExpertTables::Ready({record.winningScore, record.pointsToStart});
    if (table == nullptr) {
        return;
    }
    // Runs once per Present, not per frame; paging back to a game works its review out again.
    review_ = ReviewGame(record, Coach(table));
    if (chart != nullptr) {
        chart->chances = review_->chances;
        chart->playerName = SideName(record, PlayerType::Player);
        chart->opponentName = SideName(record, PlayerType::Opponent);
    }
    if (summary != nullptr) {
        // With several records this reads like "Game 2 of 5: 14 turns to 4000 points"; a single
        // one drops the part up to the colon.
        std::string text = records_.size() > 1 ? "Game " + std::to_string(index_ + 1) + " of " +
                                                     std::to_string(records_.size()) + ": "
                                               : std::string();
        summary->text = text + std::to_string(record.turns.size()) + " turns to " +
                        std::to_string(record.winningScore) + " points";
    }
    for (std::size_t i = 0; i < review_->costliest.size() && 2 * i + 1 < decisionLines.size(); ++i) {
        const CostlyDecision& decision = review_->costliest[i];
        decisionLines[2 * i]->text = "Turn " + std::to_string(decision.turn) + ", " + SideName(record, decision.side) +
                                     ": " + decision.chose + " (-" + Points(decision.cost) + " %)";
        decisionLines[2 * i + 1]->text = "The expert: " + decision.expert;
    }
    // Only the first line is written; Present has already emptied the others.
    if (review_->costliest.empty() && !decisionLines.empty()) {
        decisionLines[0]->text = "Every decision was as good as the expert's";
    }
}

ReviewScreen BuildReviewPage(Entity& pagesLayer) {
    ReviewScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "ReviewPage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Game Review");
    auto& controller = card.AddComponent<ReviewPageController>();
    built.controller = &controller;

    Entity& summary = widgets::AddPinned(card, "Summary", Vec2(0.5f, 0.0f), Vec2(460.0f, 40.0f), Vec2(0.0f, 104.0f));
    controller.summary = &widgets::AddLabel(summary, "", theme::BODY_FONT, theme::TEXT_MUTED);
    Entity& chart = widgets::AddPinned(card, "Chart", Vec2(0.5f, 0.0f), CHART_SIZE, Vec2(0.0f, 156.0f));
    controller.chart = &chart.AddComponent<WinChanceChart>();

    Entity& header =
        widgets::AddPinned(card, "DecisionsHeader", Vec2(0.5f, 0.0f), Vec2(460.0f, 40.0f), Vec2(0.0f, 520.0f));
    widgets::AddLabel(header, "The costliest decisions", theme::BODY_FONT, theme::GOLD);
    for (std::size_t i = 0; i < 2 * GameReview::COSTLIEST; ++i) {
        // The integer division adds a gap of 8 after each pair, so the first six lines start at
        // 556, 588, 628, 660, 700 and 732.
        const float top = DECISIONS_TOP + LINE_HEIGHT * static_cast<float>(i) + (i / 2) * 8.0f;
        Entity& line = widgets::AddPinned(card, "Decision " + std::to_string(i), Vec2(0.5f, 0.0f),
                                          Vec2(460.0f, LINE_HEIGHT), Vec2(0.0f, top));
        ui2d::TextLabel& label =
            widgets::AddLabel(line, "", i % 2 == 0 ? 21.0f : 19.0f, i % 2 == 0 ? theme::TEXT : theme::TEXT_MUTED);
        label.align = ui2d::TextAlign::Left;
        controller.decisionLines.push_back(&label);
    }

    controller.older = widgets::AddButton(card, "OlderButton", "Older", widgets::SecondaryButton(), Vec2(0.0f, 1.0f),
                                          SMALL_BUTTON, Vec2(theme::MARGIN, -40.0f));
    controller.newer = widgets::AddButton(card, "NewerButton", "Newer", widgets::SecondaryButton(), Vec2(1.0f, 1.0f),
                                          SMALL_BUTTON, Vec2(-theme::MARGIN, -40.0f));
    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                                     Vec2(150.0f, theme::BUTTON_HEIGHT), Vec2(0.0f, -40.0f));
    built.page = &widgets::AddSlidingPage(card);
    controller.page = built.page;
    // The listeners outlive this function, so they capture copies of the component pointers and
    // not `built`, which is a local.
    ReviewPageController* shown = &controller;
    controller.older.button->m_OnClick.AddListener([shown] { shown->ShowOlder(); });
    controller.newer.button->m_OnClick.AddListener([shown] { shown->ShowNewer(); });
    CanvasPage* page = built.page;
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

}  // namespace sixdice
