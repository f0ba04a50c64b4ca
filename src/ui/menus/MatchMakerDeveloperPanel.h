#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

class MyMatchMaker;
class WebSocketsTesting;

// The match-maker's developer panel: the search switch, the held potential match, Flag Ready, a
// mock second player so one device can run the whole protocol, and the WebSocket test. It shows
// while the match-maker's showGUI is set.
class MatchMakerDeveloperPanel : public Component {
public:
    static constexpr float WIDTH = 250.0f;

    MyMatchMaker* myMatchMaker = nullptr;
    WebSocketsTesting* webSocketsTesting = nullptr;
    Entity* panel = nullptr;
    widgets::ButtonParts enable;
    // "Server Player ID", "Netcode Version", "Server Ready", "Client Player ID", "Client Ready",
    // "Status", "Match Name", in that order.
    std::vector<ui2d::TextLabel*> fields;
    // The WebSocket test's last reply.
    ui2d::TextLabel* webSocketReply = nullptr;

    void HandleEnableClick();

protected:
    void Update() override;
};

// The panel on `layer`, hidden until showGUI is set.
MatchMakerDeveloperPanel& BuildMatchMakerDeveloperPanel(Entity& layer, MyMatchMaker& matchMaker,
                                                        WebSocketsTesting* webSocketsTesting);

}  // namespace sixdice
