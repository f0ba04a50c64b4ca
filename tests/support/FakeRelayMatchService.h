/*
 * Stands in for the relay match service without any network: each call is only recorded, and no
 * callback runs until the test invokes it. A test can therefore inspect what was asked and choose
 * when, in what order and with what result to answer.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/RelayMatchService.h"

namespace sixdice {

// Remembers every request; the test answers them through the kept callbacks.
class FakeRelayMatchService final : public RelayMatchService {
public:
    struct Attributes {
        std::uint64_t networkId;
        bool listed;
        int domain;
    };

    // Shows only the latest state; the two counters also reveal repeated starts or stops.
    bool running = false;
    int starts = 0;
    int stops = 0;
    std::vector<CreateMatchRequest> creates;
    // Grows in step with creates, so createCallbacks[i] answers creates[i]; lists and joins are
    // paired the same way.
    std::vector<MatchCallback> createCallbacks;
    std::vector<ListMatchesRequest> lists;
    std::vector<ListCallback> listCallbacks;
    std::vector<JoinMatchRequest> joins;
    std::vector<MatchCallback> joinCallbacks;
    std::vector<Attributes> requests;
    MatchAttributesCallback callback;
    std::vector<std::uint64_t> destroyed;

    void StartService() override {
        running = true;
        ++starts;
    }
    void StopService() override {
        running = false;
        ++stops;
    }
    void CreateMatch(const CreateMatchRequest& request, MatchCallback answer) override {
        creates.push_back(request);
        createCallbacks.push_back(std::move(answer));
    }
    void ListMatches(const ListMatchesRequest& request, ListCallback answer) override {
        lists.push_back(request);
        listCallbacks.push_back(std::move(answer));
    }
    void JoinMatch(const JoinMatchRequest& request, MatchCallback answer) override {
        joins.push_back(request);
        joinCallbacks.push_back(std::move(answer));
    }
    void SetMatchAttributes(std::uint64_t networkId, bool isListed, int requestDomain,
                            MatchAttributesCallback answer) override {
        requests.push_back({networkId, isListed, requestDomain});
        // Only the newest callback is kept, while requests holds every call: after two calls the
        // first can no longer be answered.
        callback = std::move(answer);
    }
    // Records just the network id; the callback is dropped, so a destroy never gets an answer.
    void DestroyMatch(std::uint64_t networkId, int, MatchAttributesCallback) override {
        destroyed.push_back(networkId);
    }
};

}  // namespace sixdice
