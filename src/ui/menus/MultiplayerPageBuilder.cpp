/*
 * Builds the multiplayer page and the LAN waiting page as two cards under the same layer, then
 * connects their buttons to the controllers that act on them. Layout comes first, then the sliding
 * page component, then the controllers that depend on it, and last the click listeners. No hosting
 * or joining is done here; a click only calls a controller. The tab colours follow the tab
 * manager's selection signal rather than the clicks, so a change of tab from elsewhere recolours
 * them too. The returned structs hold plain pointers into the built entities, and the listeners
 * capture such pointers by value because the structs themselves are locals.
 */
#include "ui/menus/MultiplayerPageBuilder.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/services/NetworkReach.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/menus/LanGameUIManager.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/menus/SplitScreenUI.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/MarchingEllipsis.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{480.0f, 760.0f};
constexpr Vec2 WAITING_CARD_SIZE{460.0f, 600.0f};
constexpr Vec2 TAB_SIZE{200.0f, theme::BUTTON_HEIGHT};
constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};
constexpr float TAB_Y = 132.0f;
// A tab panel spans 250 to 620 on a card 760 tall, which leaves 140 below it. Close hangs 40 above
// the card's bottom edge, so it clears the panel only while a button is less than 100 tall.
constexpr float PANEL_TOP = 250.0f;
constexpr float PANEL_HEIGHT = 370.0f;
constexpr float PANEL_BUTTON_STEP = 112.0f;
// Middle of the parent's top edge. Offsets from it grow downwards, while children pinned to the
// bottom edge use negative y to move up.
const Vec2 TOP(0.5f, 0.0f);

// Expects a card pinned one REFERENCE_HEIGHT below its resting place. The show offset is the same
// distance upwards, so the two cancel out and the shown card sits in the centre. Change one and
// the other must follow.
CanvasPage& AddSlidingPage(Entity& card) {
    ShowableSettings slide;
    slide.showOffset = Vec2(0.0f, -theme::REFERENCE_HEIGHT);
    slide.animDuration = theme::SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    // Matches where the card is pinned: it begins off screen, so the page must begin as not
    // showing.
    slide.isShowing = false;
    return card.AddComponent<CanvasPage>(slide);
}

void AddTitle(Entity& card, const std::string& text) {
    Entity& title = widgets::AddPinned(card, "Title", TOP, Vec2(420.0f, 64.0f), Vec2(0.0f, 36.0f));
    widgets::AddLabel(title, text, theme::TITLE_FONT, theme::TEXT);
    Entity& divider = widgets::AddPinned(card, "Divider", TOP, Vec2(120.0f, 6.0f), Vec2(0.0f, 108.0f));
    auto& dividerImage = divider.AddComponent<ui2d::Image>();
    dividerImage.color = theme::GOLD;
    // Half the divider's height of 6, which gives it fully round ends.
    dividerImage.cornerRadius = 3.0f;
    dividerImage.raycastTarget = false;
}

// Both tab panels take the same place on the card, so no more than one of them may be active at a
// time.
Entity& AddTabPanel(Entity& card, const std::string& name, const std::string& blurb) {
    Entity& panel = widgets::AddPinned(
        card, name, TOP, Vec2(CARD_SIZE.x - 2.0f * theme::MARGIN, PANEL_HEIGHT), Vec2(0.0f, PANEL_TOP));
    widgets::AddPanelLook(panel, theme::PANEL_INSET, theme::PANEL_RADIUS - 8.0f);
    Entity& text = widgets::AddPinned(panel, "Blurb", TOP, Vec2(400.0f, 80.0f), Vec2(0.0f, 20.0f));
    widgets::AddLabel(text, blurb, theme::BODY_FONT, theme::TEXT_MUTED);
    return panel;
}

