/*
 * Collects the process's metrics from two sources and renders them as Prometheus text. Counters,
 * gauges and histograms live in a prometheus registry and are updated by their owners, while
 * sampled metrics are functions that are called only when the text is made. Render gathers both
 * kinds, joins them and serializes the result.
 */
#include "ops/Metrics.h"

#include <prometheus/collectable.h>
#include <prometheus/text_serializer.h>

#include <sstream>

namespace sixdice::services {

const prometheus::Histogram::BucketBoundaries& LatencyBuckets() {
    // Upper bounds, which must stay in ascending order; a value above 10 is counted in the
    // library's implicit +Inf bucket.
    static const prometheus::Histogram::BucketBoundaries kBuckets = {
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
    return kBuckets;
}

class MetricsRegistry::SampledFamilies final : public prometheus::Collectable {
public:
    struct Series {
        std::map<std::string, std::string> labels;
        std::function<double()> read;
    };
    struct Family {
        std::string help;
        prometheus::MetricType type;
        std::vector<Series> series;
    };

    void Add(const std::string& name, const std::string& help, prometheus::MetricType type,
             std::map<std::string, std::string> labels, std::function<double()> read) {
        std::lock_guard lock(mutex_);
        // The first call for a name fixes its help and type. Later calls with that name only add a
        // series, and their help and type are ignored.
        Family& family = families_.try_emplace(name, Family{help, type, {}}).first->second;
        family.series.push_back({std::move(labels), std::move(read)});
    }

    std::vector<prometheus::MetricFamily> Collect() const override {
        // Held while the read functions run, so a read function must not register a sampled metric
        // itself: it would wait for this same mutex. A slow one also delays registration and other
        // renders.
        std::lock_guard lock(mutex_);
        std::vector<prometheus::MetricFamily> collected;
        for (const auto& [name, family] : families_) {
            prometheus::MetricFamily out{name, family.help, family.type, {}};
            for (const Series& series : family.series) {
                prometheus::ClientMetric metric;
                for (const auto& [label, value] : series.labels) {
                    metric.label.push_back({label, value});
                }
                const double value = series.read();
                // Only counters and gauges can be sampled: any type other than Counter has its
                // value put in the gauge field.
                if (family.type == prometheus::MetricType::Counter) {
                    metric.counter.value = value;
                } else {
                    metric.gauge.value = value;
                }
                out.metric.push_back(std::move(metric));
            }
            collected.push_back(std::move(out));
        }
        return collected;
    }

private:
    // Mutable because Collect is const and still has to lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Family> families_;
};

MetricsRegistry::MetricsRegistry()
    : registry_(std::make_shared<prometheus::Registry>()), sampled_(std::make_shared<SampledFamilies>()) {}

prometheus::Family<prometheus::Counter>& MetricsRegistry::Counter(const std::string& name,
                                                                  const std::string& help) {
    return prometheus::BuildCounter().Name(name).Help(help).Register(*registry_);
}

prometheus::Family<prometheus::Gauge>& MetricsRegistry::Gauge(const std::string& name,
                                                              const std::string& help) {
    return prometheus::BuildGauge().Name(name).Help(help).Register(*registry_);
}

prometheus::Family<prometheus::Histogram>& MetricsRegistry::Histogram(const std::string& name,
                                                                      const std::string& help) {
    return prometheus::BuildHistogram().Name(name).Help(help).Register(*registry_);
}

void MetricsRegistry::Sampled(const std::string& name, const std::string& help, prometheus::MetricType type,
                              std::map<std::string, std::string> labels, std::function<double()> read) {
    sampled_->Add(name, help, type, std::move(labels), std::move(read));
}

std::string MetricsRegistry::Render() const {
    auto families = registry_->Collect();
    auto sampled = sampled_->Collect();
    // The lists are joined without merging names, so a sampled metric needs a name that the
    // registry does not use, or the family would appear twice.
    families.insert(families.end(), std::make_move_iterator(sampled.begin()),
                    std::make_move_iterator(sampled.end()));
    std::ostringstream out;
    prometheus::TextSerializer().Serialize(out, families);
    return out.str();
}

}  // namespace sixdice::services
