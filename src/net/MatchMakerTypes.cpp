/*
 * Converts between the match-maker's wire formats and the structs the game works with: form fields
 * go out, JSON replies come in, and a JSON copy is made for the log. FromJson is strict about the
 * match itself but reads the two seats leniently through ReadPlayer. The readiness questions are
 * then answered from the stored seats and flags alone.
 */
#include "net/MatchMakerTypes.h"

#include "net/ReplyFields.h"

namespace sixdice {

namespace {

// A field that is missing or not a string keeps its default instead of failing the reply. A null
// playerId therefore reads as an empty seat.
MatchMakerPlayer ReadPlayer(const nlohmann::json& json) {
    MatchMakerPlayer player;
    if (!json.is_object()) {
        return player;
    }
    if (json.contains("playerId") && json["playerId"].is_string()) {
        player.playerId = json["playerId"].get<std::string>();
    }
    if (json.contains("updated") && json["updated"].is_string()) {
        player.updated = json["updated"].get<std::string>();
    }
    return player;
}

nlohmann::ordered_json WritePlayer(const MatchMakerPlayer& player) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    if (player.playerId) {
        json["playerId"] = *player.playerId;
    }
    json["updated"] = player.updated;
    return json;
}

}  // namespace

FormFields RequestBodyData::Form() const {
    FormFields form{{"playerId", playerId}};
    // A negative version means the field is not sent, as with the -1 passed for flag-ready and
    // leave-match.
    if (netcodeVersion >= 0) {
        form.emplace_back("netcodeVersion", std::to_string(netcodeVersion));
    }
    if (!playerSecret.empty()) {
        form.emplace_back("playerSecret", playerSecret);
    }
    return form;
}

std::string MatchMakerPotentialMatch::MatchName() const {
    return _id;
}

bool MatchMakerPotentialMatch::MatchFull() const {
    return serverPlayer.playerId.has_value() && clientPlayer.playerId.has_value();
}

bool MatchMakerPotentialMatch::MatchReady() const {
    return MatchFull() && serverReady && clientReady;
}

std::optional<MatchMakerPotentialMatch> MatchMakerPotentialMatch::FromJson(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("_id") || !json["_id"].is_string()) {
        return std::nullopt;
    }
    MatchMakerPotentialMatch match;
    // A missing field gets its default, but value throws when the key exists with an unsuitable
    // type, for example serverReady given as text. The catch turns that into a refused reply.
    try {
        match._id = json["_id"].get<std::string>();
        match.serverPlayer = ReadPlayer(json.value("serverPlayer", nlohmann::json::object()));
        match.clientPlayer = ReadPlayer(json.value("clientPlayer", nlohmann::json::object()));
        match.netcodeVersion = ReplyInt(json, "netcodeVersion", 0);
        match.serverReady = json.value("serverReady", false);
        match.clientReady = json.value("clientReady", false);
        // The bounds 0 to 3 match the first and last enum values, so the cast yields a named
        // status.
        match.status = static_cast<PotentialMatchStatus>(
            ReplyInt(json, "status", 0, 0, static_cast<int>(PotentialMatchStatus::Playing)));
        match.playerSecret = json.value("playerSecret", std::string());
        match.matchSecret = json.value("matchSecret", std::string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return match;
}

nlohmann::ordered_json MatchMakerPotentialMatch::ToJson() const {
    return {{"_id", _id},
            {"serverPlayer", WritePlayer(serverPlayer)},
            {"netcodeVersion", netcodeVersion},
            {"serverReady", serverReady},
            {"clientPlayer", WritePlayer(clientPlayer)},
            {"clientReady", clientReady},
            {"status", static_cast<int>(status)}};
}

}  // namespace sixdice
