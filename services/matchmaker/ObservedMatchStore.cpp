/*
 * Passes each operation on to the wrapped store with a callback of its own, which records duration
 * and result in Observe before the caller's callback runs. A failure lowers the up gauge and sets
 * a flag; the next success restores both and logs the recovery. The callbacks hold a pointer to
 * this object, so it has to outlive the operations still under way.
 */
#include "matchmaker/ObservedMatchStore.h"

#include "http/WallClock.h"

namespace sixdice::services {

namespace {

// Indexed by the Operation enum, so the order has to match it; a swapped pair would file figures
// under the wrong label.
constexpr const char* kOperationNames[] = {"check_in", "flag_ready", "leave", "status"};

}  // namespace

ObservedMatchStore::ObservedMatchStore(MatchStore& store, MetricsRegistry& metrics)
    : store_(store),
      up_(metrics.Gauge("sixdice_store_up", "1 while the last store operation succeeded").Add({})),
      activePlayers_(
          metrics.Gauge("sixdice_matchmaker_active_players", "Active players at the last status").Add({})),
      players_(metrics.Gauge("sixdice_matchmaker_players", "Player records held").Add({})),
      matches_(metrics.Gauge("sixdice_matchmaker_matches", "Match records held").Add({})) {
    auto& latency = metrics.Histogram("sixdice_store_request_duration_seconds",
                                      "From an operation handed to the store to its answer, by operation");
    auto& errors = metrics.Counter("sixdice_store_errors_total",
                                   "Operations the store could not carry out (unreachable, timed out)");
    // Every series is created here, so Observe only follows a pointer, and an operation that has
    // not failed still shows an error count of 0.
    for (int i = 0; i < kOperations; ++i) {
        latency_[i] = &latency.Add({{"operation", kOperationNames[i]}}, LatencyBuckets());
        errors_[i] = &errors.Add({{"operation", kOperationNames[i]}});
    }
    up_.Set(1);
}

void ObservedMatchStore::Observe(Operation operation, std::chrono::steady_clock::time_point started,
                                 bool failed) {
    latency_[operation]->Observe(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!failed) {
        up_.Set(1);
        // The exchange lets just one of several successes arriving together log the recovery.
        if (failing_.exchange(false)) {
            ServiceLog().Info("store_recovered");
        }
        return;
    }
    errors_[operation]->Increment();
    up_.Set(0);
    // Set before the throttle is asked, so a recovery is logged even when the error line was held
    // back.
    failing_ = true;
    if (const auto held = errorLog_.Pass(WallClockMs())) {
        ServiceLog().Error("store_error", {{"operation", kOperationNames[operation]},
                                           {"reason", "store unreachable or too slow"},
                                           {"heldBack", *held}});
    }
}

void ObservedMatchStore::CheckIn(const PlayerCredentials& player, int netcodeVersion, Done<StoreReply> done) {
    const auto started = std::chrono::steady_clock::now();
    store_.CheckIn(player, netcodeVersion, [this, started, done = std::move(done)](StoreReply reply) {
        // Only Unavailable is a failure; Forbidden is an answer from a working store. The outcome
        // is read before the reply is moved on.
        Observe(kCheckIn, started, reply.outcome == StoreOutcome::Unavailable);
        done(std::move(reply));
    });
}

void ObservedMatchStore::FlagReady(const PlayerCredentials& player, Done<StoreReply> done) {
    const auto started = std::chrono::steady_clock::now();
    store_.FlagReady(player, [this, started, done = std::move(done)](StoreReply reply) {
        Observe(kFlagReady, started, reply.outcome == StoreOutcome::Unavailable);
        done(std::move(reply));
    });
}

void ObservedMatchStore::Leave(const PlayerCredentials& player, Done<StoreOutcome> done) {
    const auto started = std::chrono::steady_clock::now();
    store_.Leave(player, [this, started, done = std::move(done)](StoreOutcome outcome) {
        Observe(kLeave, started, outcome == StoreOutcome::Unavailable);
        done(outcome);
    });
}

void ObservedMatchStore::Status(Done<StoreStatus> done) {
    const auto started = std::chrono::steady_clock::now();
    store_.Status([this, started, done = std::move(done)](StoreStatus status) {
        Observe(kStatus, started, !status.available);
        // A failed status carries no figure, so the gauge keeps the last one known.
        if (status.available) {
            activePlayers_.Set(status.activePlayers);
        }
        done(std::move(status));
    });
}

std::optional<StoreHoldings> ObservedMatchStore::Holdings() {
    auto holdings = store_.Holdings();
    // These gauges change only when Holdings is called and succeeds; the call is not timed or
    // counted as an operation.
    if (holdings) {
        players_.Set(static_cast<double>(holdings->players));
        matches_.Set(static_cast<double>(holdings->matches));
    }
    return holdings;
}

}  // namespace sixdice::services
