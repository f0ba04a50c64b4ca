#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sixdice {

// The current relay match as the relay service describes it.
struct MatchInfo {
    std::uint64_t networkId = 0;
    int domain = 0;
};

// What the session manager asks of the relay match service; the relay listing provides it.
class RelayMatchService {
public:
    using MatchAttributesCallback = std::function<void(bool success, const std::string& extendedInfo)>;
    virtual ~RelayMatchService() = default;
    virtual void SetMatchAttributes(std::uint64_t networkId, bool isListed, int requestDomain,
                                    MatchAttributesCallback callback) = 0;
};

}  // namespace sixdice
