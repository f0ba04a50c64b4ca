#pragma once

#include "services/EnetTestPeer.h"
#include "services/HttpClient.h"
#include "services/ServiceProcess.h"
#include "services/WebSocketTestPeer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sixdice::testing {

// A sixdice-relay on free loopback ports, and its API as the game calls it.
class RelayServer {
public:
    explicit RelayServer(std::vector<std::string> extraArguments = {});

    bool Up() const { return httpPort_ > 0 && enetPort_ > 0; }
    int EnetPort() const { return enetPort_; }
    int HttpPort() const { return httpPort_; }
    // 0 unless started with --websocket-listen.
    int WebSocketPort() const { return webSocketPort_; }
    ServiceProcess& Process() { return *process_; }
    HttpClient& Http() { return *http_; }

    nlohmann::json Call(const std::string& path, const nlohmann::json& body);
    // A created match (name, password, domain 1); its reply.
    nlohmann::json Create(const std::string& name, const std::string& password = "", int domain = 1);
    nlohmann::json List(const std::string& nameFilter, int domain = 1, bool filterOutPrivate = false);
    nlohmann::json Join(const std::string& networkId, const std::string& password = "", int domain = 1);

private:
    std::unique_ptr<ServiceProcess> process_;
    std::unique_ptr<HttpClient> http_;
    int httpPort_ = 0;
    int enetPort_ = 0;
    int webSocketPort_ = 0;
};

// A peer connected to the relay that has presented `token` and been told its role.
struct JoinedPeer {
    std::unique_ptr<EnetTestPeer> peer = std::make_unique<EnetTestPeer>();
    std::string role;
};
JoinedPeer JoinRelay(int enetPort, const std::string& token);

}  // namespace sixdice::testing
