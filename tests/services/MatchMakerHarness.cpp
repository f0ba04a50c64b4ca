/*
 * Builds the server's command line, starts it and learns its port, then speaks for players through
 * form-encoded POSTs. A start that yields no port leaves port_ at 0, which is what Up tests. The
 * secret from a player's first check-in is kept and sent in the body of its later requests.
 */
#include "services/MatchMakerHarness.h"

#include <algorithm>

namespace sixdice::testing {

MatchMakerServer::MatchMakerServer(StoreKind store, std::vector<std::string> extraArguments,
                                   const RedisProcess* sharedRedis) {
    std::vector<std::string> command = {SIXDICE_SERVER_BIN, "--listen", "127.0.0.1:0"};
    if (std::find(extraArguments.begin(), extraArguments.end(), "--threads") == extraArguments.end()) {
        command.insert(command.end(), {"--threads", "2"});
    }
    if (store == StoreKind::Redis) {
        if (sharedRedis == nullptr) {
            ownRedis_ = std::make_unique<RedisProcess>();
            sharedRedis = ownRedis_.get();
        }
        // Returning here leaves process_ null and port_ at 0, so Up is false and Process must not
        // be called.
        if (!sharedRedis->Ready()) {
            return;
        }
        command.insert(command.end(), {"--store", sharedRedis->Uri()});
    }
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    process_ = std::make_unique<ServiceProcess>(command);
    port_ = process_->WaitForPort("listening", "address").value_or(0);
}

std::string TestPlayer::Body(bool withVersion) const {
    std::string body = Form({{"playerId", id_}});
    if (withVersion) {
        body += '&' + Form({{"netcodeVersion", std::to_string(version_)}});
    }
    if (!secret_.empty()) {
        body += '&' + Form({{"playerSecret", secret_}});
    }
    return body;
}

HttpResult TestPlayer::CheckIn() {
    HttpResult result = http_.get().PostForm("/check-in", Body(true));
    const auto json = Json(result);
    // A reply without a secret, or the null that Json gives for a refusal, leaves the stored one
    // in place.
    if (json.contains("playerSecret")) {
        secret_ = json["playerSecret"];
    }
    return result;
}

HttpResult TestPlayer::FlagReady() {
    return http_.get().PostForm("/flag-ready", Body(false));
}

HttpResult TestPlayer::Leave() {
    return http_.get().PostForm("/leave-match", Body(false));
}

nlohmann::json TestPlayer::Json(const HttpResult& result) {
    if (result.status != 200) {
        return nullptr;
    }
    // With exceptions off, a malformed body gives a discarded value instead of a throw, and
    // is_object is false for it.
    return nlohmann::json::parse(result.body, nullptr, false);
}

}  // namespace sixdice::testing
