/*
 * Joins its channel when enabled and leaves it when disabled, so Event must stay the same in
 * between for the removal to reach the right channel.
 */
#include "ui/events/GameEventListener.h"

#include "ui/events/GameEvent.h"

namespace sixdice {

void GameEventListener::OnEnable() {
    if (Event != nullptr) {
        Event->RegisterListener(*this);
    }
}

void GameEventListener::OnDisable() {
    if (Event != nullptr) {
        Event->UnregisterListener(*this);
    }
}

void GameEventListener::OnEventRaised(const std::any& _o) {
    Response.Invoke(_o.has_value() ? _o : std::any(EmptyEventArgument{}));
}

}  // namespace sixdice
