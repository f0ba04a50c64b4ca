/*
 * Lays out the main menu: a title and hint hung from the top edge, and four rows of buttons
 * stacked up from the bottom edge. Row heights are chained, each computed from the row beneath it,
 * while Column spreads the buttons of a row over a common width. The buttons get no listeners
 * here; they are returned in the struct for the caller to wire.
 */
#include "ui/builders/MainMenuBuilder.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr float WIDE = 492.0f;
constexpr float GAP = 12.0f;
// Two halves or three thirds with their gaps fill WIDE exactly: (492 - 12) / 2 = 240 and (492 -
// 24) / 3 = 156.
constexpr float HALF = (WIDE - GAP) / 2.0f;
constexpr float THIRD = (WIDE - 2.0f * GAP) / 3.0f;
constexpr float SMALL_HEIGHT = theme::MIN_TAP_SIZE;
const Vec2 BOTTOM(0.5f, 1.0f);

// Gives the centre of a column relative to the middle of the row, as the buttons are anchored at
// the bottom centre. Halves land at -126 and 126, thirds at -168, 0 and 168.
float Column(int index, float width) {
    return -WIDE / 2.0f + width / 2.0f + static_cast<float>(index) * (width + GAP);
}

// For the bottom row of thirds; column runs from 0 to 2, and a higher one would land outside WIDE.
widgets::ButtonParts AddSmall(Entity& menu, const char* name, const char* text, int column, float y) {
    widgets::ButtonStyle style = widgets::SecondaryButton();
    style.fontSize = theme::BODY_FONT;
    return widgets::AddButton(menu, name, text, style, BOTTOM, Vec2(THIRD, SMALL_HEIGHT),
                              Vec2(Column(column, THIRD), y));
}
}  // namespace

MainMenuScreen BuildMainMenu(Entity& pagesLayer) {
    MainMenuScreen built;
    Entity& menu = widgets::AddStretched(pagesLayer, "Main Menu");
    ShowableSettings slide;
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    // The menu is authored in its shown place, unlike the pause card, which starts one screen
    // height lower. The flag has to match that.
    slide.isShowing = true;
    built.entity = &menu;
    built.showable = &menu.AddComponent<CanvasShowable>(slide);
    Entity& title =
        widgets::AddPinned(menu, "Title", Vec2(0.5f, 0.0f), Vec2(500.0f, 110.0f), Vec2(0.0f, 70.0f));
    widgets::AddLabel(title, "SIX DICE", theme::HEADLINE_FONT * 1.3f, theme::GOLD);
    Entity& hint =
        widgets::AddPinned(menu, "Hint", Vec2(0.5f, 0.0f), Vec2(500.0f, 40.0f), Vec2(0.0f, 176.0f));
    widgets::AddLabel(hint, "Tap a die to roll it about", theme::BODY_FONT, theme::TEXT_MUTED);

    // Offsets from the bottom edge, so more negative is higher. Each row is lifted by the height
    // of the row under it plus 12 + 6 = 18; quickRow therefore subtracts BUTTON_HEIGHT, where the
    // two rows before it subtract SMALL_HEIGHT.
    const float smallRow = -28.0f;
    const float middleRow = smallRow - SMALL_HEIGHT - GAP - 6.0f;
    const float gameRow = middleRow - SMALL_HEIGHT - GAP - 6.0f;
    const float quickRow = gameRow - theme::BUTTON_HEIGHT - GAP - 6.0f;
    built.quickGame = widgets::AddButton(menu, "QuickGameButton", "Quick Game", widgets::PrimaryButton(),
                                         BOTTOM, Vec2(WIDE, theme::BUTTON_HEIGHT), Vec2(0.0f, quickRow));
    built.customGame =
        widgets::AddButton(menu, "CustomGameButton", "Custom Game", widgets::AccentButton(), BOTTOM,
                           Vec2(HALF, theme::BUTTON_HEIGHT), Vec2(Column(0, HALF), gameRow));
    built.multiplayer =
        widgets::AddButton(menu, "MultiplayerButton", "Multiplayer", widgets::AccentButton(), BOTTOM,
                           Vec2(HALF, theme::BUTTON_HEIGHT), Vec2(Column(1, HALF), gameRow));
    widgets::ButtonStyle middle = widgets::SecondaryButton();
    built.collection = widgets::AddButton(menu, "CollectionButton", "Collection", middle, BOTTOM,
                                          Vec2(HALF, SMALL_HEIGHT), Vec2(Column(0, HALF), middleRow));
    built.statistics = widgets::AddButton(menu, "StatisticsButton", "Statistics", middle, BOTTOM,
                                          Vec2(HALF, SMALL_HEIGHT), Vec2(Column(1, HALF), middleRow));
    built.settings = AddSmall(menu, "SettingsButton", "Settings", 0, smallRow);
    built.howToPlay = AddSmall(menu, "HowToPlayButton", "How to Play", 1, smallRow);
    built.about = AddSmall(menu, "AboutButton", "About", 2, smallRow);
    return built;
}

}  // namespace sixdice
