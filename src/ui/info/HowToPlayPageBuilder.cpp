/*
 * Builds the rules card: two sheets that share one place on it, one active at a time, and the
 * buttons that page between them. The scoring sheet is drawn from a table of example throws, the
 * turn sheet from headed rules placed one below the other by a running offset. The listeners are
 * connected here too; they share one index of the sheet shown, and every change of sheet goes
 * through a single function, so the number and the buttons follow it. The caller gets pointers to
 * the parts.
 */
#include "ui/info/HowToPlayPageBuilder.h"

#include <memory>
#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{508.0f, 920.0f};
constexpr Vec2 SMALL_BUTTON{120.0f, theme::MIN_TAP_SIZE};
constexpr Vec2 CLOSE_BUTTON{200.0f, theme::MIN_TAP_SIZE};
constexpr float SHEET_TOP = 124.0f;
constexpr float DIE_SIZE = 40.0f;
constexpr float DIE_STEP = 46.0f;
constexpr float SCORE_ROW = 55.0f;
constexpr float SMALL_FONT = 22.0f;

// One example throw and its worth. The points are display text, not computed, so a change to the
// scoring rules has to be repeated here by hand.
struct ScoringLine {
    std::vector<int> faces;
    const char* points;
    const char* note;
};

void AddScoringSheet(Entity& sheet) {
    Entity& heading = widgets::AddPinned(sheet, "Heading", Vec2(0.5f, 0.0f), Vec2(460.0f, 40.0f));
    widgets::AddLabel(heading, "What scores", theme::BODY_FONT, theme::GOLD);
    // The figures follow the rule in the notes: three 4s are 4 x 100 = 400, and the fourth die
    // doubles that to 800.
    const ScoringLine lines[] = {
        {{1}, "100", "a single 1"},
        {{5}, "50", "a single 5"},
        {{1, 1, 1}, "1,000", "three 1s"},
        {{3, 3, 3}, "300", "three of a kind: face x 100"},
        {{5, 5, 5}, "500", "three 5s"},
        {{4, 4, 4, 4}, "800", "each die more doubles it"},
        {{1, 2, 3, 4, 5}, "500", "run 1 to 5"},
        {{2, 3, 4, 5, 6}, "750", "run 2 to 6"},
        {{1, 2, 3, 4, 5, 6}, "1,500", "run 1 to 6"},
    };
    float top = 52.0f;
    int index = 0;
    for (const ScoringLine& line : lines) {
        Entity& row = widgets::AddPinned(sheet, "Score " + std::to_string(++index), Vec2(0.5f, 0.0f),
                                         Vec2(460.0f, SCORE_ROW), Vec2(0.0f, top));
        // The widest row, six dice, ends at 5 * 46 + 40 = 270, clear of the points box, which
        // starts at 460 - 170 = 290.
        for (size_t i = 0; i < line.faces.size(); ++i) {
            widgets::AddDieFace(row, "Die", line.faces[i], Vec2(0.0f, 0.0f), DIE_SIZE,
                                Vec2(static_cast<float>(i) * DIE_STEP, 0.0f));
        }
        Entity& points = widgets::AddPinned(row, "Points", Vec2(1.0f, 0.0f), Vec2(170.0f, 30.0f));
        auto& pointsLabel = widgets::AddLabel(points, line.points, theme::BODY_FONT, theme::TEXT);
        pointsLabel.align = ui2d::TextAlign::Right;
        // This box starts at 460 - 300 = 160 and its top at 28, so it reaches in under the longer
        // rows of dice. Right alignment and a short note keep the text itself clear of them.
        Entity& note = widgets::AddPinned(row, "Note", Vec2(1.0f, 0.0f), Vec2(300.0f, 24.0f), Vec2(0, 28));
        auto& noteLabel = widgets::AddLabel(note, line.note, 18.0f, theme::TEXT_MUTED);
        noteLabel.align = ui2d::TextAlign::Right;
        top += SCORE_ROW;
    }
    // Nine rows of 55 from a start of 52 end at 547, so the footnote begins at 559 of the sheet's
    // 676. One more row would move it to 614.
    widgets::AddTextLines(sheet, "Footnote",
                          {"Only dice of one throw combine.", "Tap a die again to take it back."},
                          top + 12.0f, 460.0f, SMALL_FONT, theme::TEXT_MUTED);
}

float AddRule(Entity& sheet, const std::string& title, const std::vector<std::string>& lines, float top) {
    Entity& heading = widgets::AddPinned(sheet, title, Vec2(0.5f, 0.0f), Vec2(460.0f, 36.0f), Vec2(0, top));
    widgets::AddLabel(heading, title, theme::BODY_FONT, theme::GOLD);
    return widgets::AddTextLines(sheet, title + " Line", lines, top + 38.0f, 460.0f, SMALL_FONT,
                                 theme::TEXT) +
           14.0f;
}

