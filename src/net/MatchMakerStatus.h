#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

class Entity;
class MyMatchMaker;
class ServerStatus;

// The main menu's search indicator and active-player count.
class MatchMakerStatus : public Component {
public:
    static constexpr const char* ACTIVE_PLAYERS_TEXT = "{0} Active Player";
    static constexpr const char* ACTIVE_PLAYERS_TEXT_P = "{0} Active Players";

    MyMatchMaker* myMatchMaker = nullptr;
    ServerStatus* serverStatus = nullptr;
    Entity* statusImage = nullptr;
    ui2d::TextLabel* activePlayersText = nullptr;
    bool showActivePlayers = true;
    // The camera rig's move Signals: the count hides while the camera travels and shows again at the
    // main menu. Set before the first frame; they must outlive this component.
    Signal<>* cameraWillMove = nullptr;
    Signal<>* cameraDidMoveToMainMenu = nullptr;

    ~MatchMakerStatus() override { *alive_ = false; }

protected:
    void Start() override;
    void Update() override;

private:
    void ShowStatusImage(bool show);
    // Its listeners stay on the others' Signals, which may go first, and do nothing once it has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sixdice
