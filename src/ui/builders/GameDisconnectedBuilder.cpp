/*
 * Builds the hidden "Connection lost" card and returns its screen, button and UI component. The
 * component sits on the holder above the screen, so switching the screen off does not switch off
 * the entity that carries it.
 */
#include "ui/builders/GameDisconnectedBuilder.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/overlays/GameDisconnectedUI.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

GameDisconnectedScreen BuildGameDisconnected(Entity& overlaysLayer) {
    GameDisconnectedScreen built;
    Entity& holder = widgets::AddStretched(overlaysLayer, "GameDisconnected");
    Entity& screen = widgets::AddStretched(holder, "Screen");
    built.screen = &screen;
    Entity& card = widgets::AddPinned(screen, "Card", Vec2(0.5f), Vec2(460.0f, 400.0f));
    widgets::AddPanelLook(card);

    Entity& title =
        widgets::AddPinned(card, "Title", Vec2(0.5f, 0.0f), Vec2(420.0f, 64.0f), Vec2(0.0f, 36.0f));
    widgets::AddLabel(title, "Connection lost", theme::TITLE_FONT, theme::DEFEAT_RED);
    Entity& first =
        widgets::AddPinned(card, "Line1", Vec2(0.5f, 0.0f), Vec2(420.0f, 36.0f), Vec2(0.0f, 128.0f));
    widgets::AddLabel(first, "The connection was lost.", theme::BODY_FONT, theme::TEXT_MUTED);
    // Starts 40 below the first line, which at a height of 36 leaves a gap of 4.
    Entity& second =
        widgets::AddPinned(card, "Line2", Vec2(0.5f, 0.0f), Vec2(420.0f, 36.0f), Vec2(0.0f, 168.0f));
    widgets::AddLabel(second, "This game cannot go on.", theme::BODY_FONT, theme::TEXT_MUTED);

    built.exit = widgets::AddButton(card, "ExitButton", "Main menu", widgets::PrimaryButton(),
                                    Vec2(0.5f, 1.0f), Vec2(380.0f, theme::BUTTON_HEIGHT), Vec2(0.0f, -44.0f));

    built.ui = &holder.AddComponent<GameDisconnectedUI>();
    built.ui->screen = &screen;
    // Built hidden; it shows only once something activates the screen.
    screen.SetActive(false);
    GameDisconnectedUI* ui = built.ui;
    // The listener captures the component pointer by value, since the local struct is gone after
    // the return.
    built.exit.button->m_OnClick.AddListener([ui] { ui->ExitClick(); });
    return built;
}

}  // namespace sixdice
