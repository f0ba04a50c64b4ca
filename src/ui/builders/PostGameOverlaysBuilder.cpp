/*
 * Builds the two overlays that follow a game, the results card and the won-die card, and the
 * manager that queues them. BuildRewards and BuildResults lay out the widgets and leave what they
 * make in one shared PostGameOverlays; BuildPostGameOverlays reads both controllers back out of it
 * for the manager, so it has to call them first. A button click goes straight to its overlay's own
 * controller. The manager holds the overlayShown and overlayHidden channels, and a listener on
 * overlayHidden calls its ShowNextOverlay, so raising that channel is what moves the queue on.
 */
#include "ui/builders/PostGameOverlaysBuilder.h"

#include <any>
#include <string>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/events/GameEventListener.h"
#include "ui/events/UiChannels.h"
#include "ui/overlays/GameOverlayManager.h"
#include "ui/overlays/GameResultsUI.h"
#include "ui/overlays/GameRewardsUI.h"
#include "ui/widgets/Theme.h"
#include "ui/widgets/UiClips.h"

namespace sixdice {

namespace {

constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};

// A headline banner across the top edge of a card, with a line under it.
Entity& AddSign(Entity& card, const std::string& name, const std::string& headline, const std::string& line,
                const ui2d::Color& banner, const ui2d::Color& headlineColor) {
    // Each sign is stretched over the whole card, so the victory and defeat signs put their banner
    // and line in exactly the same places and would overprint each other if shown together.
    Entity& sign = widgets::AddStretched(card, name);
    // Offsets grow downwards, so -44 lifts the 128-unit banner across the card's top edge: 44
    // units stand above it and 84 lie on the card, clear of the line that starts at 120.
    Entity& ribbon =
        widgets::AddPinned(sign, "Banner", Vec2(0.5f, 0.0f), Vec2(440.0f, 128.0f), Vec2(0.0f, -44.0f));
    auto& lip = ribbon.AddComponent<ui2d::Image>();
    lip.color = widgets::Darker(banner, 0.62f);
    lip.cornerRadius = 32.0f;
    lip.raycastTarget = false;
    Entity& face = widgets::AddStretched(ribbon, "Face");
    // The face is 8 units shorter than the ribbon and raised by half of that, which keeps the top
    // edges level and leaves the darker lip showing as a strip below.
    face.GetComponent<ui2d::RectTransform>()->sizeDelta = Vec2(0.0f, -8.0f);
    face.GetComponent<ui2d::RectTransform>()->anchoredPosition = Vec2(0.0f, -4.0f);
    auto& faceImage = face.AddComponent<ui2d::Image>();
    faceImage.color = banner;
    faceImage.cornerRadius = 32.0f;
    faceImage.raycastTarget = false;
    // Inset, so a long headline ("Player 2 wins") set smaller keeps off the banner's ends.
    widgets::AddLabel(widgets::AddStretched(face, "Headline", 24.0f), headline, theme::HEADLINE_FONT,
                      headlineColor);
    Entity& lineEntity =
        widgets::AddPinned(sign, "Line", Vec2(0.5f, 0.0f), Vec2(420.0f, 40.0f), Vec2(0.0f, 120.0f));
    widgets::AddLabel(lineEntity, line, theme::BODY_FONT, theme::TEXT_MUTED);
    return sign;
}

void BuildResults(Entity& layer, UiChannels& channels, const UiClips& clips, PostGameOverlays& built) {
    Entity& overlay = widgets::AddStretched(layer, "GameResults");
    Entity& screen = widgets::AddStretched(overlay, "Screen");
    Entity& card = widgets::AddPinned(screen, "Card", Vec2(0.5f), Vec2(480.0f, 560.0f), Vec2(0.0f, 20.0f));
    widgets::AddPanelLook(card);

    built.victorySign = &AddSign(card, "VictorySign", "Victory!", "You banked the winning score", theme::GOLD,
                                 theme::DARK_TEXT);
    built.defeatSign =
        &AddSign(card, "DefeatSign", "Defeat", "Your opponent won this time", theme::DEFEAT_RED, theme::TEXT);

    // The three 76-unit dice and the two 8-unit insets leave 56 of the 300 units, so 28 between
    // neighbours. The name "Dice" is looked up by BuildCoachInterface, which hides this child when
    // its Review button takes the place; renaming it here would leave both on show.
    Entity& dice =
        widgets::AddPinned(card, "Dice", Vec2(0.5f, 0.0f), Vec2(300.0f, 84.0f), Vec2(0.0f, 178.0f));
    widgets::AddDieFace(dice, "DieOne", 1, Vec2(0.0f, 0.5f), 76.0f, Vec2(8.0f, 0.0f));
    widgets::AddDieFace(dice, "DieFive", 5, Vec2(0.5f), 76.0f, Vec2(0.0f));
    widgets::AddDieFace(dice, "DieSix", 6, Vec2(1.0f, 0.5f), 76.0f, Vec2(-8.0f, 0.0f));
    Entity& score =
        widgets::AddPinned(card, "FinalScore", Vec2(0.5f, 0.0f), Vec2(420.0f, 36.0f), Vec2(0.0f, 268.0f));
    // Starts empty. The score is not written here; the label is handed out in the result for that.
    built.finalScore = &widgets::AddLabel(score, "", theme::BODY_FONT, theme::TEXT);

    // Replay is for games on this device (against the computer, split screen); exit is always there,
    // at the card's foot.
    built.replay = widgets::AddButton(card, "ReplayButton", "Play again", widgets::PrimaryButton(),
                                      Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -156.0f));
    // Both buttons hang from the card's foot with offsets 112 apart, so a BUTTON_HEIGHT above 112
    // would make them overlap.
    built.exit = widgets::AddButton(card, "ExitButton", "Main menu", widgets::SecondaryButton(),
                                    Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -44.0f));

    Entity* exit = built.exit.entity;
    Entity* replay = built.replay.entity;
    // The component gets its fields in the same callback that adds it. That callback must have run
    // by the time this call returns, since built.results is read right after it.
    overlay.GetScene().AddComponentsDeferred({&overlay}, [&] {
        auto& results = overlay.AddComponent<GameResultsUI>();
        results.screen = &screen;
        results.victorySign = built.victorySign;
        results.defeatSign = built.defeatSign;
        results.victorySound = clips.victory;
        results.defeatSound = clips.defeat;
        // Every button is a default one, so a game type's own list also hides what it leaves out.
        results.defaultButtons = {exit, replay};
        results.gameTypeButtons = {GameTypeButtons{GameType::Multiplayer, {exit}},
                                   GameTypeButtons{GameType::SplitScreen, {exit, replay}}};
        // Just the addresses are stored, so the channels must outlive the overlay.
        results.m_ExitButtonClickGameEvent = &channels.exitButtonClick;
        results.m_ReplayButtonClickGameEvent = &channels.replayButtonClick;
        built.results = &results;
    });
    // The click listeners capture a copy of the controller pointer. Capturing the PostGameOverlays
    // by reference would dangle, because that is a local of BuildPostGameOverlays and is returned
    // by value.
    GameResultsUI* results = built.results;
    built.exit.button->m_OnClick.AddListener([results] { results->ExitClick(); });
    built.replay.button->m_OnClick.AddListener([results] { results->ReplayClick(); });
}

