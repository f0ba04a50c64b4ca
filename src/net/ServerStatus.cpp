/*
 * Keeps a current picture of the match-maker service in public fields that the status label reads
 * every frame. Start picks the environment and launches a loop that awaits one request to its end
 * before it pauses, so polls do not overlap. A reply is parsed in full into a fresh struct and
 * only then replaces the stored one. Two flags tell readers whether a status was ever received and
 * whether a request failed.
 */
#include "net/ServerStatus.h"

#include "net/EnvironmentSO.h"
#include "net/MatchMakerTypes.h"
#include "net/ReplyFields.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/services/HttpClient.h"

namespace sixdice {

namespace {

ServerPastInfo ReadPast(const nlohmann::json& json) {
    ServerPastInfo info;
    // A period that is null or another non-object leaves both counts at 0 and does not reject the
    // whole reply.
    if (json.is_object()) {
        info.players = ReplyInt(json, "players", 0);
        info.gamesPlayed = ReplyInt(json, "gamesPlayed", 0);
    }
    return info;
}

}  // namespace

std::optional<ServerStatusResponse> ServerStatusResponse::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    ServerStatusResponse response;
    // json.value and ReplyInt throw when a field is there with the wrong type; one such field
    // discards the reply.
    try {
        response.serverVersion = json.value("serverVersion", std::string());
        response.currentDateTime = json.value("currentDateTime", std::string());
        response.dayOfTheWeek = json.value("dayOfTheWeek", std::string());
        response.activePlayers = ReplyInt(json, "activePlayers", 0);
        response.lastTenMinutes = ReadPast(json.value("lastTenMinutes", nlohmann::json::object()));
        response.lastTwelveHours = ReadPast(json.value("lastTwelveHours", nlohmann::json::object()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return response;
}

void ServerStatus::Start() {
    // A store on the same entity overrides an environment set beforehand; without one that
    // environment stays.
    if (auto* store = GetEntity().GetComponent<EnvironmentStore>()) {
        environment = store->environment;
    }
    StartTask(ServerPoller(), "ServerPoller");
}

FrameTask ServerStatus::ServerPoller() {
    // Polling goes on after errors too, so the count comes back once the service does.
    while (true) {
        co_await _GetServerStatus();
        co_await WaitForSecondsRealtime(POLL_SECONDS);
    }
}

FrameTask ServerStatus::_GetServerStatus() {
    const std::optional<Url> root = environment != nullptr ? environment->RootUrl() : std::nullopt;
    // Without a root address nothing is sent and the flags keep their values; the loop asks again
    // after its wait.
    if (!root) {
        co_return;
    }
    const HttpRequestPtr request =
        HttpClient::Current().Get(root->Append(Constants::API::SERVER_STATUS).ToString());
    co_await WaitFor(*request);
    if (request->IsNetworkError()) {
        Log::Error("Network Error: [" + request->Method() + "] \"" + request->Url() + "\"; " +
                   request->Error());
        lastPollFailed = true;
        co_return;
    }
    if (request->ResponseCode() != 200) {
        lastPollFailed = true;
        co_return;
    }
    const std::optional<nlohmann::json> reply = ReadJsonReply(*request, "ServerStatus");
    if (!reply) {
        co_return;
    }
    const std::optional<ServerStatusResponse> parsed = ServerStatusResponse::FromJson(*reply);
    if (!parsed) {
        Log::Error("ServerStatus: a field of the reply has the wrong type; ignored");
        co_return;
    }
    serverStatusResponse = *parsed;
    answered = true;
    lastPollFailed = false;
    Log::Info("ServerStatus returned 200");
}

}  // namespace sixdice
