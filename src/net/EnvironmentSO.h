#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/DataAsset.h"
#include "platform/netfw/RelayEndpoint.h"
#include "platform/services/Url.h"

namespace sixdice {

// Where the match-maker web service and the relay are: authored data, overridable on the command line.
class EnvironmentSO : public DataAsset {
public:
    static constexpr const char* SETTINGS_FILE = "net/environment.json";

    EnvironmentSO() : DataAsset("Environment") {}

    std::string matchMakerUri = "http://127.0.0.1/";
    int matchMakerPort = 80;
    int netcodeVersion = 1;
    // The relay match service's HTTP API.
    std::string relayUri = "http://127.0.0.1:8090/";
    // How the game reaches the relay's matches ("relayTransport": "enet", "websocket" or "auto").
    RelayTransportChoice relayTransport = RelayTransportChoice::Enet;

    // matchMakerUri on matchMakerPort; port 80 means the scheme's own port, so an https service is
    // never asked on port 80. Nothing, with the error logged, when the address cannot be read.
    std::optional<Url> RootUrl() const;
    // Its text, empty when unreadable.
    std::string Root() const;
    std::optional<Url> RelayRootUrl() const;
    // Scheme, host and port of the service, where the time service answers; empty when unreadable.
    std::string TimeServiceAddress() const;

    // Takes a service address given whole (a --server URL): its port becomes matchMakerPort.
    bool SetServer(const std::string& url);
    bool SetRelay(const std::string& url);

    // Reads SETTINGS_FILE from the asset folder; false (keeping the defaults) when it is missing or bad.
    bool Load();
    // The same from settings already read: all or nothing, with the bad field logged.
    bool Apply(const nlohmann::json& settings);
};

// The networking entity's environment in use; the match-makers and the status poller read it.
class EnvironmentStore : public Component {
public:
    EnvironmentSO* environment = nullptr;
};

}  // namespace sixdice
