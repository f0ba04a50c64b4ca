#pragma once

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sixdice::services {

// Buckets for request and store latencies, in seconds: 100 µs to 10 s.
const prometheus::Histogram::BucketBoundaries& LatencyBuckets();

// The metrics one process exposes at /metrics, in Prometheus text format. Families are made once at start;
// values that other parts keep themselves (the relay's ENet counters) are read when scraped.
class MetricsRegistry {
public:
    MetricsRegistry();

    prometheus::Family<prometheus::Counter>& Counter(const std::string& name, const std::string& help);
    prometheus::Family<prometheus::Gauge>& Gauge(const std::string& name, const std::string& help);
    prometheus::Family<prometheus::Histogram>& Histogram(const std::string& name, const std::string& help);

    // A series whose value is read from `read` at each scrape.
    void Sampled(const std::string& name, const std::string& help, prometheus::MetricType type,
                 std::map<std::string, std::string> labels, std::function<double()> read);

    std::string Render() const;

private:
    class SampledFamilies;

    std::shared_ptr<prometheus::Registry> registry_;
    std::shared_ptr<SampledFamilies> sampled_;
};

}  // namespace sixdice::services