void AddTurnSheet(Entity& sheet) {
    float top = 0.0f;
    top = AddRule(sheet, "Your turn",
                  {"Your free dice are thrown for you.", "Set aside scoring dice, then Roll the",
                   "rest again or Pass to bank the turn."},
                  top);
    top = AddRule(sheet, "Bust", {"A throw that scores nothing is a bust:", "the turn's points are lost."},
                  top);
    top = AddRule(sheet, "Hot dice", {"Set aside all six dice and all six", "come back for another throw."},
                  top);
    top = AddRule(sheet, "Banking",
                  {"Pass adds the turn to your bank.", "First to bank the winning score wins."}, top);
    top = AddRule(sheet, "Points to start",
                  {"In a custom game you may need this", "many points in one turn to bank first."}, top);
    AddRule(sheet, "Head start",
            {"In a custom game the player who throws", "second can start with points banked."}, top);
}
}  // namespace

HowToPlayScreen BuildHowToPlayPage(Entity& pagesLayer) {
    HowToPlayScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "HowToPlayPage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "How to Play");
    // The height is 920 - 124 - 120 = 676: the title keeps the top 124 and the buttons the bottom
    // 120.
    const Vec2 sheetSize(CARD_SIZE.x - 2.0f * theme::MARGIN, CARD_SIZE.y - SHEET_TOP - 120.0f);
    Entity& scoring =
        widgets::AddPinned(card, "ScoringSheet", Vec2(0.5f, 0.0f), sheetSize, Vec2(0, SHEET_TOP));
    AddScoringSheet(scoring);
    Entity& turn = widgets::AddPinned(card, "TurnSheet", Vec2(0.5f, 0.0f), sheetSize, Vec2(0, SHEET_TOP));
    AddTurnSheet(turn);
    turn.SetActive(false);
    // This order is the reading order: index 0 is the sheet the page opens on, and the number
    // shown is the index plus 1.
    built.sheets = {&scoring, &turn};

    // The buttons are pinned to the bottom edge, so the offset is negative to lift them into the
    // card.
    const float buttonsY = -28.0f;
    built.previous = widgets::AddButton(card, "PreviousButton", "<", widgets::SecondaryButton(),
                                        Vec2(0.0f, 1.0f), SMALL_BUTTON, Vec2(theme::MARGIN, buttonsY));
    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                                     CLOSE_BUTTON, Vec2(0.0f, buttonsY));
    built.next = widgets::AddButton(card, "NextButton", ">", widgets::SecondaryButton(), Vec2(1.0f, 1.0f),
                                    SMALL_BUTTON, Vec2(-theme::MARGIN, buttonsY));
    // Beside the title, clear of the sheets' last lines.
    Entity& number = widgets::AddPinned(card, "SheetNumber", Vec2(1.0f, 0.0f), Vec2(80.0f, 30.0f),
                                        Vec2(-theme::MARGIN, 40.0f));
    built.sheetNumber = &widgets::AddLabel(number, "1 / 2", SMALL_FONT, theme::TEXT_MUTED);
    built.page = &widgets::AddSlidingPage(card);

    // Shared ownership, because the listeners run long after this function has returned and all
    // their copies of the lambda must see the same index.
    auto shown = std::make_shared<size_t>(0);
    // Copies for the lambda to capture by value; a reference to the local `built` could dangle
    // once the function returns.
    const std::vector<Entity*> sheets = built.sheets;
    ui2d::TextLabel* numberLabel = built.sheetNumber;
    ui2d::Button* previous = built.previous.button;
    ui2d::Button* next = built.next.button;
    // Expects an index below the number of sheets. For index 1 of 2 it hides the scoring sheet,
    // writes "2 / 2", keeps the previous button usable and turns the next one off, as 1 + 1 < 2 is
    // false.
    const auto showSheet = [shown, sheets, numberLabel, previous, next](size_t index) {
        *shown = index;
        for (size_t i = 0; i < sheets.size(); ++i) {
            sheets[i]->SetActive(i == index);
        }
        numberLabel->text = std::to_string(index + 1) + " / " + std::to_string(sheets.size());
        previous->SetInteractable(index > 0);
        next->SetInteractable(index + 1 < sheets.size());
    };
    showSheet(0);
    built.previous.button->m_OnClick.AddListener([shown, showSheet] {
        // The index is unsigned: without this check 0 - 1 would wrap to a huge value that matches
        // no sheet, and both would be hidden.
        if (*shown > 0) {
            showSheet(*shown - 1);
        }
    });
    built.next.button->m_OnClick.AddListener([shown, showSheet, count = sheets.size()] {
        // With two sheets, 0 + 1 < 2 moves on and 1 + 1 < 2 does not, so the index never passes
        // the last sheet.
        if (*shown + 1 < count) {
            showSheet(*shown + 1);
        }
    });
    // The page always opens on the scoring table.
    built.page->m_WillShow.AddListener([showSheet] { showSheet(0); });
    CanvasPage* page = built.page;
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

}  // namespace sixdice
