#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "rules/GameRecord.h"

namespace sixdice {

class GameHandler;

// Records the host's current game as it is played: every throw's faces and what its side kept, then
// whether it threw on or banked. Follows whichever game is running; a new game starts a new record.
class GameRecorder : public Component {
public:
    // The game being played or last played; nothing before the first throw was decided.
    const std::optional<GameRecord>& Record() const { return record_; }
    Signal<const GameRecord&> m_DidRecordThrow;

protected:
    void Update() override;

private:
    void Follow(GameHandler& handler);
    void RecordThrow(bool decided, bool bank);

    GameHandler* following_ = nullptr;
    std::optional<GameRecord> record_;
    ScopedListener willRoll_;
    ScopedListener willPass_;
    ScopedListener didBust_;
};

}  // namespace sixdice
