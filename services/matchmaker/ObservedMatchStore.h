#pragma once

#include "matchmaker/MatchStore.h"
#include "ops/EventLog.h"
#include "ops/Metrics.h"

#include <atomic>
#include <chrono>

namespace sixdice::services {

// Times every operation of the store it wraps, counts and logs the ones the store could not carry out
// (one line a second with a count), and keeps the last figures it saw for /metrics.
class ObservedMatchStore final : public MatchStore {
public:
    ObservedMatchStore(MatchStore& store, MetricsRegistry& metrics);

    void CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) override;
    void FlagReady(const PlayerCredentials& player, Done<StoreReply> done) override;
    void Leave(const PlayerCredentials& player, Done<StoreOutcome> done) override;
    void Status(Done<StoreStatus> done) override;
    void Sweep() override { store_.Sweep(); }
    std::optional<StoreHoldings> Holdings() override;

private:
    enum Operation { kCheckIn, kFlagReady, kLeave, kStatus, kOperations };
    void Observe(Operation operation, std::chrono::steady_clock::time_point started, bool failed);

    MatchStore& store_;
    prometheus::Histogram* latency_[kOperations];
    prometheus::Counter* errors_[kOperations];
    prometheus::Gauge& up_;
    prometheus::Gauge& activePlayers_;
    prometheus::Gauge& players_;
    prometheus::Gauge& matches_;
    LogThrottle errorLog_;
    std::atomic<bool> failing_{false};
};

}  // namespace sixdice::services
