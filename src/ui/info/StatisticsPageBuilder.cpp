/*
 * Builds the statistics card: a table with a heading row and three rows of figures, the count of
 * dice found, and the Reset and Close buttons. The builder only places the labels and stores them
 * in the fields of a StatsController; that component is asked to update them each time the page is
 * about to show. Reset is returned without a listener, so what a tap on it does is up to the
 * caller.
 */
#include "ui/info/StatisticsPageBuilder.h"

#include <array>
#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/StatsController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{500.0f, 800.0f};
constexpr Vec2 BUTTON_SIZE{212.0f, theme::BUTTON_HEIGHT};
constexpr float TABLE_TOP = 136.0f;
constexpr float ROW_HEIGHT = 64.0f;
constexpr float NAME_WIDTH = 140.0f;
constexpr float COLUMN_WIDTH = 100.0f;
// 140 + 3 * 100 = 440, which leaves 30 on each side of the table in a card 500 wide.
constexpr float TABLE_WIDTH = NAME_WIDTH + 3.0f * COLUMN_WIDTH;

// Column 0 is the wider, left-aligned name; the columns after it are centred figures. Column 2,
// for example, starts at 140 + 1 * 100 = 240.
ui2d::TextLabel& AddCell(Entity& row, const std::string& name, int column, const std::string& text,
                         const ui2d::Color& color) {
    const float x = column == 0 ? 0.0f : NAME_WIDTH + static_cast<float>(column - 1) * COLUMN_WIDTH;
    const float width = column == 0 ? NAME_WIDTH : COLUMN_WIDTH;
    Entity& cell = widgets::AddPinned(row, name, Vec2(0.0f), Vec2(width, ROW_HEIGHT), Vec2(x, 0.0f));
    ui2d::TextLabel& label = widgets::AddLabel(cell, text, theme::BODY_FONT, color);
    label.align = column == 0 ? ui2d::TextAlign::Left : ui2d::TextAlign::Center;
    return label;
}

// Row 0 holds the headings. Row n starts at 136 + 64 * n, so the All Games row, number 3, starts
// at 328.
Entity& AddRow(Entity& card, const std::string& name, int index, bool shaded) {
    Entity& row = widgets::AddPinned(card, name, Vec2(0.5f, 0.0f), Vec2(TABLE_WIDTH, ROW_HEIGHT),
                                     Vec2(0.0f, TABLE_TOP + static_cast<float>(index) * ROW_HEIGHT));
    if (shaded) {
        // Made here, before the caller adds any cells, so the band is the row's first child and
        // comes ahead of the texts.
        Entity& band = widgets::AddStretched(row, "Band", -8.0f);
        auto& image = band.AddComponent<ui2d::Image>();
        image.color = theme::PANEL_INSET;
        image.cornerRadius = 12.0f;
        image.raycastTarget = false;
    }
    return row;
}
}  // namespace

StatisticsScreen BuildStatisticsPage(Entity& pagesLayer, PrefsStore& prefs, PlayerDataInterface& playerData,
                                     const DiceCollection& catalogue) {
    StatisticsScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "StatisticsPage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Statistics");

    Entity& header = AddRow(card, "Header", 0, false);
    const std::array<const char*, 4> headings{"vs Computer", "Played", "Won", "Win %"};
    for (int column = 0; column < 4; ++column) {
        AddCell(header, std::string("Heading ") + headings[static_cast<size_t>(column)], column,
                headings[static_cast<size_t>(column)], theme::TEXT_MUTED);
    }
    built.controller = &card.AddComponent<StatsController>(prefs, playerData, catalogue);
    // The loop below writes into this component's fields, so it has to exist before the rows of
    // figures are built.
    StatsController& stats = *built.controller;
    // Ties a row to the three controller fields that must point at its labels. They are pointers
    // to pointers so that the loop can set the fields themselves.
    struct Line {
        const char* name;
        ui2d::TextLabel** played;
        ui2d::TextLabel** won;
        ui2d::TextLabel** percent;
    };
    const std::array<Line, 3> lines{
        Line{"Quick", &stats.quickGamesPlayedText, &stats.quickGamesWonText, &stats.quickWinPercentangeText},
        Line{"Custom", &stats.customGamesPlayedText, &stats.customGamesWonText,
             &stats.customWinPercentangeText},
        Line{"All Games", &stats.allGamesPlayedText, &stats.allGamesWonText, &stats.allWinPercentangeText}};
    // i + 1 skips the heading row, and the even test shades Quick and All Games (i = 0 and 2) but
    // not Custom. The figures given to the cells are only starting texts.
    for (size_t i = 0; i < lines.size(); ++i) {
        Entity& row = AddRow(card, std::string(lines[i].name) + "Row", static_cast<int>(i) + 1, i % 2 == 0);
        AddCell(row, "Name", 0, lines[i].name, theme::TEXT);
        *lines[i].played = &AddCell(row, "Played", 1, "0", theme::TEXT);
        *lines[i].won = &AddCell(row, "Won", 2, "0", theme::TEXT);
        *lines[i].percent = &AddCell(row, "Percent", 3, "0%", theme::GOLD);
    }

    // The four rows, headings included, end at 136 + 4 * 64 = 392, and a gap of 36 puts this
    // heading at 428. A further row in the table means raising the 4.
    const float diceTop = TABLE_TOP + 4.0f * ROW_HEIGHT + 36.0f;
    Entity& diceHeading = widgets::AddPinned(card, "DiceFoundHeading", Vec2(0.5f, 0.0f),
                                             Vec2(TABLE_WIDTH, 40.0f), Vec2(0, diceTop));
    widgets::AddLabel(diceHeading, "Collectible dice found", theme::BODY_FONT, theme::TEXT_MUTED);
    Entity& diceFound = widgets::AddPinned(card, "DiceFound", Vec2(0.5f, 0.0f), Vec2(TABLE_WIDTH, 60.0f),
                                           Vec2(0, diceTop + 40.0f));
    stats.collectibleDiceFoundText = &widgets::AddLabel(diceFound, "", theme::TITLE_FONT * 0.8f, theme::GOLD);

    built.reset = widgets::AddButton(card, "ResetButton", "Reset", widgets::DangerButton(), Vec2(0.0f, 1.0f),
                                     BUTTON_SIZE, Vec2(theme::MARGIN, -40.0f));
    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::SecondaryButton(),
                                     Vec2(1.0f, 1.0f), BUTTON_SIZE, Vec2(-theme::MARGIN, -40.0f));
    built.page = &widgets::AddSlidingPage(card);

    // Copied out so that the listeners capture pointers by value and not the local `built`.
    StatsController* controller = built.controller;
    CanvasPage* page = built.page;
    // Every time the page comes up it shows the counters as they are now.
    page->m_WillShow.AddListener([controller] { controller->UpdateStats(); });
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

}  // namespace sixdice
