/*
 * Turns clicks on the LAN tab into calls on the local match-maker and moves between pages. Quick,
 * join and join-by-address share one path: hide the multiplayer page, start networking, then show
 * the waiting page with a callback that brings the multiplayer page back. The custom button
 * instead hands over to the custom-game page with the same kind of callback. Signals from the tab
 * manager end networking.
 */
#include "ui/menus/LanGameUIManager.h"

#include "platform/core/Log.h"
#include "ui/menus/CustomGamePageHandler.h"
#include "ui/menus/ILocalMatchMaker.h"
#include "ui/menus/LookingForGamePage.h"
#include "ui/menus/MultiplayerPageTabManager.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

void LanGameUIManager::Start() {
    if (multiplayerPageTabManager == nullptr) {
        Log::Error("LanGameUIManager: no tab manager; leaving the LAN tab will not stop networking");
        return;
    }
    // Both listeners go through lifetime_, which ties them to this component because they capture
    // `this`.
    multiplayerPageTabManager->m_NetworkModeOnSelect.AddListener(
        lifetime_.Guard([this](NetworkMode mode) { HandleNetworkModeSelect(mode); }));
    multiplayerPageTabManager->m_PageClose.AddListener(lifetime_.Guard([this] { HandlePageClose(); }));
}

void LanGameUIManager::HandleQuickButtonClick() {
    // Checked before anything is hidden, so a failed click leaves the person on the page they were
    // on.
    if (localMatchMaker == nullptr) {
        Log::Error("LanGameUIManager: no local match-maker to host a game");
        return;
    }
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    localMatchMaker->HostLocalGame();
    ShowWaitingPage(HOSTING_TITLE);
}

void LanGameUIManager::HandleJoinButtonClick() {
    if (localMatchMaker == nullptr) {
        Log::Error("LanGameUIManager: no local match-maker to join a game");
        return;
    }
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    localMatchMaker->JoinLocalGame();
    ShowWaitingPage(JOINING_TITLE);
}

void LanGameUIManager::HandleCustomButtonClick() {
    if (customGamePage == nullptr) {
        Log::Error("LanGameUIManager: no custom-game page to show");
        return;
    }
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    // The callback runs later and needs just the page, so it captures that pointer and not this
    // component.
    CanvasPage* page = canvasPage;
    customGamePage->ShowPageForGameType(GameTypeToStart::Lan, [page] {
        if (page != nullptr) {
            page->Show();
        }
    });
}

void LanGameUIManager::HandleJoinAddressClick(const std::string& address) {
    if (localMatchMaker == nullptr) {
        Log::Error("LanGameUIManager: no local match-maker to join a game");
        return;
    }
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    localMatchMaker->JoinGameAt(address);
    ShowWaitingPage(JOINING_TITLE);
}

void LanGameUIManager::HandleNetworkModeSelect(NetworkMode mode) {
    // Selecting LAN itself must not stop a game that is being hosted or searched for; the other
    // modes do.
    if (mode != NetworkMode::LAN) {
        StopNetworking();
    }
}

void LanGameUIManager::HandlePageClose() {
    StopNetworking();
}

void LanGameUIManager::ShowWaitingPage(const char* title) {
    if (lookingForGamePage == nullptr) {
        Log::Error("LanGameUIManager: no waiting page to show");
        return;
    }
    // Cancelling the wait runs this callback, which undoes the Hide done by the click handler.
    CanvasPage* page = canvasPage;
    lookingForGamePage->Show(title, [page] {
        if (page != nullptr) {
            page->Show();
        }
    });
}

void LanGameUIManager::StopNetworking() {
    if (localMatchMaker != nullptr) {
        localMatchMaker->StopNetworking();
    }
}

}  // namespace sixdice
