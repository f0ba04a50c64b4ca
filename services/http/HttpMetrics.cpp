/*
 * Turns answered requests and early closes into Prometheus series. The routes are fixed in the
 * constructor and the map never changes afterwards, so requests look them up without a lock.
 * Counters by status are created on first use and then cached in an atomic slot, which leaves the
 * mutex to the first request of each route and status.
 */
#include "http/HttpMetrics.h"

namespace sixdice::services {

namespace {

const char* CloseName(ConnectionClose why) {
    switch (why) {
        case ConnectionClose::IdleForNewClient:
            return "idlest_for_new_client";
        case ConnectionClose::AddressCap:
            return "idlest_of_address";
        case ConnectionClose::Drain:
            return "drain";
        case ConnectionClose::RefusedFull:
            return "refused_full";
        case ConnectionClose::RefusedAddress:
            return "refused_address_full";
    }
    return "other";
}

}  // namespace

HttpMetrics::HttpMetrics(MetricsRegistry& registry, const std::vector<std::string>& routes)
    : requests_(
          registry.Counter("sixdice_http_requests_total", "HTTP requests answered, by route and status")),
      latency_(registry.Histogram("sixdice_http_request_duration_seconds",
                                  "From a request read whole to its reply handed to the socket")),
      open_(registry.Gauge("sixdice_http_connections", "HTTP connections open").Add({})),
      closed_(registry.Counter("sixdice_http_connections_closed_total",
                               "Connections the server closed or refused before the client did, by reason")) {
    for (const std::string& route : routes) {
        // Latency series are made up front, so they are exported before the first request.
        routes_[route].latency = &latency_.Add({{"route", route}}, LatencyBuckets());
    }
    other_.latency = &latency_.Add({{"route", "other"}}, LatencyBuckets());
}

HttpMetrics::Route& HttpMetrics::RouteOf(std::string_view path) {
    const auto found = routes_.find(std::string(path));
    return found == routes_.end() ? other_ : found->second;
}

void HttpMetrics::Request(std::string_view path, unsigned status, double seconds) {
    Route& route = RouteOf(path);
    route.latency->Observe(seconds);
    // Slots run from 0 to 599: status 404 uses slot 404, while 700 would fall outside the array
    // and uses slot 0.
    const std::size_t slot = status < 600 ? status : 0;
    prometheus::Counter* counter = route.byStatus[slot].load(std::memory_order_acquire);
    if (counter == nullptr) {
        // Looked up again under the lock, since another thread may have created the counter in
        // between. The release store pairs with the acquire loads, so whoever sees the pointer
        // sees a finished counter.
        std::lock_guard lock(creating_);
        counter = route.byStatus[slot].load(std::memory_order_acquire);
        if (counter == nullptr) {
            const std::string name = &route == &other_ ? "other" : std::string(path);
            counter = &requests_.Add({{"route", name}, {"status", std::to_string(status)}});
            route.byStatus[slot].store(counter, std::memory_order_release);
        }
    }
    counter->Increment();
}

void HttpMetrics::ClosedEarly(ConnectionClose why) {
    // Add returns the existing counter when these labels were used before.
    closed_.Add({{"reason", CloseName(why)}}).Increment();
}

}  // namespace sixdice::services
