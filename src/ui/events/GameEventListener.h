#pragma once

#include <any>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class GameEvent;

// Answers one channel while enabled by invoking its Response; hidden screens are off their channels.
class GameEventListener : public Component {
public:
    GameEventListener() = default;
    explicit GameEventListener(GameEvent* channel) : Event(channel) {}

    GameEvent* Event = nullptr;
    ObjectSignal Response;

    // Responses always get a value: an empty raise arrives as an empty placeholder object.
    void OnEventRaised(const std::any& _o);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The placeholder object an empty raise is replaced with.
struct EmptyEventArgument {};

}  // namespace sixdice
