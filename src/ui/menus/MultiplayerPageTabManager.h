#pragma once

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/common/LifetimeToken.h"
#include "ui/menus/NetworkMode.h"

namespace sixdice {

class CanvasPage;

// The multiplayer page's tabs: one panel shows at a time, and everyone who must react to a change of
// tab (stop searching, stop LAN hosting) listens to m_NetworkModeOnSelect rather than to the tabs.
class MultiplayerPageTabManager : public Component {
public:
    bool isInitialized = false;
    // Null: the page on this entity, looked up when the component is created.
    CanvasPage* canvasPage = nullptr;
    Signal<> m_PageClose;
    NetworkMode networkMode = NetworkMode::LAN;
    NetworkModeOnSelect m_NetworkModeOnSelect;
    Entity* internetUI = nullptr;
    Entity* localUI = nullptr;
    Entity* splitScreenUI = nullptr;

    // Runs when the page is about to show for the first time; later shows keep the last tab.
    void InitializeUI();
    void HandleTabSelected(int tabIndex);
    void HandleCloseButtonClick();

protected:
    void Awake() override;

private:
    LifetimeToken lifetime_;
};

}  // namespace sixdice
