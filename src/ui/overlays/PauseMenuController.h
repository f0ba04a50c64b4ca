#pragma once

#include <any>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "rules/GameOptions.h"

namespace sixdice {

class CanvasPage;

namespace ui2d {
class Button;
}

// The pause page. Concede, restart and settings first slide the page away, then act, so the reaction
// never runs under a menu still on screen. Restart is offered only in games against the computer.
class PauseMenuController : public Component {
public:
    using PauseActionFn = std::function<void()>;

    ui2d::Button* restartButton = nullptr;
    Signal<> m_ConcedeClicked;
    Signal<> m_RestartClicked;
    Signal<> m_SettingsClicked;

    static PauseMenuController* singleton;

    void Concede();
    void Restart();
    void Settings();
    void PauseAction(PauseActionFn action);
    // Game creation's m_GameDidStart passes the game's GameOptions as a value of any type.
    void GameDidStartHandler(const std::any& gameOptions);
    void GameDidStartHandler(const GameOptions& gameOptions);

    CanvasPage* Menu() const { return canvasMenu; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    FrameTask _PauseAction(PauseActionFn action);

    CanvasPage* canvasMenu = nullptr;
};

}  // namespace sixdice
