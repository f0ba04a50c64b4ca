/*
 * Runs the waiting page of a LAN game, which has two ways out. Cancelling hides the page, stops
 * networking and runs the callback given to Show; a game start just hides it. Awake and Start fill
 * in the page and game creator if they were not set beforehand.
 */
#include "ui/menus/LookingForGamePage.h"

#include <utility>

#include "match/GameCreator.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/menus/ILocalMatchMaker.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

void LookingForGamePage::Awake() {
    if (canvasPage == nullptr) {
        canvasPage = GetEntity().GetComponent<CanvasPage>();
    }
    if (canvasPage == nullptr) {
        Log::Error("LookingForGamePage on " + GetEntity().name + " has no page");
    }
}

void LookingForGamePage::Start() {
    if (gameCreator == nullptr) {
        gameCreator = GameCreator::singleton;
    }
    if (gameCreator == nullptr) {
        Log::Warning("LookingForGamePage: no game creator; the page will not close when a game starts");
        return;
    }
    gameCreator->m_GameDidStart.AddListener(
        lifetime_.Guard([this](const GameOptions&) { HandleGameDidStart(); }));
}

void LookingForGamePage::Show(const std::string& titleText, std::function<void()> onCancelAction) {
    if (title != nullptr) {
        title->text = titleText;
    }
    // Replaces the callback of an earlier Show, so a cancel returns to the latest caller.
    onCancel = std::move(onCancelAction);
    if (canvasPage != nullptr) {
        canvasPage->Show();
    }
}

void LookingForGamePage::HandleCancelClick() {
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    // Networking ends before the callback runs. With no match-maker the callback still runs, so
    // the person is not left without a page.
    if (localMatchMaker != nullptr) {
        localMatchMaker->StopNetworking();
    } else {
        Log::Error("LookingForGamePage: no local match-maker to stop");
    }
    // Taken out first: the action may show this page again with a new one.
    if (auto action = std::exchange(onCancel, nullptr)) {
        action();
    }
}

// Leaves networking and onCancel alone, because the game that has just started may depend on the
// connection.
void LookingForGamePage::HandleGameDidStart() {
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
}

}  // namespace sixdice
