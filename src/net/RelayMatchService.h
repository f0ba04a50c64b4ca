#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/netfw/RelayEndpoint.h"

namespace sixdice {

// A relay match this device created or joined: what the session manager needs to host or join it.
struct MatchInfo {
    std::uint64_t networkId = 0;
    int domain = 0;
    RelayEndpoint endpoint;

    std::string Describe() const;
};

// One match of a listing.
struct MatchInfoSnapshot {
    std::uint64_t networkId = 0;
    std::string name;
    int currentSize = 0;
    int maxSize = 0;
    bool isPrivate = false;
    int domain = 0;
};

struct CreateMatchRequest {
    std::string name;
    std::uint32_t size = 2;
    bool advertise = true;
    std::string password;
    std::string publicAddress;
    std::string privateAddress;
    int eloScore = 0;
    int domain = 0;
};

struct ListMatchesRequest {
    int page = 0;
    int pageSize = 10;
    std::string nameFilter;
    bool filterOutPrivate = false;
    int eloScore = 0;
    int domain = 0;
};

struct JoinMatchRequest {
    std::uint64_t networkId = 0;
    std::string password;
    std::string publicAddress;
    std::string privateAddress;
    int eloScore = 0;
    int domain = 0;
};

// The platform's relay match service: matches are created, listed, joined, unlisted and destroyed
// through it. Answers arrive on the main thread in a later frame; none arrives after StopService.
class RelayMatchService {
public:
    // Begins the extended info of an answer that never reached the relay.
    static constexpr const char* UNREACHABLE = "unreachable: ";
    static bool IsUnreachable(const std::string& extendedInfo) {
        return extendedInfo.starts_with(UNREACHABLE);
    }

    using MatchCallback =
        std::function<void(bool success, const std::string& extendedInfo, const MatchInfo&)>;
    using ListCallback = std::function<void(bool success, const std::string& extendedInfo,
                                            const std::vector<MatchInfoSnapshot>& matches)>;
    using MatchAttributesCallback = std::function<void(bool success, const std::string& extendedInfo)>;

    virtual ~RelayMatchService() = default;
    virtual void StartService() = 0;
    virtual void StopService() = 0;
    virtual void CreateMatch(const CreateMatchRequest& request, MatchCallback callback) = 0;
    virtual void ListMatches(const ListMatchesRequest& request, ListCallback callback) = 0;
    virtual void JoinMatch(const JoinMatchRequest& request, MatchCallback callback) = 0;
    // Only for a match this service created.
    virtual void SetMatchAttributes(std::uint64_t networkId, bool isListed, int requestDomain,
                                    MatchAttributesCallback callback) = 0;
    virtual void DestroyMatch(std::uint64_t networkId, int requestDomain,
                              MatchAttributesCallback callback) = 0;
};

}  // namespace sixdice
