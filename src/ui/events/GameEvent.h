#pragma once

#include <any>
#include <vector>

#include "platform/core/DataAsset.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"

namespace sixdice {

class GameEventListener;

// The kind of argument a channel is meant to carry; authored, never checked when raising.
enum class GameEventType : int {
    None = 0,
    Float = 1,
    Int = 2,
    String = 3,
    Object = 4,
    GameType = 5,
    PlayerType = 6
};

// A channel that components raise and listeners answer without holding references to each other.
class GameEvent : public DataAsset {
public:
    using DataAsset::DataAsset;

    GameEventType eventType = GameEventType::None;

    void Raise() { _Raise(std::any()); }
    void Raise(float _f) { _Raise(_f); }
    void Raise(int _i) { _Raise(_i); }
    void Raise(GameType gameType) { _Raise(gameType); }
    void Raise(PlayerType playerType) { _Raise(playerType); }
    void Raise(const std::any& _o) { _Raise(_o); }

    void RegisterListener(GameEventListener& listener);
    void UnregisterListener(GameEventListener& listener);
    size_t ListenerCount() const { return eventListeners.size(); }

private:
    // Last registered first; walking down lets a listener unregister itself mid-raise safely.
    void _Raise(const std::any& obj);

    std::vector<GameEventListener*> eventListeners;
};

}  // namespace sixdice
