/*
 * Switches the panels of the multiplayer page and reports the choice. Awake hooks InitializeUI to
 * the page's m_WillShow, and its first run opens the LAN panel; from then on HandleTabSelected
 * sets the panels and m_NetworkModeOnSelect tells the listeners.
 */
#include "ui/menus/MultiplayerPageTabManager.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

namespace {
void ShowPanel(Entity* panel, bool visible) {
    if (panel != nullptr) {
        panel->SetActive(visible);
    }
}
}  // namespace

void MultiplayerPageTabManager::Awake() {
    if (canvasPage == nullptr) {
        canvasPage = GetEntity().GetComponent<CanvasPage>();
    }
    if (canvasPage == nullptr) {
        Log::Error("MultiplayerPageTabManager on " + GetEntity().name + " has no page");
        return;
    }
    canvasPage->m_WillShow.AddListener(lifetime_.Guard([this] { InitializeUI(); }));
}

void MultiplayerPageTabManager::InitializeUI() {
    if (isInitialized) {
        return;
    }
    isInitialized = true;
    // Matches the default networkMode of LAN. No selection signal goes out here, so listeners must
    // already be in their LAN state.
    ShowPanel(localUI, true);
}

void MultiplayerPageTabManager::HandleTabSelected(int tabIndex) {
    networkMode = static_cast<NetworkMode>(tabIndex);
    switch (networkMode) {
        case NetworkMode::Internet:
        case NetworkMode::LAN:
        case NetworkMode::SplitScreen:
            ShowPanel(internetUI, networkMode == NetworkMode::Internet);
            ShowPanel(localUI, networkMode == NetworkMode::LAN);
            ShowPanel(splitScreenUI, networkMode == NetworkMode::SplitScreen);
            break;
    }
    // Raised after the panels have switched, and again when the chosen tab is clicked once more.
    m_NetworkModeOnSelect.Invoke(networkMode);
}

void MultiplayerPageTabManager::HandleCloseButtonClick() {
    if (canvasPage != nullptr) {
        canvasPage->Hide();
    }
    m_PageClose.Invoke();
}

}  // namespace sixdice