void BuildRewards(Entity& layer, PostGameOverlays& built) {
    Entity& overlay = widgets::AddStretched(layer, "GameRewards");
    Entity& view = widgets::AddStretched(overlay, "RewardScreen");
    Entity& card = widgets::AddPinned(view, "Card", Vec2(0.5f), Vec2(460.0f, 640.0f));
    widgets::AddPanelLook(card);

    Entity& title =
        widgets::AddPinned(card, "Title", Vec2(0.5f, 0.0f), Vec2(400.0f, 64.0f), Vec2(0.0f, 32.0f));
    widgets::AddLabel(title, "New die!", theme::TITLE_FONT, theme::GOLD);

    // A corner radius of 140, half of the 280-unit side, rounds the square into a disc; resizing
    // it means changing both. It ends at 390, just above the name at 404.
    Entity& glow =
        widgets::AddPinned(card, "Glow", Vec2(0.5f, 0.0f), Vec2(280.0f, 280.0f), Vec2(0.0f, 110.0f));
    auto& glowImage = glow.AddComponent<ui2d::Image>();
    glowImage.color = ui2d::Color{theme::GOLD.r, theme::GOLD.g, theme::GOLD.b, 0.18f};
    glowImage.cornerRadius = 140.0f;
    glowImage.raycastTarget = false;
    Entity& display = widgets::AddPinned(glow, "DieDisplay", Vec2(0.5f), Vec2(196.0f, 196.0f));
    auto& plate = display.AddComponent<ui2d::Image>();
    plate.color = theme::PANEL_INSET;
    plate.cornerRadius = 36.0f;
    // Both the glow and the plate are decoration and stay out of tap hit-testing.
    plate.raycastTarget = false;
    built.dieDisplay = &display;

    Entity& name =
        widgets::AddPinned(card, "DieName", Vec2(0.5f, 0.0f), Vec2(420.0f, 52.0f), Vec2(0.0f, 404.0f));
    auto& nameLabel = widgets::AddLabel(name, "", 38.0f, theme::TEXT);
    Entity& line =
        widgets::AddPinned(card, "Line", Vec2(0.5f, 0.0f), Vec2(420.0f, 36.0f), Vec2(0.0f, 458.0f));
    widgets::AddLabel(line, "Added to your collection", theme::BODY_FONT, theme::TEXT_MUTED);

    built.collect = widgets::AddButton(card, "CollectButton", "Collect", widgets::PrimaryButton(),
                                       Vec2(0.5f, 1.0f), BUTTON_SIZE, Vec2(0.0f, -44.0f));

    // As with the results, the controller is added and filled in one callback, and built.rewards
    // is read as soon as the call returns.
    overlay.GetScene().AddComponentsDeferred({&overlay}, [&] {
        auto& rewards = overlay.AddComponent<GameRewardsUI>();
        rewards.gameRewardUI = &view;
        rewards.dieEntity = &display;
        rewards.dieNameText = &nameLabel;
        built.rewards = &rewards;
    });
    GameRewardsUI* rewards = built.rewards;
    built.collect.button->m_OnClick.AddListener([rewards] { rewards->CloseRewardUI(); });
}

}  // namespace

PostGameOverlays BuildPostGameOverlays(Entity& overlaysLayer, UiChannels& channels, const UiClips& clips) {
    PostGameOverlays built;
    Entity& managerEntity = widgets::AddStretched(overlaysLayer, "PostGameOverlays");
    BuildRewards(managerEntity, built);
    BuildResults(managerEntity, channels, clips, built);

    // Comes after both builders: the manager copies the two controller pointers here, and they
    // would still be null any earlier.
    built.manager = &managerEntity.AddComponent<GameOverlayManager>();
    built.manager->dieDropOverlay = built.rewards;
    built.manager->gameResultsUi = built.results;
    built.manager->OverlayShownGameEvent = &channels.overlayShown;
    built.manager->OverlayHiddenGameEvent = &channels.overlayHidden;

    // Listens on the same channel the manager was just given as OverlayHiddenGameEvent. The
    // event's payload is ignored; the raise itself is the signal.
    built.overlayHiddenListener = &managerEntity.AddComponent<GameEventListener>(&channels.overlayHidden);
    GameOverlayManager* manager = built.manager;
    built.overlayHiddenListener->Response.AddListener(
        [manager](const std::any&) { manager->ShowNextOverlay(); });
    return built;
}

}  // namespace sixdice
