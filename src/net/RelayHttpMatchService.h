#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/RelayMatchService.h"
#include "platform/core/Component.h"
#include "platform/services/Url.h"

namespace sixdice {

// The match a create or join reply carries, or nothing when the reply lacks part of it.
std::optional<MatchInfo> ReadRelayMatchInfo(const nlohmann::json& reply, int domain);
// The matches of a list reply, skipping (and logging) entries it cannot read; nothing without a list.
std::optional<std::vector<MatchInfoSnapshot>> ReadRelayMatchList(const nlohmann::json& reply);

// The relay match service over the relay's HTTP API (JSON in, JSON out, "success" and "text" in
// every reply). Lives on the networking entity; its requests are FrameTasks of its own, so stopping
// the service drops every answer still on its way.
class RelayHttpMatchService : public Component, public RelayMatchService {
public:
    // The API's root; request paths ("match/create", ...) are appended to its path.
    std::optional<Url> root;

    void StartService() override;
    void StopService() override;
    bool Running() const { return running_; }

    void CreateMatch(const CreateMatchRequest& request, MatchCallback callback) override;
    void ListMatches(const ListMatchesRequest& request, ListCallback callback) override;
    void JoinMatch(const JoinMatchRequest& request, MatchCallback callback) override;
    void SetMatchAttributes(std::uint64_t networkId, bool isListed, int requestDomain,
                            MatchAttributesCallback callback) override;
    void DestroyMatch(std::uint64_t networkId, int requestDomain, MatchAttributesCallback callback) override;

private:
    using ReplyHandler =
        std::function<void(bool success, const std::string& text, const nlohmann::json& reply)>;
    // Posts `body` to `path` and hands the reply on; a failed request or a refusal arrives as
    // success false with the reason.
    void Post(const std::string& path, const nlohmann::json& body, ReplyHandler handler);
    FrameTask _Post(std::string path, std::string body, ReplyHandler handler);

    bool running_ = false;
    // The host tokens of the matches this device created: unlisting and destroying need them.
    std::map<std::uint64_t, std::string> hostTokens_;
};

}  // namespace sixdice
