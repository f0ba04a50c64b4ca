#pragma once

#include <any>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

// Base of the full-screen overlays shown one at a time after a game.
class GameOverlay : public Component {
public:
    Signal<> m_OverlayShown;
    Signal<> m_OverlayHidden;

    virtual void OnShow() { m_OverlayShown.Invoke(); }
    virtual void OnShow(const std::any& /*data*/) { m_OverlayShown.Invoke(); }
    virtual void OnHide() { m_OverlayHidden.Invoke(); }
};

// One queued overlay and the value its OnShow(data) receives.
struct OverlayObject {
    explicit OverlayObject(GameOverlay* overlay) : gameOverlay(overlay) {}
    OverlayObject(GameOverlay* overlay, std::any overlayData)
        : gameOverlay(overlay), data(std::move(overlayData)) {}

    GameOverlay* gameOverlay;
    std::any data;
};

}  // namespace sixdice
