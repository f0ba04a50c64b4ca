#include "ui/menus/MultiplayerGameFoundPage.h"

#include "match/GameHandler.h"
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
        // Never over a game: the search should have ended with it, and Ready would end the game.
        const GameHandler* game = GameHandler::singleton;
        if (game != nullptr && game->gameInProgress.Get()) {
            return;
        }
        if (page != nullptr && !page->IsShowing()) {
            page->Show();
        }
    }));
    myMatchMaker->m_MatchReady.AddListener(lifetime_.Guard([this] {
        // Cancel stays: a set-up that stalls can always be left.
        SetShown(readyButton, false);
        SetShown(waitingText, false);
        SetShown(joiningText, true);
    }));
    myMatchMaker->m_MatchUpdated.AddListener(lifetime_.Guard([this] { HandleMatchUpdated(); }));
    myMatchMaker->m_FlagReadyFailed.AddListener(lifetime_.Guard([this] { OfferReadyAgain(); }));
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
        myMatchMaker->CancelMatch();
    }
    HideAndReset();
}

void MultiplayerGameFoundPage::HandleMatchUpdated() {
    if (page == nullptr || !page->IsShowing() || myMatchMaker == nullptr || myMatchMaker->SetupStarted()) {
        return;
    }
    const MatchMakerPotentialMatch& match = myMatchMaker->potentialMatch;
    // The other player left the match: there is nothing to be ready for.
    if (!match.MatchFull()) {
        HideAndReset();
        return;
    }
    // The service still shows this seat not ready, with no Ready on its way: it was lost.
    if (readyButton != nullptr && !readyButton->ActiveSelf() && !myMatchMaker->FlagReadyInFlight() &&
        !myMatchMaker->OwnSeatReady()) {
        OfferReadyAgain();
    }
}

void MultiplayerGameFoundPage::OfferReadyAgain() {
    if (myMatchMaker != nullptr && myMatchMaker->SetupStarted()) {
        return;
    }
    SetShown(readyButton, true);
    SetShown(waitingText, false);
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
