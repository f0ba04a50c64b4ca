/*
 * Adds internet play to a multiplayer page that was already built for two tabs. BuildInternetPanel
 * squeezes in a third tab, lays out the panel with its texts and buttons, builds the separate
 * game-found page and connects all of it to an InternetGameUIManager. The tab manager decides when
 * the panel shows, the InternetGameUIManager what it says, and MultiplayerGameFoundPage handles
 * the found match. Both controllers work on the same match-maker, which must outlive them since
 * they keep a plain pointer to it.
 */
#include "ui/menus/InternetPanelBuilder.h"

#include "platform/core/Entity.h"
#include "platform/services/NetworkReach.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/menus/InternetGameUIManager.h"
#include "ui/menus/MultiplayerGameFoundPage.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

// Three tabs of 140 at a step of 150 leave gaps of 10 and span 440 in all, exactly the width of
// the panel under them. Changing the tab width or the step breaks that alignment.
constexpr Vec2 TAB_SIZE{140.0f, theme::BUTTON_HEIGHT};
constexpr float TAB_Y = 132.0f;
constexpr float TAB_STEP = 150.0f;
constexpr Vec2 PANEL_SIZE{440.0f, 370.0f};
// The panel reaches from 250 to 620 on the card, and offsets inside it count from its own top.
constexpr float PANEL_TOP = 250.0f;
constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};
constexpr Vec2 FOUND_CARD_SIZE{460.0f, 420.0f};
const Vec2 TOP(0.5f, 0.0f);

// Narrows a tab built for two to its place in a row of three; its shine is sized by hand too.
void MoveTab(const widgets::ButtonParts& tab, float x) {
    if (auto* rect = tab.entity->GetComponent<ui2d::RectTransform>()) {
        rect->Pin(TOP, TAB_SIZE, Vec2(x, TAB_Y));
    }
    // The shine is a child of the face. If either is missing the tab still moves and just the
    // shine keeps its old width.
    Entity* face = tab.entity->FindChild("Face");
    Entity* shine = face != nullptr ? face->FindChild("Shine") : nullptr;
    if (auto* rect = shine != nullptr ? shine->GetComponent<ui2d::RectTransform>() : nullptr) {
        // Leaves 12 units free on each side if the shine is centred: 140 - 24 = 116.
        rect->sizeDelta.x = TAB_SIZE.x - 24.0f;
    }
}

// Builds the card that appears when a match is found, with its Ready and Cancel buttons. It is a
// child of the pages layer and not of the multiplayer card, so it can show while that page is
// hidden.
GameFoundScreen BuildGameFoundPage(Entity& pagesLayer, MyMatchMaker& matchMaker) {
    GameFoundScreen built;
    // Placed one full reference height below the centre, out of view until it slides in.
    Entity& card = widgets::AddPinned(pagesLayer, "MultiplayerGameFoundPage", Vec2(0.5f), FOUND_CARD_SIZE,
                                      Vec2(0.0f, theme::REFERENCE_HEIGHT));
    built.entity = &card;
    widgets::AddPanelLook(card);
    Entity& title = widgets::AddPinned(card, "Title", TOP, Vec2(420.0f, 64.0f), Vec2(0.0f, 48.0f));
    widgets::AddLabel(title, "Game Found", theme::TITLE_FONT, theme::TEXT);
    Entity& waiting = widgets::AddPinned(card, "WaitingText", TOP, Vec2(420.0f, 48.0f), Vec2(0.0f, 150.0f));
    widgets::AddLabel(waiting, "Waiting for your opponent...", theme::BODY_FONT, theme::TEXT_MUTED);
    // Occupies the same spot as the waiting text, so the two would overlap if both were active;
    // the controller receives both entities.
    Entity& joining = widgets::AddPinned(card, "JoiningText", TOP, Vec2(420.0f, 48.0f), Vec2(0.0f, 150.0f));
    widgets::AddLabel(joining, InternetGameUIManager::JOINTING_MATCH, theme::BODY_FONT, theme::TEXT_MUTED);
    // The buttons get a parent of their own, handed over as pageButtons, so they can be switched
    // as one group. It is stretched over the card, so their offsets still count from the card's
    // bottom edge.
    Entity& buttons = widgets::AddStretched(card, "PageButtons");
    built.ready = widgets::AddButton(buttons, "ReadyButton", "Ready", widgets::PrimaryButton(),
                                     Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -150.0f));
    built.cancel = widgets::AddButton(buttons, "CancelButton", "Cancel", widgets::DangerButton(),
                                      Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -44.0f));

    ShowableSettings slide;
    // Cancels the starting offset exactly: the card waits at +REFERENCE_HEIGHT and showing moves
    // it by -REFERENCE_HEIGHT, which brings it to the centre. Change both together.
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    // Has to agree with the position above: the card starts out of view, so the page must start as
    // not showing.
    slide.isShowing = false;
    built.page = &card.AddComponent<CanvasPage>(slide);
    built.controller = &card.AddComponent<MultiplayerGameFoundPage>();
    built.controller->myMatchMaker = &matchMaker;
    built.controller->page = built.page;
    built.controller->pageButtons = &buttons;
    built.controller->readyButton = built.ready.entity;
    built.controller->waitingText = &waiting;
    built.controller->joiningText = &joining;
    // Copied out because the listeners outlive the local struct.
    MultiplayerGameFoundPage* controller = built.controller;
    built.ready.button->m_OnClick.AddListener([controller] { controller->HandleJoinButtonClick(); });
    built.cancel.button->m_OnClick.AddListener([controller] { controller->HandleCancelButtonClick(); });
    return built;
}

}  // namespace

