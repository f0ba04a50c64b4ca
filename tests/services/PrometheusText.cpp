/*
 * Turns the text of a metrics scrape into a list of samples and answers questions about that list.
 * Parsing goes line by line, first the name, then the optional labels, then the value, with one
 * index moving along the line; the first line that does not fit makes the whole result empty. The
 * queries match on an exact name and a subset of labels, and share one helper for the label test.
 */
#include "services/PrometheusText.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace sixdice::testing {

namespace {

// A digit is allowed except at the start. The cast is needed because isalpha and isdigit are
// undefined for negative char values.
bool NameChar(char c, bool first) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
           (!first && std::isdigit(static_cast<unsigned char>(c)));
}

// `key="value",...}`: the labels up to the closing brace; `at` ends after it.
bool ReadLabels(const std::string& line, std::size_t& at, std::map<std::string, std::string>& labels) {
    while (at < line.size() && line[at] != '}') {
        const std::size_t equals = line.find('=', at);
        if (equals == std::string::npos || equals + 1 >= line.size() || line[equals + 1] != '"') {
            return false;
        }
        const std::string key = line.substr(at, equals - at);
        std::string value;
        std::size_t i = equals + 2;
        for (; i < line.size() && line[i] != '"'; ++i) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the value.
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
            }
            value += line[i];
        }
        if (i >= line.size() || key.empty()) {
            return false;
        }
        labels[key] = value;
        at = i + 1;
        if (at < line.size() && line[at] == ',') {
            ++at;
        }
    }
    // The line ended before a closing brace.
    if (at >= line.size()) {
        return false;
    }
    ++at;
    return true;
}

// Labels the sample has beyond those asked for are ignored, and an empty map matches every sample.
bool Includes(const MetricSample& sample, const std::map<std::string, std::string>& labels) {
    for (const auto& [key, value] : labels) {
        const auto found = sample.labels.find(key);
        if (found == sample.labels.end() || found->second != value) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<MetricSample>> ParsePrometheusText(const std::string& text) {
    std::vector<MetricSample> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        MetricSample sample;
        std::size_t at = 0;
        while (at < line.size() && NameChar(line[at], at == 0)) {
            ++at;
        }
        sample.name = line.substr(0, at);
        if (sample.name.empty()) {
            return std::nullopt;
        }
        if (at < line.size() && line[at] == '{') {
            ++at;
            if (!ReadLabels(line, at, sample.labels)) {
                return std::nullopt;
            }
        }
        // Exactly this space must follow the name or the brace, so `name{a="b"}3` is rejected.
        if (at >= line.size() || line[at] != ' ') {
            return std::nullopt;
        }
        const std::string number = line.substr(at + 1);
        char* end = nullptr;
        sample.value = std::strtod(number.c_str(), &end);
        // strtod leaves `end` at the first character it could not use. A space there is accepted,
        // as a timestamp may follow the value: `3 17` gives 3, while `3x` is rejected.
        if (number.empty() || (*end != '\0' && *end != ' ')) {
            return std::nullopt;
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

double MetricSum(const std::vector<MetricSample>& samples, const std::string& name,
                 const std::map<std::string, std::string>& labels) {
    double sum = 0;
    for (const MetricSample& sample : samples) {
        if (sample.name == name && Includes(sample, labels)) {
            sum += sample.value;
        }
    }
    return sum;
}

bool HasMetric(const std::vector<MetricSample>& samples, const std::string& name,
               const std::map<std::string, std::string>& labels) {
    for (const MetricSample& sample : samples) {
        if (sample.name == name && Includes(sample, labels)) {
            return true;
        }
    }
    return false;
}

}  // namespace sixdice::testing
