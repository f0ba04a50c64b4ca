#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sixdice::testing {

// One sample of a scrape: `name{labels} value`.
struct MetricSample {
    std::string name;
    std::map<std::string, std::string> labels;
    double value = 0;
};

// The samples of a Prometheus text exposition; nothing when a line does not read as one, so that a test
// fails on output a scraper would reject.
std::optional<std::vector<MetricSample>> ParsePrometheusText(const std::string& text);

// The sum of the samples named `name` whose labels include `labels` (0 when there are none).
double MetricSum(const std::vector<MetricSample>& samples, const std::string& name,
                 const std::map<std::string, std::string>& labels = {});
// Whether a sample of that name (and labels) is there at all.
bool HasMetric(const std::vector<MetricSample>& samples, const std::string& name,
               const std::map<std::string, std::string>& labels = {});

}  // namespace sixdice::testing
