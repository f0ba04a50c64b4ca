#include "services/RelayHarness.h"

namespace sixdice::testing {

using nlohmann::json;

RelayServer::RelayServer(std::vector<std::string> extraArguments) {
    std::vector<std::string> command = {SIXDICE_RELAY_BIN, "--listen", "127.0.0.1:0", "--enet-listen",
                                        "127.0.0.1:0"};
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    process_ = std::make_unique<ServiceProcess>(command);
    httpPort_ = process_->WaitForPort("listening", "http").value_or(0);
    enetPort_ = process_->WaitForPort("listening", "enet").value_or(0);
    http_ = std::make_unique<HttpClient>(httpPort_);
}

json RelayServer::Call(const std::string& path, const json& body) {
    const HttpResult result = http_->PostJson(path, body.dump());
    // An HTTP error becomes an object without "success", so callers' default for that key decides
    // how it counts. A 200 body that isn't JSON yields a discarded value, not an exception.
    if (result.status != 200) {
        return {{"httpStatus", result.status}, {"reason", result.body}};
    }
    return json::parse(result.body, nullptr, false);
}

json RelayServer::Create(const std::string& name, const std::string& password, int domain) {
    return Call("/match/create", {{"name", name},
                                  {"size", 2},
                                  {"advertise", true},
                                  {"password", password},
                                  {"publicAddress", ""},
                                  {"privateAddress", ""},
                                  {"eloScore", 0},
                                  {"domain", domain}});
}

json RelayServer::List(const std::string& nameFilter, int domain, bool filterOutPrivate) {
    return Call("/match/list", {{"page", 0},
                                {"pageSize", 10},
                                {"nameFilter", nameFilter},
                                {"filterOutPrivate", filterOutPrivate},
                                {"eloScore", 0},
                                {"domain", domain}});
}

json RelayServer::Join(const std::string& networkId, const std::string& password, int domain) {
    return Call("/match/join", {{"networkId", networkId},
                                {"password", password},
                                {"publicAddress", ""},
                                {"privateAddress", ""},
                                {"eloScore", 0},
                                {"domain", domain}});
}

JoinedPeer JoinRelay(int enetPort, const std::string& token) {
    JoinedPeer joined;
    if (!joined.peer->Connect(enetPort)) {
        return joined;
    }
    joined.peer->Send(2, token, true);
    const auto reply = joined.peer->NextOf(ENET_EVENT_TYPE_RECEIVE, 2);
    // The role stays empty on a failed connection, no reply, or any reply other than "joined", so
    // callers check it.
    if (reply) {
        const json control = json::parse(reply->data, nullptr, false);
        if (control.is_object() && control.value("relay", "") == "joined") {
            joined.role = control.value("role", "");
        }
    }
    return joined;
}

}  // namespace sixdice::testing