LookingForGameScreen BuildLookingForGamePage(Entity& pagesLayer, ILocalMatchMaker* localMatchMaker) {
    LookingForGameScreen built;
    Entity& card = widgets::AddPinned(pagesLayer, "LookingForGamePage", Vec2(0.5f), WAITING_CARD_SIZE,
                                      Vec2(0.0f, theme::REFERENCE_HEIGHT));
    built.entity = &card;
    widgets::AddPanelLook(card);
    Entity& title = widgets::AddPinned(card, "Title", TOP, Vec2(420.0f, 64.0f), Vec2(0.0f, 48.0f));
    // Starts empty and is handed to the controller below, because the title depends on whether a
    // game is hosted or searched for and arrives with each Show.
    ui2d::TextLabel& titleLabel = widgets::AddLabel(title, "", theme::TITLE_FONT, theme::TEXT);
    // Top down: title, dice, "Please wait", the host's address; Retry and Cancel below them all.
    for (int value = 1; value <= 3; ++value) {
        // Values 1, 2 and 3 give the faces 1, 3 and 5 at x = -104, 0 and 104. With dice 72 wide,
        // that leaves gaps of 32 around a centred middle die.
        widgets::AddDieFace(card, "Die" + std::to_string(value), value * 2 - 1, TOP, 72.0f,
                            Vec2(static_cast<float>(value - 2) * 104.0f, 140.0f));
    }
    Entity& waiting = widgets::AddPinned(card, "Waiting", TOP, Vec2(240.0f, 40.0f), Vec2(0.0f, 236.0f));
    auto& waitingLabel = widgets::AddLabel(waiting, "Please wait", theme::BODY_FONT, theme::TEXT_MUTED);
    // Left alignment pins the start of the words, so they stay still while the ellipsis changes
    // the length of the text.
    waitingLabel.align = ui2d::TextAlign::Left;
    waiting.AddComponent<MarchingEllipsis>();
    built.waiting = &waiting;
    Entity& address = widgets::AddPinned(card, "HostAddress", TOP, Vec2(420.0f, 64.0f), Vec2(0.0f, 284.0f));
    built.address = &widgets::AddLabel(address, "", theme::BODY_FONT, theme::TEXT);
    built.cancel = widgets::AddButton(card, "CancelButton", "Cancel", widgets::DangerButton(),
                                      Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -48.0f));
    // Offered once a search found nothing; what it does is the match-maker's.
    built.retry = widgets::AddButton(card, "RetryButton", "Retry", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                                     BUTTON_SIZE, Vec2(0.0f, -48.0f - BUTTON_SIZE.y - 16.0f));
    built.retry.entity->SetActive(false);

    // Must come before the controller: LookingForGamePage looks up the page on its entity when it
    // is created, unless one was set.
    built.page = &AddSlidingPage(card);
    built.controller = &card.AddComponent<LookingForGamePage>();
    built.controller->title = &titleLabel;
    built.controller->localMatchMaker = localMatchMaker;
    LookingForGamePage* controller = built.controller;
    built.cancel.button->m_OnClick.AddListener([controller] { controller->HandleCancelClick(); });
    return built;
}
}  // namespace

