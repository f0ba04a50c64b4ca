// sixdice-server: the match-maker web service.
#include "http/HttpServer.h"
#include "http/HttpSettings.h"
#include "matchmaker/MatchMakerService.h"
#include "matchmaker/MemoryMatchStore.h"
#include "matchmaker/ObservedMatchStore.h"
#include "matchmaker/RedisMatchStore.h"
#include "ops/EventLog.h"
#include "ops/FileLimit.h"
#include "ops/Metrics.h"
#include "ops/SettingSources.h"
#include "ops/TerminationSignals.h"

#include "app/common/CommandLine.h"

#include <CLI/CLI.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <iostream>
#include <memory>
#include <thread>

using namespace sixdice::services;

namespace {

// Counted in sweeps: with the one-second timer, ticks 0, 5 and 10 ask, so the first ask comes
// about a second after the loop starts.
constexpr int kStatusEverySweeps = 5;

// Forgets expired records every second and reports what the store holds when that changes; every few
// seconds asks the store's status, so that /metrics and the readiness stay current without traffic.
void SweepEverySecond(boost::asio::steady_timer& timer, ObservedMatchStore& store, bool report,
                      std::optional<StoreHoldings>& reported, int tick = 0) {
    timer.expires_after(std::chrono::seconds(1));
    // The handler keeps references to the timer, the store and reported, so all three must stay
    // alive while the timer's context can still run it.
    timer.async_wait([&timer, &store, report, &reported, tick](boost::system::error_code error) {
        // A cancelled wait arrives here with an error; returning without arming the timer again
        // ends the chain.
        if (error) {
            return;
        }
        store.Sweep();
        if (report) {
            const auto holdings = store.Holdings();
            // The first answer is logged whatever it holds, because reported is still empty. After
            // that one differing count is enough: 3 players, 1 match and 4 claims followed by 3, 1
            // and 5 gives a line; the same three again give none.
            if (holdings &&
                (!reported || holdings->players != reported->players ||
                 holdings->matches != reported->matches || holdings->claims != reported->claims)) {
                ServiceLog().Info("holdings", {{"players", holdings->players},
                                               {"matches", holdings->matches},
                                               {"claims", holdings->claims}});
                reported = holdings;
            }
        }
        if (tick % kStatusEverySweeps == 0) {
            store.Status([](StoreStatus) {});
        }
        // Armed again only after this round's work, so rounds do not overlap and a slow sweep
        // pushes the next one back. The call only schedules and returns, so the stack does not
        // grow with tick.
        SweepEverySecond(timer, store, report, reported, tick + 1);
    });
}

// The store's address without a password, for the log.
std::string Redacted(const std::string& uri) {
    const std::size_t at = uri.rfind('@');
    const std::size_t scheme = uri.find("://");
    if (at == std::string::npos || scheme == std::string::npos) {
        return uri;
    }
    return uri.substr(0, scheme + 3) + "***@" + uri.substr(at + 1);
}

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals signals;
    NameServiceLog("sixdice-server");
    CLI::App app{
        "Six Dice match-maker web service. Every setting is also read from the environment "
        "(SIXDICE_SERVER_ and the flag's name, e.g. SIXDICE_SERVER_LISTEN) and from a --config file",
        "sixdice-server"};
    HttpSettings http;
    http.listen = "127.0.0.1:8080";
    // hardware_concurrency may return 0 when the count is unknown; max keeps the default at one
    // thread or more.
    http.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    AddHttpSettings(app, http, 256);
    std::string storeUri = "memory";
    int expireSeconds = 10;
    double redisTimeoutSeconds = 2;
    MatchStoreOptions storeOptions;
    MatchMakerOptions serviceOptions;
    serviceOptions.serverVersion = SIXDICE_VERSION;
    // The defaults in storeOptions become plain numbers that the command line can show and
    // replace. After parsing they are written back as durations, so a new duration setting needs
    // both steps.
    int claimSeconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(storeOptions.claimExpiry).count());
    double formingTimeoutSeconds = std::chrono::duration<double>(storeOptions.formingTimeout).count();
    std::vector<int> netcodeVersions(serviceOptions.netcodeVersions.begin(),
                                     serviceOptions.netcodeVersions.end());
    app.add_option("--store", storeUri,
                   "memory, or redis://[:PASSWORD@]HOST[:PORT][/DB] to share players with other instances")
        ->capture_default_str();
    app.add_option("--expire-seconds", expireSeconds, "a player silent this long loses its seat")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    app.add_option("--redis-timeout-seconds", redisTimeoutSeconds,
                   "a Redis operation not answered within this time is answered 503")
        ->check(sixdice::FiniteRange(0.01, 60.0))
        ->capture_default_str();
    app.add_option("--claim-seconds", claimSeconds,
                   "an id stays bound to its secret this long after its last request (at least the expiry)")
        ->check(CLI::Range(1, 30 * 86400))
        ->capture_default_str();
    app.add_option("--forming-timeout-seconds", formingTimeoutSeconds,
                   "a full match not set up by both players within this time is dissolved")
        ->check(sixdice::FiniteRange(0.05, 3600.0))
        ->capture_default_str();
    app.add_option("--netcode-versions", netcodeVersions, "the netcode versions served; others are refused")
        ->delimiter(',')
        ->check(CLI::Range(0, 1 << 30))
        ->capture_default_str();
    // Parsed straight into the option field, so nothing has to be copied back. The upper bound is
    // shifted as std::size_t because shifting an int by 32 is undefined.
    app.add_option("--max-records", storeOptions.maxRecords,
                   "player ids the memory store holds at most; new ones past it get 503 with Retry-After")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 32))
        ->capture_default_str();
    // The option itself is kept because the parsed value cannot tell a default from the same
    // number given on purpose; count() can, once parsing is done.
    auto* checkInLimit =
        app.add_option("--check-ins-per-second-per-address", serviceOptions.checkInsPerSecondPerAddress,
                       "check-ins one source address may make a second, twice that in a burst (0: no limit; "
                       "loopback is limited only when this is given)")
            ->check(sixdice::FiniteRange(0.0, 1e9))
            ->capture_default_str();
    app.add_option("--failed-secret-checks-per-minute-per-id",
                   serviceOptions.failedSecretChecksPerMinutePerId,
                   "wrong secrets a minute for one player id before its requests get 429 (0: no limit)")
        ->check(sixdice::FiniteRange(0.0, 1e9))
        ->capture_default_str();
    auto* failuresPerAddress =
        app.add_option("--failed-secret-checks-per-minute-per-address",
                       serviceOptions.failedSecretChecksPerMinutePerAddress,
                       "wrong secrets a minute from one source address before its requests get 429 (0: no "
                       "limit; loopback is limited only when this is given)")
            ->check(sixdice::FiniteRange(0.0, 1e9))
            ->capture_default_str();
    AddSettingSources(app, "SIXDICE_SERVER");
    // A value here is the exit code to leave with; empty means go on. Until this has run the
    // variables hold their defaults, so whatever is derived from them belongs below.
    if (const auto exitCode = ParseSettings(app, "SIXDICE_SERVER", argc, argv)) {
        return *exitCode;
    }

    const FileLimit files = RaiseFileLimit();
    const auto options = ServerOptions(http, files, "sixdice-server");
    if (!options) {
        // Exit code 2 stands for options the server cannot be built from, here and for a bad
        // --store; 1 stands for a start that failed, with Redis not reachable or the address not
        // free to listen on.
        return 2;
    }
    LogFileLimit(files, *options);
    storeOptions.expiry = std::chrono::seconds(expireSeconds);
    storeOptions.claimExpiry = std::chrono::seconds(claimSeconds);
    // The cast drops fractions of a millisecond: 1.2345 becomes 1234. The option's lower limit of
    // 0.05 gives 50, so the timeout cannot become zero.
    storeOptions.formingTimeout = std::chrono::milliseconds(static_cast<long>(formingTimeoutSeconds * 1000));
    serviceOptions.netcodeVersions = {netcodeVersions.begin(), netcodeVersions.end()};
    // Loopback is limited only when a limit is asked for, even through the environment or a config file.
    serviceOptions.limitLoopback = checkInLimit->count() > 0 || failuresPerAddress->count() > 0;
    serviceOptions.fullRetryAfterSeconds = expireSeconds;
    // Declared before what is built on it: locals go in reverse order, so an early return below
    // destroys the observer and the service before the store. Each branch either sets it or
    // returns, since it is dereferenced right after.
    std::unique_ptr<MatchStore> store;
    if (storeUri == "memory") {
        store = std::make_unique<MemoryMatchStore>(storeOptions);
    } else if (const auto redis = ParseRedisUri(storeUri)) {
        // The prefix and the connection count repeat the constructor's defaults only because the
        // timeout comes after them. A setting of 0.01 becomes 10 ms.
        auto redisStore = std::make_unique<RedisMatchStore>(
            *redis, storeOptions, "sixdice:", 2,
            std::chrono::milliseconds(static_cast<std::int64_t>(redisTimeoutSeconds * 1000)));
        if (!redisStore->Reachable()) {
            return 1;
        }
        store = std::move(redisStore);
    } else {
        // Debian's hiredis has no TLS: a rediss:// address is refused rather than used in the clear.
        std::cerr << "sixdice-server: --store wants memory or redis://[:PASSWORD@]HOST[:PORT][/DB], got \""
                  << Redacted(storeUri) << "\"\n";
        return 2;
    }

    MetricsRegistry metrics;
    ObservedMatchStore observed(*store, metrics);
    MatchMakerService service(observed, serviceOptions);
    // Turns the store's callback into the readiness answer. The answer is moved into the inner
    // callback because Status may reply after this function has returned.
    const ReadinessCheck storeAnswers = [&observed](auto answer) {
        observed.Status([answer = std::move(answer)](StoreStatus status) {
            answer(status.available, status.available ? "" : "match store unavailable");
        });
    };
    std::unique_ptr<HttpServer> server;
    try {
        server = std::make_unique<HttpServer>(service.Routes(), *options, metrics, storeAnswers);
    } catch (const boost::system::system_error& error) {
        ServiceLog().Error("start_failed",
                           {{"reason", "cannot listen on " + http.listen + ": " + error.what()}});
        return 1;
    }

    const auto drainLimit = http.DrainLimit();
    // Set only once the server exists, since the handler dereferences it. The pointer is captured
    // by reference, so it must stay in place while a signal can still arrive.
    signals.OnFirst([&server, drainLimit](int signal) { DrainOnSignal(*server, drainLimit, signal); });
    boost::asio::steady_timer sweep(server->MainContext());
    std::optional<StoreHoldings> reported;
    // This only arms the timer; the sweeps run later on the server's main context. Holdings are
    // logged for the memory store alone.
    SweepEverySecond(sweep, observed, storeUri == "memory", reported);

    const auto local = server->LocalEndpoint();
    ServiceLog().Info("listening",
                      {{"address", local.address().to_string() + ':' + std::to_string(local.port())},
                       {"threads", options->threads},
                       {"store", storeUri == "memory" ? std::string("memory") : Redacted(storeUri)},
                       {"version", SIXDICE_VERSION}});
    server->Run();
    // The store's own threads may still answer requests: they end while the connections can still take it.
    store.reset();
    ServiceLog().Info("stopped");
    return 0;
}
