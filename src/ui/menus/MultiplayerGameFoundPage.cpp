/*
 * Follows the match-maker's signals: a full match shows the page, a ready one swaps the buttons
 * for the joining text, and a started, changed or disabled one hides it. The two click handlers
 * call the match-maker and then update the page themselves. myMatchMaker must be set before Start
 * runs, since the listeners are added there and nowhere else.
 */
#include "ui/menus/MultiplayerGameFoundPage.h"

#include "net/MyMatchMaker.h"
#include "platform/core/Entity.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

namespace {

void SetShown(Entity* entity, bool shown) {
    if (entity != nullptr) {
        entity->SetActive(shown);
    }
}

}  // namespace

void MultiplayerGameFoundPage::Start() {
    Reset();
    if (myMatchMaker == nullptr) {
        return;
    }
    myMatchMaker->m_MatchFull.AddListener(lifetime_.Guard([this] {
        if (page != nullptr && !page->IsShowing()) {
            page->Show();
        }
    }));
    myMatchMaker->m_MatchReady.AddListener(lifetime_.Guard([this] {
        SetShown(pageButtons, false);
        SetShown(waitingText, false);
        SetShown(joiningText, true);
    }));
    for (Signal<>* hideOn : {&myMatchMaker->m_MatchStarted, &myMatchMaker->m_MatchMakerDisabled,
                             &myMatchMaker->m_MatchChanged}) {
        hideOn->AddListener(lifetime_.Guard([this] { HideAndReset(); }));
    }
}

void MultiplayerGameFoundPage::HandleJoinButtonClick() {
    if (myMatchMaker != nullptr) {
        myMatchMaker->PlayerFlagReady(myMatchMaker->uniqueIdentifier);
    }
    SetShown(readyButton, false);
    SetShown(waitingText, true);
}

void MultiplayerGameFoundPage::HandleCancelButtonClick() {
    if (myMatchMaker != nullptr) {
        myMatchMaker->DisableMatchMaker();
    }
    // Called here too, so the page closes even with no match-maker to raise m_MatchMakerDisabled.
    HideAndReset();
}

void MultiplayerGameFoundPage::HideAndReset() {
    if (page == nullptr || !page->IsShowing()) {
        return;
    }
    // Reset goes in as a callback instead of being called here, so the page's hide decides when
    // the buttons come back.
    page->Hide(lifetime_.Guard([this] { Reset(); }));
}

void MultiplayerGameFoundPage::Reset() {
    SetShown(pageButtons, true);
    SetShown(readyButton, true);
    SetShown(waitingText, false);
    SetShown(joiningText, false);
}

}  // namespace sixdice
