#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/HttpClient.h"

namespace sixdice {

namespace Constants::API {
inline constexpr const char* SERVER_STATUS = "";
inline constexpr const char* CHECK_IN = "check-in";
inline constexpr const char* FLAG_READY = "flag-ready";
inline constexpr const char* LEAVE_MATCH = "leave-match";
inline constexpr const char* ACTIVE_PLAYER_COUNT = "active-player-count";
}  // namespace Constants::API

// The form of every POST to the match-maker. The secret proves the id is ours once the service has
// handed it out; it is sent whenever it is known.
struct RequestBodyData {
    std::string playerId;
    int netcodeVersion = -1;
    std::string playerSecret;

    explicit RequestBodyData(std::string id) : playerId(std::move(id)) {}
    RequestBodyData(std::string id, int version) : playerId(std::move(id)), netcodeVersion(version) {}

    FormFields Form() const;
};

struct MatchMakerPlayer {
    // Absent while that seat of the match is empty.
    std::optional<std::string> playerId;
    std::string updated;
};

enum class PotentialMatchStatus : int { Forming = 0, Hosting = 1, Joining = 2, Playing = 3 };

// The reply of check-in and flag-ready.
struct MatchMakerPotentialMatch {
    std::string _id;
    MatchMakerPlayer serverPlayer;
    int netcodeVersion = 0;
    bool serverReady = false;
    MatchMakerPlayer clientPlayer;
    bool clientReady = false;
    PotentialMatchStatus status = PotentialMatchStatus::Forming;
    // Handed to this player only: its own secret (first check-in of an id) and, once both players
    // are ready, the relay match's password.
    std::string playerSecret;
    std::string matchSecret;

    // The relay match's name: the service's random match id, which both players know and the relay's
    // public listing may show, where the player ids would let anyone claim them.
    std::string MatchName() const;
    bool MatchFull() const;
    bool MatchReady() const;

    // Nothing when the object lacks the identity or a field has the wrong type.
    static std::optional<MatchMakerPotentialMatch> FromJson(const nlohmann::json& json);
    // For the log: never carries the secrets.
    nlohmann::ordered_json ToJson() const;
};

}  // namespace sixdice
