#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"

namespace sixdice {

class EnvironmentSO;

struct ServerPastInfo {
    int players = 0;
    int gamesPlayed = 0;
};

// The match-maker service's reply at its root.
struct ServerStatusResponse {
    std::string serverVersion;
    std::string currentDateTime;
    std::string dayOfTheWeek;
    int activePlayers = 0;
    ServerPastInfo lastTenMinutes;
    ServerPastInfo lastTwelveHours;

    // Missing fields keep their defaults; nothing when a field has the wrong type.
    static std::optional<ServerStatusResponse> FromJson(const nlohmann::json& json);
};

// Asks the match-maker service for its status every ten seconds for as long as the game runs, and
// keeps the latest good answer; a failed request keeps the one before.
class ServerStatus : public Component {
public:
    static constexpr double POLL_SECONDS = 10.0;

    ServerStatusResponse serverStatusResponse;
    EnvironmentSO* environment = nullptr;
    // A good answer came at least once; the latest poll got no answer or an error status.
    bool answered = false;
    bool lastPollFailed = false;

protected:
    void Start() override;

private:
    FrameTask ServerPoller();
    FrameTask _GetServerStatus();
};

}  // namespace sixdice