// The match-maker is not called during the build. The same pointer is stored in the LAN controller
// and in the waiting page's controller, so it has to outlive both.
MultiplayerScreen BuildMultiplayerPage(Entity& pagesLayer, ILocalMatchMaker* localMatchMaker) {
    MultiplayerScreen built;
    Entity& card = widgets::AddPinned(pagesLayer, "MultiplayerPage", Vec2(0.5f), CARD_SIZE,
                                      Vec2(0.0f, theme::REFERENCE_HEIGHT));
    built.entity = &card;
    widgets::AddPanelLook(card);
    AddTitle(card, "Multiplayer");

    // Half a tab plus 8 is 108, so the tabs span -208 to -8 and 8 to 208, with a gap of 16 between
    // them.
    const float tabX = TAB_SIZE.x / 2.0f + 8.0f;
    built.lanTab =
        widgets::AddButton(card, "LanTab", "LAN", widgets::AccentButton(), TOP, TAB_SIZE, Vec2(-tabX, TAB_Y));
    built.splitScreenTab = widgets::AddButton(card, "SplitScreenTab", "Split Screen",
                                              widgets::SecondaryButton(), TOP, TAB_SIZE, Vec2(tabX, TAB_Y));

    Entity& lanPanel = AddTabPanel(card, "LanPanel", "Play a friend on the same Wi-Fi");
    built.lanPanel = &lanPanel;
    // Two half buttons and a gap of 12 fill the width of one full button: each is 184 wide and
    // centred 98 from the middle, so together they reach from -190 to 190, flush with Join Game
    // below.
    const Vec2 halfButton((BUTTON_SIZE.x - 12.0f) / 2.0f, BUTTON_SIZE.y);
    const float halfX = (halfButton.x + 12.0f) / 2.0f;
    built.host = widgets::AddButton(lanPanel, "HostButton", "Host Game", widgets::PrimaryButton(), TOP,
                                    halfButton, Vec2(-halfX, 96.0f));
    built.hostCustom = widgets::AddButton(lanPanel, "HostCustomButton", "Custom", widgets::AccentButton(),
                                          TOP, halfButton, Vec2(halfX, 96.0f));
    built.join = widgets::AddButton(lanPanel, "JoinButton", "Join Game", widgets::PrimaryButton(), TOP,
                                    BUTTON_SIZE, Vec2(0.0f, 96.0f + PANEL_BUTTON_STEP * 0.9f));
    // Or straight to a host whose address the friend reads out: "192.168.1.20" or with ":port".
    constexpr Vec2 FIELD_SIZE{256.0f, 64.0f};
    constexpr Vec2 JOIN_AT_SIZE{112.0f, 64.0f};
    // 96 + 201.6 = 297.6, so this row of height 64 ends at 361.6, just inside the panel's 370.
    // Another row, or a larger step, needs a taller panel.
    const float rowY = 96.0f + PANEL_BUTTON_STEP * 1.8f;
    // 256 + 12 + 112 = 380, the width of the buttons above. The field is centred at -62 and Join
    // at 134, which puts their outer edges at -190 and 190.
    const float rowWidth = FIELD_SIZE.x + 12.0f + JOIN_AT_SIZE.x;
    widgets::ButtonStyle fieldStyle = widgets::SecondaryButton();
    fieldStyle.fontSize = theme::BODY_FONT;
    built.addressField = widgets::AddButton(lanPanel, "AddressField", "", fieldStyle, TOP, FIELD_SIZE,
                                            Vec2((FIELD_SIZE.x - rowWidth) * 0.5f, rowY));
    built.address = &built.addressField.entity->AddComponent<TextField>();
    built.address->label = built.addressField.label;
    built.address->placeholder = "Host address";
    built.address->accepted = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:";
    // Comes after the label, placeholder and accepted characters are set, so the field already has
    // them when it takes its first text.
    built.address->SetText("");
    widgets::ButtonStyle joinAtStyle = widgets::PrimaryButton();
    joinAtStyle.fontSize = theme::BODY_FONT;
    built.joinAt = widgets::AddButton(lanPanel, "JoinAddressButton", "Join", joinAtStyle, TOP, JOIN_AT_SIZE,
                                      Vec2((rowWidth - JOIN_AT_SIZE.x) * 0.5f, rowY));

    if (!PlatformNetworkReach().localNetwork) {
        // The controls are switched off rather than left out, so the pointers in the result stay
        // valid and the listeners below can be attached on every platform.
        for (const widgets::ButtonParts& lanOnly :
             {built.host, built.hostCustom, built.join, built.addressField, built.joinAt}) {
            lanOnly.entity->SetActive(false);
        }
        Entity& why =
            widgets::AddPinned(lanPanel, "NotInBrowser", TOP, Vec2(400.0f, 160.0f), Vec2(0.0f, 120.0f));
        widgets::AddLabel(why,
                          "A browser cannot reach other devices on the Wi-Fi (it has no UDP), so LAN games "
                          "need the app. Split Screen plays here.",
                          theme::BODY_FONT, theme::TEXT);
    }

    Entity& splitPanel = AddTabPanel(card, "SplitScreenPanel", "Two players, one phone");
    built.splitScreenPanel = &splitPanel;
    built.startSplitScreen =
        widgets::AddButton(splitPanel, "StartButton", "Start Game", widgets::PrimaryButton(), TOP,
                           BUTTON_SIZE, Vec2(0.0f, 120.0f));
    // Both panels start off: the first show of the page picks the LAN tab.
    lanPanel.SetActive(false);
    splitPanel.SetActive(false);

    built.close = widgets::AddButton(card, "CloseButton", "Close", widgets::SecondaryButton(),
                                     Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -40.0f));

    // Added before the tab manager, which looks up the page on this entity as it is created.
    built.page = &AddSlidingPage(card);
    built.tabManager = &card.AddComponent<MultiplayerPageTabManager>();
    built.tabManager->localUI = &lanPanel;
    built.tabManager->splitScreenUI = &splitPanel;
    // The tab controllers sit on the card, which is always active, so they start with the scene.
    built.splitScreen = &card.AddComponent<SplitScreenUI>();

    // A sibling of this card rather than a child, so it has its own slide. It is built before the
    // LAN controller is filled in, which needs its controller.
    built.lookingForGame = BuildLookingForGamePage(pagesLayer, localMatchMaker);
    built.lan = &card.AddComponent<LanGameUIManager>();
    built.lan->multiplayerPageTabManager = built.tabManager;
    built.lan->canvasPage = built.page;
    built.lan->localMatchMaker = localMatchMaker;
    built.lan->lookingForGamePage = built.lookingForGame.controller;

    MultiplayerPageTabManager* tabs = built.tabManager;
    LanGameUIManager* lan = built.lan;
    SplitScreenUI* splitScreen = built.splitScreen;
    widgets::ButtonParts lanTab = built.lanTab;
    widgets::ButtonParts splitTab = built.splitScreenTab;
    // The index is the NetworkMode number, not the tab's position: LAN is 1 although it is the
    // left tab here, since 0 belongs to Internet.
    built.lanTab.button->m_OnClick.AddListener(
        [tabs] { tabs->HandleTabSelected(static_cast<int>(NetworkMode::LAN)); });
    built.splitScreenTab.button->m_OnClick.AddListener(
        [tabs] { tabs->HandleTabSelected(static_cast<int>(NetworkMode::SplitScreen)); });
    // The chosen tab wears the accent colour and its dark text; each lip follows its face, or the tab
    // built in accent keeps an orange edge once another is chosen.
    tabs->m_NetworkModeOnSelect.AddListener([lanTab, splitTab](NetworkMode mode) {
        const auto wear = [](const widgets::ButtonParts& tab, bool chosen) {
            const widgets::ButtonStyle style = chosen ? widgets::AccentButton() : widgets::SecondaryButton();
            tab.face->color = style.face;
            tab.label->color = style.text;
            // A tab without a lip is only recoloured on its face and label, but a child named Lip
            // must carry an Image.
            if (Entity* lip = tab.entity->FindChild("Lip")) {
                lip->GetComponent<ui2d::Image>()->color = widgets::LipColor(style);
            }
        };
        // Both tabs are repainted on each selection, so the one left behind loses its accent.
        // Internet matches neither, and both then look unchosen.
        wear(lanTab, mode == NetworkMode::LAN);
        wear(splitTab, mode == NetworkMode::SplitScreen);
    });
    built.host.button->m_OnClick.AddListener([lan] { lan->HandleQuickButtonClick(); });
    built.hostCustom.button->m_OnClick.AddListener([lan] { lan->HandleCustomButtonClick(); });
    built.join.button->m_OnClick.AddListener([lan] { lan->HandleJoinButtonClick(); });
    TextField* address = built.address;
    built.addressField.button->m_OnClick.AddListener([address] { address->Focus(); });
    built.joinAt.button->m_OnClick.AddListener([lan, address] {
        // The field gives up focus first, and its text is read at the moment of the click.
        address->Blur();
        lan->HandleJoinAddressClick(address->Text());
    });
    built.startSplitScreen.button->m_OnClick.AddListener(
        [splitScreen] { splitScreen->HandleCreateButtonClick(); });
    // Goes through the tab manager instead of hiding the page directly, so that its own close
    // handling is not bypassed.
    built.close.button->m_OnClick.AddListener([tabs] { tabs->HandleCloseButtonClick(); });
    return built;
}

}  // namespace sixdice