// The multiplayer page must be complete: its entity, both tabs and its tab manager are used
// without a null check. The environment and the tokens may be null, which InternetGameUIManager
// checks for; without tokens, Play stays disabled.
InternetScreen BuildInternetPanel(MultiplayerScreen& multiplayer, Entity& pagesLayer,
                                  MyMatchMaker& matchMaker, EnvironmentStore* environment,
                                  TokenManager* tokens) {
    InternetScreen built;
    Entity& card = *multiplayer.entity;
    built.tab = widgets::AddButton(card, "InternetTab", "Internet", widgets::SecondaryButton(), TOP, TAB_SIZE,
                                   Vec2(-TAB_STEP, TAB_Y));
    // The new tab takes the left place at -150, so LAN moves to the middle and split screen to
    // 150.
    MoveTab(multiplayer.lanTab, 0.0f);
    MoveTab(multiplayer.splitScreenTab, TAB_STEP);

    Entity& panel = widgets::AddPinned(card, "InternetPanel", TOP, PANEL_SIZE, Vec2(0.0f, PANEL_TOP));
    built.panel = &panel;
    widgets::AddPanelLook(panel, theme::PANEL_INSET, theme::PANEL_RADIUS - 8.0f);
    Entity& tokenRow = widgets::AddPinned(panel, "TokenCount", TOP, Vec2(400.0f, 40.0f), Vec2(0.0f, 60.0f));
    built.tokens = &widgets::AddLabel(tokenRow, "", theme::BODY_FONT, theme::GOLD);
    // Starts at 100, right where the 40-unit token row that begins at 60 ends.
    Entity& statusRow = widgets::AddPinned(panel, "Status", TOP, Vec2(420.0f, 40.0f), Vec2(0.0f, 100.0f));
    built.status = &widgets::AddLabel(statusRow, "", theme::BODY_FONT * 0.9f, theme::TEXT);
    // Where the platform has no internet play, a notice fills the 40 units above the token row,
    // from 20 to 60. The rest of the panel is built all the same.
    if (!PlatformNetworkReach().internet) {
        Entity& coming =
            widgets::AddPinned(panel, "ComingToBrowser", TOP, Vec2(420.0f, 40.0f), Vec2(0.0f, 20.0f));
        widgets::AddLabel(coming, "Internet games in the browser are coming soon", theme::BODY_FONT * 0.9f,
                          theme::GOLD);
    }
    built.play = widgets::AddButton(panel, "PlayButton", "Play", widgets::PrimaryButton(), TOP, BUTTON_SIZE,
                                    Vec2(0.0f, 150.0f));
    // Shares its place with Play. InternetGameUIManager activates one and deactivates the other,
    // so the player sees a single button that changes.
    built.cancel = widgets::AddButton(panel, "CancelButton", "Cancel", widgets::DangerButton(), TOP,
                                      BUTTON_SIZE, Vec2(0.0f, 150.0f));
    built.watchAd = widgets::AddButton(panel, "WatchAdButton", "Watch a Video", widgets::SecondaryButton(),
                                       TOP, BUTTON_SIZE, Vec2(0.0f, 250.0f));
    Entity& envRow =
        widgets::AddPinned(panel, "Environment", Vec2(0.5f, 1.0f), Vec2(420.0f, 24.0f), Vec2(0.0f, -8.0f));
    // Stays blank unless InternetGameUIManager::Start finds an environment and writes its root
    // here.
    ui2d::TextLabel& devEnv = widgets::AddLabel(envRow, "", theme::BODY_FONT * 0.6f, theme::TEXT_MUTED);
    // Hidden until the tab manager, which gets the panel as internetUI just below, shows it.
    panel.SetActive(false);

    MultiplayerPageTabManager* tabs = multiplayer.tabManager;
    tabs->internetUI = &panel;
    built.gameFound = BuildGameFoundPage(pagesLayer, matchMaker);

    // Sits on the card and not on the panel, so deactivating the panel does not deactivate the
    // entity that carries the controller.
    built.controller = &card.AddComponent<InternetGameUIManager>();
    InternetGameUIManager& ui = *built.controller;
    // These fields have to be filled before Start runs, because it subscribes just to the objects
    // that are set at that moment.
    ui.myMatchMaker = &matchMaker;
    ui.environmentStore = environment;
    ui.multiplayerPageTabManager = tabs;
    ui.canvasPage = multiplayer.page;
    ui.statusText = built.status;
    // This is the game-found page, which the controller hides when the match starts.
    ui.lookingForGamePage = built.gameFound.page;
    ui.playGameButton = built.play;
    ui.cancelButton = built.cancel;
    ui.tokenManager = tokens;
    ui.watchAdButton = built.watchAd;
    ui.tokenCounter = built.tokens;
    ui.devEnv = &devEnv;
    ui.panel = &panel;

    InternetGameUIManager* controller = built.controller;
    // The click goes through the tab manager instead of showing the panel directly, so the other
    // listeners of the mode change are told as well.
    built.tab.button->m_OnClick.AddListener(
        [tabs] { tabs->HandleTabSelected(static_cast<int>(NetworkMode::Internet)); });
    built.play.button->m_OnClick.AddListener([controller] { controller->HandlePlayButtonClick(); });
    built.cancel.button->m_OnClick.AddListener([controller] { controller->HandleCancelButtonClick(); });
    built.watchAd.button->m_OnClick.AddListener([controller] { controller->WatchAdClick(); });
    ui2d::Image* face = built.tab.face;
    // Colours the tab from the selected mode and not from its own click, so it also loses the
    // accent when another tab is chosen.
    tabs->m_NetworkModeOnSelect.AddListener([face](NetworkMode mode) {
        face->color = mode == NetworkMode::Internet ? theme::ACCENT : theme::SECONDARY;
    });
    return built;
}

}  // namespace sixdice
