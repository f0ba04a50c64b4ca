/*
 * Builds the pause card with its title, divider and five buttons, then makes it a sliding page.
 * The look and the buttons come first, since the controller needs the restart button and the
 * listeners need the page and the controller. Resume talks to the page directly; restart, settings
 * and concede go through the controller. How to Play is left without a listener here, for the app
 * to add.
 */
#include "ui/builders/PauseMenuBuilder.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/overlays/PauseMenuController.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
// Room at the bottom for the developers' row.
constexpr Vec2 CARD_SIZE{460.0f, 770.0f};
constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};
// Measured from the card's top. The five buttons start at 150, 262, 374, 486 and 598, so the step
// must stay larger than BUTTON_HEIGHT or they overlap. The divider ends at 118, which leaves 32
// above the first one.
constexpr float FIRST_BUTTON_Y = 150.0f;
constexpr float BUTTON_STEP = 112.0f;
}  // namespace

PauseMenu BuildPauseMenu(Entity& pagesLayer) {
    PauseMenu built;
    // Authored hidden, one screen height below its place in the middle.
    Entity& card = widgets::AddPinned(pagesLayer, "PauseMenu", Vec2(0.5f), CARD_SIZE,
                                      Vec2(0.0f, theme::REFERENCE_HEIGHT));
    built.entity = &card;
    widgets::AddPanelLook(card);

    Entity& title =
        widgets::AddPinned(card, "Title", Vec2(0.5f, 0.0f), Vec2(400.0f, 64.0f), Vec2(0.0f, 36.0f));
    widgets::AddLabel(title, "Paused", theme::TITLE_FONT, theme::TEXT);
    Entity& divider =
        widgets::AddPinned(card, "Divider", Vec2(0.5f, 0.0f), Vec2(120.0f, 6.0f), Vec2(0.0f, 112.0f));
    auto& dividerImage = divider.AddComponent<ui2d::Image>();
    dividerImage.color = theme::GOLD;
    // Half of the divider's height of 6, so its ends are fully round.
    dividerImage.cornerRadius = 3.0f;
    dividerImage.raycastTarget = false;

    const Vec2 top(0.5f, 0.0f);
    built.resume = widgets::AddButton(card, "ResumeButton", "Resume", widgets::PrimaryButton(), top,
                                      BUTTON_SIZE, Vec2(0.0f, FIRST_BUTTON_Y));
    built.restart = widgets::AddButton(card, "RestartButton", "Restart", widgets::SecondaryButton(), top,
                                       BUTTON_SIZE, Vec2(0.0f, FIRST_BUTTON_Y + BUTTON_STEP));
    built.settings = widgets::AddButton(card, "SettingsButton", "Settings", widgets::SecondaryButton(), top,
                                        BUTTON_SIZE, Vec2(0.0f, FIRST_BUTTON_Y + 2.0f * BUTTON_STEP));
    built.howToPlay = widgets::AddButton(card, "HowToPlayButton", "How to Play", widgets::SecondaryButton(),
                                         top, BUTTON_SIZE, Vec2(0.0f, FIRST_BUTTON_Y + 3.0f * BUTTON_STEP));
    built.concede = widgets::AddButton(card, "ConcedeButton", "Concede", widgets::DangerButton(), top,
                                       BUTTON_SIZE, Vec2(0.0f, FIRST_BUTTON_Y + 4.0f * BUTTON_STEP));

    // The offset is the exact opposite of the authored y, so showing the page brings the card to
    // the centre. Change one and the other must follow, or the card stops off centre.
    ShowableSettings slide;
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    slide.isShowing = false;
    built.page = &card.AddComponent<CanvasPage>(slide);
    built.controller = &card.AddComponent<PauseMenuController>();
    built.controller->restartButton = built.restart.button;

    // The listeners copy these pointers and not built, which is gone after the return. Page and
    // controller sit on the same card as the buttons.
    CanvasPage* page = built.page;
    PauseMenuController* controller = built.controller;
    built.resume.button->m_OnClick.AddListener([page] { page->Hide(); });
    built.restart.button->m_OnClick.AddListener([controller] { controller->Restart(); });
    built.settings.button->m_OnClick.AddListener([controller] { controller->Settings(); });
    built.concede.button->m_OnClick.AddListener([controller] { controller->Concede(); });
    return built;
}

}  // namespace sixdice
