/*
 * Turns the configured service and relay addresses into URLs that can be called, and replaces them
 * from a given address or from JSON settings. The service address is kept as two fields, a URI and
 * a port, which RootUrl joins and SetServer splits; Root and TimeServiceAddress both build on
 * RootUrl. The relay address stays one URI with its port inside. No result is stored, so a changed
 * field shows in the next call.
 */
#include "net/EnvironmentSO.h"

#include <nlohmann/json.hpp>

#include "net/ReplyFields.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {

std::optional<Url> EnvironmentSO::RootUrl() const {
    std::optional<Url> url = Url::Parse(matchMakerUri);
    if (!url || (url->Scheme() != "http" && url->Scheme() != "https")) {
        Log::Error("The match-maker address \"" + matchMakerUri + "\" is not an http or https address");
        return std::nullopt;
    }
    // The port field wins over a port written inside matchMakerUri: a URI with port 9000 and a
    // field of 8080 gives 8080, and with a field of 80 the 9000 is dropped.
    url->SetPort(matchMakerPort == 80 ? std::nullopt : std::optional<int>(matchMakerPort));
    return url;
}

std::string EnvironmentSO::Root() const {
    const std::optional<Url> url = RootUrl();
    return url ? url->ToString() : std::string();
}

std::optional<Url> EnvironmentSO::RelayRootUrl() const {
    std::optional<Url> url = Url::Parse(relayUri);
    if (!url || (url->Scheme() != "http" && url->Scheme() != "https")) {
        Log::Error("The relay address \"" + relayUri + "\" is not an http or https address");
        return std::nullopt;
    }
    return url;
}

std::string EnvironmentSO::TimeServiceAddress() const {
    std::optional<Url> url = RootUrl();
    if (!url) {
        return {};
    }
    url->SetPath("/");
    std::string text = url->ToString();
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool EnvironmentSO::SetServer(const std::string& text) {
    const std::optional<Url> url = Url::Parse(text);
    if (!url || (url->Scheme() != "http" && url->Scheme() != "https")) {
        return false;
    }
    // Both fields change only after the text has parsed, so a refused address leaves the earlier
    // one in use.
    Url base = *url;
    base.SetPort(std::nullopt);
    matchMakerUri = base.ToString();
    // 80 stands for the scheme's own port (see RootUrl), which is what an address without one means.
    matchMakerPort = url->Port().value_or(80);
    return true;
}

bool EnvironmentSO::SetRelay(const std::string& text) {
    const std::optional<Url> url = Url::Parse(text);
    if (!url || (url->Scheme() != "http" && url->Scheme() != "https")) {
        return false;
    }
    relayUri = url->ToString();
    return true;
}

bool EnvironmentSO::Load() {
    const std::optional<nlohmann::json> settings = AssetFolder::LoadJson(SETTINGS_FILE);
    return settings && Apply(*settings);
}

bool EnvironmentSO::Apply(const nlohmann::json& settings) {
    // Reading can throw at any field, so the values gather in locals and the members are assigned
    // only after the last one has been read. The addresses are taken as text here; RootUrl and
    // RelayRootUrl parse them when they are asked for.
    try {
        // Numbers go through the checked reader: a fraction or a number no int holds is refused.
        std::string uri = settings.at("matchMakerUri").get<std::string>();
        const int port = ReplyInt(settings, "matchMakerPort", 80, 1, 65535);
        const int version = ReplyInt(settings, "netcodeVersion", 1);
        // The relay fields may be left out and then keep their present values, while a missing
        // matchMakerUri throws.
        std::string relay = settings.value("relayUri", relayUri);
        RelayTransportChoice transport = relayTransport;
        if (settings.contains("relayTransport")) {
            const std::optional<RelayTransportChoice> parsed =
                ParseRelayTransportChoice(settings.at("relayTransport").get<std::string>());
            if (!parsed) {
                throw std::invalid_argument("relayTransport must be \"enet\", \"websocket\" or \"auto\"");
            }
            transport = *parsed;
        }
        matchMakerUri = std::move(uri);
        matchMakerPort = port;
        netcodeVersion = version;
        relayUri = std::move(relay);
        relayTransport = transport;
    } catch (const std::exception& error) {
        Log::Error(std::string("Bad environment settings in ") + SETTINGS_FILE + ": " + error.what());
        return false;
    }
    return true;
}

}  // namespace sixdice
