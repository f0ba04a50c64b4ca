#include "ui/events/GameEvent.h"

#include <algorithm>

#include "ui/events/GameEventListener.h"

namespace sixdice {

void GameEvent::RegisterListener(GameEventListener& listener) {
    if (std::find(eventListeners.begin(), eventListeners.end(), &listener) == eventListeners.end()) {
        eventListeners.push_back(&listener);
    }
}

void GameEvent::UnregisterListener(GameEventListener& listener) {
    std::erase(eventListeners, &listener);
}

void GameEvent::_Raise(const std::any& obj) {
    for (size_t i = eventListeners.size(); i-- > 0;) {
        // A response may have taken several listeners off; skip past the end of what is left.
        if (i < eventListeners.size()) {
            eventListeners[i]->OnEventRaised(obj);
        }
    }
}

}  // namespace sixdice
