/*
 * Creates the coach's widgets in the HUD, hands them to a CoachHud and adds the two buttons that
 * open the review page. The meters, hint button, panel and note start hidden, and CoachHud decides
 * when they show. Its signals for a finished and a newly followed game swap the Review button with
 * the results card's dice. Both review buttons share one page and fill it with records before
 * showing it.
 */
#include "ui/coach/CoachInterfaceBuilder.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/coach/CoachHud.h"
#include "ui/coach/HintMarks.h"
#include "ui/coach/ReviewArchive.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

// CoachHud.cpp places the meters using its own copy of this size; keep the two equal.
constexpr Vec2 METER_SIZE{150.0f, 44.0f};
constexpr Vec2 HINT_BUTTON{100.0f, theme::MIN_TAP_SIZE};
constexpr Vec2 HINT_PANEL{440.0f, 84.0f};
constexpr Vec2 NOTE_SIZE{480.0f, 64.0f};

void BuildHud(Entity& hudLayer, CoachHud& hud) {
    for (std::size_t i = 0; i < hud.meters.size(); ++i) {
        // Pinned to the top left corner because CoachHud writes absolute canvas positions into
        // them. Index 0 must be the player's, as CoachHud counts the sides that way.
        Entity& meter = widgets::AddPinned(
            hudLayer, i == 0 ? "Coach Meter (Player)" : "Coach Meter (Opponent)", Vec2(0.0f), METER_SIZE);
        widgets::AddPanelLook(meter, theme::PANEL, METER_SIZE.y / 2.0f).raycastTarget = false;
        Entity& text = widgets::AddStretched(meter, "Text");
        hud.meterTexts[i] = &widgets::AddLabel(text, "", theme::BODY_FONT, theme::GOLD);
        hud.meters[i] = &meter;
        meter.SetActive(false);
    }
    Entity& marks = widgets::AddStretched(hudLayer, "Coach Hint Marks");
    hud.marks = &marks.AddComponent<HintMarks>();

    widgets::ButtonStyle style = widgets::AccentButton();
    style.fontSize = theme::BODY_FONT;
    // This place holds just until CoachHud is given a hintBeside button; from then on the position
    // is copied from that one.
    hud.hint = widgets::AddButton(hudLayer, "Coach Hint Button", CoachHud::HINT_LABEL, style,
                                  Vec2(1.0f, 0.5f), HINT_BUTTON, Vec2(-theme::MARGIN, 40.0f));
    hud.hint.entity->SetActive(false);
    CoachHud* shown = &hud;
    hud.hint.button->m_OnClick.AddListener([shown] { shown->ShowHint(); });

    Entity& panel =
        widgets::AddPinned(hudLayer, "Coach Hint", Vec2(0.5f, 0.5f), HINT_PANEL, Vec2(0.0f, -150.0f));
    // The panel, like the meters and the note, takes no taps, so it does not block what lies
    // behind it.
    widgets::AddPanelLook(panel).raycastTarget = false;
    Entity& advice =
        widgets::AddPinned(panel, "Advice", Vec2(0.5f, 0.0f), Vec2(HINT_PANEL.x, 40.0f), Vec2(0.0f, 4.0f));
    hud.hintAdvice = &widgets::AddLabel(advice, "", theme::BODY_FONT, theme::TEXT);
    Entity& chances =
        widgets::AddPinned(panel, "Chances", Vec2(0.5f, 1.0f), Vec2(HINT_PANEL.x, 40.0f), Vec2(0.0f, -4.0f));
    hud.hintChances = &widgets::AddLabel(chances, "", theme::BODY_FONT, theme::GOLD);
    hud.hintPanel = &panel;
    panel.SetActive(false);

    Entity& note = widgets::AddPinned(hudLayer, "Coach Note", Vec2(0.5f, 0.5f), NOTE_SIZE, Vec2(0.0f, 60.0f));
    widgets::AddPanelLook(note).raycastTarget = false;
    Entity& noteText = widgets::AddStretched(note, "Text", 8.0f);
    hud.noteText = &widgets::AddLabel(noteText, "", 22.0f, theme::TEXT);
    hud.note = &note;
    note.SetActive(false);
}

}  // namespace

// The four hosts are used without a check and must not be null. The hud keeps the addresses of
// prefs and recorder, so both must outlive it.
CoachInterface BuildCoachInterface(const CoachHosts& hosts, PrefsStore& prefs, GameRecorder& recorder) {
    CoachInterface built;
    Entity& hudEntity = widgets::AddStretched(*hosts.hudLayer, "Coach");
    built.hud = &hudEntity.AddComponent<CoachHud>();
    built.hud->prefs = &prefs;
    built.hud->recorder = &recorder;
    BuildHud(hudEntity, *built.hud);

    built.review = BuildReviewPage(*hosts.overlaysLayer);
    ReviewPageController* review = built.review.controller;
    CanvasPage* page = built.review.page;
    CoachHud* hud = built.hud;

    // In place of the card's decoration, which the button needs the room of.
    Entity* decoration = hosts.resultsCard->FindChild("Dice");
    built.resultsReview =
        widgets::AddButton(*hosts.resultsCard, "ReviewButton", "Review", widgets::AccentButton(),
                           Vec2(0.5f, 0.0f), Vec2(300.0f, 84.0f), Vec2(0.0f, 190.0f));
    Entity* reviewButton = built.resultsReview.entity;
    reviewButton->SetActive(false);
    // The finish signal trades the decoration for the button, and following the next game trades
    // them back, so Review stays available in between. A card without a "Dice" child just gets the
    // button.
    hud->m_DidFinishGame.AddListener([reviewButton, decoration](const GameRecord&) {
        reviewButton->SetActive(true);
        if (decoration != nullptr) {
            decoration->SetActive(false);
        }
    });
    hud->m_DidFollowGame.AddListener([reviewButton, decoration] {
        reviewButton->SetActive(false);
        if (decoration != nullptr) {
            decoration->SetActive(true);
        }
    });
    // Captures the pointers rather than built, which is a local and gone once this function
    // returns.
    built.resultsReview.button->m_OnClick.AddListener([hud, review, page] {
        if (hud->LastFinishedGame()) {
            review->ShowRecords({*hud->LastFinishedGame()});
            page->Show();
        }
    });

    built.statisticsReviews = widgets::AddButton(*hosts.statisticsCard, "GameReviewsButton", "Game Reviews",
                                                 widgets::SecondaryButton(), Vec2(0.5f, 0.0f),
                                                 Vec2(380.0f, theme::MIN_TAP_SIZE), Vec2(0.0f, 548.0f));
    // The archive is read anew at each click, so games finished since the last look are included.
    // The hud's own archive is left null here, so it keeps its games in the same default place.
    built.statisticsReviews.button->m_OnClick.AddListener([review, page] {
        review->ShowRecords(ReviewArchive().Load());
        page->Show();
    });
    return built;
}

}  // namespace sixdice
