#pragma once

#include <string_view>

#include "platform/core/PrefsStore.h"
#include "rules/GameOptions.h"

namespace sixdice {

// Settings → Coach: off unless the person turns it on.
struct CoachSetting {
    static constexpr std::string_view KEY = "appSettings.coach";

    static bool IsOn(const PrefsStore& prefs) { return prefs.GetInt(KEY, 0) == 1; }
    // Only where no other device plays: against the computer or two people on one device.
    static bool OfferedIn(const GameOptions& options) {
        return options.againstAI || options.gameType == GameType::SplitScreen;
    }
};

}  // namespace sixdice
