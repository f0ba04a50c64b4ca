#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/common/LifetimeToken.h"
#include "ui/events/IGameListener.h"

namespace sixdice {

class Entity;

// The screen shown when the network game is lost. Hidden at the start of every game, shown only when
// that game's handler reports a disconnect.
class GameDisconnectedUI : public Component, public IGameListener {
public:
    // Stands in for the camera rig: moves the camera back to the main menu.
    std::function<void()> moveCameraToMainMenu;
    Entity* screen = nullptr;
    Signal<> m_ExitButtonClicked;

    void AttachToGameHandler(IGameHandlerEvents& gameHandler) override;
    void DisconnectHandler();
    void Hide();
    void ExitClick();

protected:
    void OnDestroy() override { lifetime_.Expire(); }

private:
    LifetimeToken lifetime_;
};

}  // namespace sixdice
