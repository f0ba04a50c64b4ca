#pragma once

#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/common/LifetimeToken.h"

namespace sixdice {

class CanvasPage;

// Knows every menu page: the table's pointer input asks it whether a page is open or moving and
// ignores taps then. Every button below it taps when clicked. Pages and buttons are gathered on the
// first frame, so build the interface before the scene's first tick.
class PageManager : public Component {
public:
    static constexpr float TAP_VOLUME = 1.0f;

    AudioClipPtr tapSound;
    AudioClipPtr showPaperSound;
    AudioClipPtr hidePaperSound;

    Signal<> m_PageDidShow;
    Signal<> m_PageDidHide;

    static PageManager* main;

    bool IsPageOpenOrMoving() const;
    void PageDidShow() { m_PageDidShow.Invoke(); }
    void PageDidHide() { m_PageDidHide.Invoke(); }
    const std::vector<CanvasPage*>& Pages() const { return canvasPages; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<CanvasPage*> canvasPages;
    LifetimeToken lifetime_;
};

}  // namespace sixdice
