/*
 * Puts up a screen when the attached game reports a disconnect, and takes it down on exit or when
 * the next game attaches. The click blocker is told through messages sent upwards from this
 * entity, together with each change of the screen.
 */
#include "ui/overlays/GameDisconnectedUI.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "ui/controls/TabManager.h"
#include "ui/pages/ClickBlockController.h"

namespace sixdice {

void GameDisconnectedUI::AttachToGameHandler(IGameHandlerEvents& gameHandler) {
    // Clears a screen left over from the previous game.
    Hide();
    gameHandler.DidDisconnect().AddListener(lifetime_.Guard([this] { DisconnectHandler(); }));
}

void GameDisconnectedUI::Hide() {
    ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::HIDE_OVERLAY);
    if (screen != nullptr) {
        screen->SetActive(false);
    }
}

void GameDisconnectedUI::DisconnectHandler() {
    Log::Info("GameDisconnectedUI.DisconnectHandler()");
    ClickBlockController::SendMessageUpwards(GetEntity(), ClickBlockController::SHOW_OVERLAY);
    if (screen != nullptr) {
        screen->SetActive(true);
    }
}

void GameDisconnectedUI::ExitClick() {
    m_ExitButtonClicked.Invoke();
    if (TabManager::singleton != nullptr) {
        TabManager::singleton->HideTabs();
    }
    // Calling an empty std::function throws, so an unset camera hook is skipped.
    if (moveCameraToMainMenu) {
        moveCameraToMainMenu();
    }
    Hide();
}

}  // namespace sixdice
