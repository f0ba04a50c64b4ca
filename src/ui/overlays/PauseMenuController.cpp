/*
 * Holds back the reaction to a pause menu choice until the page has slid away. Concede, Restart
 * and Settings wrap their signal in a lambda and pass it to PauseAction, whose task hides the
 * CanvasPage on the same entity, waits for it to come to rest and then invokes the signal.
 * GameDidStartHandler separately decides whether the restart button can be pressed.
 */
#include "ui/overlays/PauseMenuController.h"

#include <utility>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/ui2d/Button.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {

PauseMenuController* PauseMenuController::singleton = nullptr;

void PauseMenuController::Awake() {
    ClaimSingleton(singleton, this);
}

void PauseMenuController::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

void PauseMenuController::Start() {
    canvasMenu = GetEntity().GetComponent<CanvasPage>();
    if (canvasMenu == nullptr) {
        Log::Error("PauseMenuController on " + GetEntity().name + " has no CanvasPage beside it");
    }
}

void PauseMenuController::GameDidStartHandler(const std::any& gameOptions) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrong
    // payload ends in the log and leaves the button as it was.
    if (const auto* options = std::any_cast<GameOptions>(&gameOptions)) {
        GameDidStartHandler(*options);
        return;
    }
    Log::Error("PauseMenuController.GameDidStartHandler expected the game's GameOptions");
}

void PauseMenuController::GameDidStartHandler(const GameOptions& gameOptions) {
    if (restartButton != nullptr) {
        restartButton->SetInteractable(gameOptions.againstAI);
    }
}

void PauseMenuController::Concede() {
    PauseAction([this] { m_ConcedeClicked.Invoke(); });
}

void PauseMenuController::Restart() {
    PauseAction([this] { m_RestartClicked.Invoke(); });
}

void PauseMenuController::Settings() {
    PauseAction([this] { m_SettingsClicked.Invoke(); });
}

void PauseMenuController::PauseAction(PauseActionFn action) {
    StartTask(_PauseAction(std::move(action)), "_PauseAction");
}

FrameTask PauseMenuController::_PauseAction(PauseActionFn action) {
    // Looks the page up again in case Start found none or has not run yet. Without a page there is
    // no slide to wait for and the action runs straight away.
    if (canvasMenu == nullptr) {
        canvasMenu = GetEntity().GetComponent<CanvasPage>();
    }
    if (canvasMenu != nullptr) {
        canvasMenu->Hide();
        // Showing turns false as the slide starts; waiting out the slide too is what keeps the
        // reaction from running under the menu.
        co_await WaitWhile([this] { return canvasMenu->IsShowing() || canvasMenu->IsMoving(); });
    }
    if (action) {
        action();
    }
}

}  // namespace sixdice
