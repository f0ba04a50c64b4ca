/*
 * Builds the custom-game card from top to bottom: a title, five option rows, the Close and Start
 * buttons, then the sliding page and its handler. The rows and the handler do not talk to each
 * other directly; they meet in the preferences store, which the handler reads again when a game
 * starts. Both therefore have to use the same store, keys and defaults. The returned struct points
 * at what was built on the card.
 */
#include "ui/menus/CustomGamePageBuilder.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "progression/Constants.h"
#include "ui/menus/CustomGameChoices.h"
#include "ui/menus/CustomGamePageHandler.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{500.0f, 900.0f};
// Two buttons of 212 take 424 of the card's 500 units, which leaves 76 for the side margins and
// the gap between them.
constexpr Vec2 BUTTON_SIZE{212.0f, theme::BUTTON_HEIGHT};
// With a step of 124 the five rows start at 128, 252, 376, 500 and 624. A further row would start
// at 748 and come close to the buttons at the bottom of the 900-unit card.
constexpr float FIRST_ROW = 128.0f;
constexpr float ROW_STEP = 124.0f;
}  // namespace

CustomGameScreen BuildCustomGamePage(Entity& pagesLayer, ILocalMatchMaker* localMatchMaker,
                                     LookingForGamePage* lookingForGamePage, PrefsStore* prefs) {
    using Keys = Constants::PLAYER_PREFS;
    CustomGameScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "CustomGamePage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Custom Game");

    float top = FIRST_ROW;
    // The default of 2000 is repeated in CustomGamePageHandler::FetchPreferences. Change both
    // together, or an untouched setting would show one value and start a game with another; the
    // same goes for the zeros of the rows below.
    built.winningScore =
        AddAutomaticOptionRow(card, "WinningScoreRow", "Points to win", std::string(Keys::WINNING_SCORE),
                              2000, CustomGameChoices::WinningScores(), top, prefs);
    top += ROW_STEP;
    built.firstTurn =
        AddAutomaticOptionRow(card, "FirstTurnRow", "Who throws first", std::string(Keys::FIRST_TURN), 0,
                              CustomGameChoices::FirstTurns(), top, prefs);
    top += ROW_STEP;
    built.pointsToStart = AddAutomaticOptionRow(
        card, "PointsToStartRow", "Points in one turn before the first bank",
        std::string(Keys::POINTS_TO_START), 0, CustomGameChoices::PointsToStart(), top, prefs);
    top += ROW_STEP;
    built.komi = AddAutomaticOptionRow(card, "KomiRow", "Head start for whoever throws second",
                                       std::string(Keys::KOMI), 0, CustomGameChoices::Komi(), top, prefs);
    top += ROW_STEP;
    built.difficulty =
        AddAutomaticOptionRow(card, "DifficultyRow", "The computer plays", std::string(Keys::DIFFICULTY), 0,
                              CustomGameChoices::Difficulties(), top, prefs);

    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::SecondaryButton(),
                                     Vec2(0.0f, 1.0f), BUTTON_SIZE, Vec2(theme::MARGIN, -40.0f));
    built.start = widgets::AddButton(card, "StartButton", "Start", widgets::PrimaryButton(), Vec2(1.0f, 1.0f),
                                     BUTTON_SIZE, Vec2(-theme::MARGIN, -40.0f));
    // The page has to be added before the handler, whose Awake looks for a CanvasPage on this
    // card; its canvasPage is not assigned here.
    built.page = &widgets::AddSlidingPage(card);
    built.handler = &card.AddComponent<CustomGamePageHandler>();
    built.handler->localMatchMaker = localMatchMaker;
    built.handler->lookingForGamePage = lookingForGamePage;
    built.handler->prefs = prefs;
    // Lets the handler hide the whole row when the game is not against the computer.
    built.handler->difficultyRow = built.difficulty.entity;
    // The listeners capture this pointer by value, since the local struct is gone once the
    // function returns.
    CustomGamePageHandler* handler = built.handler;
    built.start.button->m_OnClick.AddListener([handler] { handler->HandleStartButtonClick(); });
    built.close.button->m_OnClick.AddListener([handler] { handler->HandleCloseButtonClick(); });
    return built;
}

}  // namespace sixdice
