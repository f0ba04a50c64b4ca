#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/common/LifetimeToken.h"

namespace sixdice {

class CanvasPage;
class GameCreator;
class ILocalMatchMaker;

namespace ui2d {
class TextLabel;
}

// The page shown while a LAN game is hosted or searched for. It goes away by itself once any game
// starts on this device; cancelling stops LAN networking before going back to where it came from.
class LookingForGamePage : public Component {
public:
    // Null: the page on this entity, looked up when the component is created.
    CanvasPage* canvasPage = nullptr;
    std::function<void()> onCancel;
    ILocalMatchMaker* localMatchMaker = nullptr;
    ui2d::TextLabel* title = nullptr;
    // Null: the game creator of the scene, looked up on the first frame.
    GameCreator* gameCreator = nullptr;

    void Show(const std::string& titleText, std::function<void()> onCancelAction);
    void HandleCancelClick();

protected:
    void Awake() override;
    void Start() override;

private:
    void HandleGameDidStart();

    LifetimeToken lifetime_;
};

}  // namespace sixdice
