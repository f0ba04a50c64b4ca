/*
 * Collects three timings per frame and sums them up as JSON when asked. Samples are kept in full,
 * so memory grows with the run and the percentiles are exact rather than estimated.
 */
#include "app/game/FrameStatistics.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace sixdice::game {

void FrameStatistics::Add(double frameMs, double updateMs, double renderMs) {
    frame_.push_back(frameMs);
    update_.push_back(updateMs);
    render_.push_back(renderMs);
}

void FrameStatistics::SetFirstFrame(double startupMs, double firstFrameMs) {
    startupMs_ = startupMs;
    firstFrameMs_ = firstFrameMs;
}

// Takes the samples by value because it sorts them; the recorded order stays untouched.
double FrameStatistics::Percentile(std::vector<double> samples, double percent) {
    if (samples.empty()) {
        return 0.0;
    }
    std::sort(samples.begin(), samples.end());
    // With 200 samples the 99th percentile has rank 198, which is index 197; with 5 samples the
    // median has rank 2.5, rounded up to 3, index 2. The clamp keeps percent 0 at the first sample
    // instead of index -1.
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(samples.size()));
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(samples.size()))) - 1;
    return samples[index];
}

std::string FrameStatistics::ToJson() const {
    // Two decimals: finer digits are noise on a frame timer.
    const auto round = [](double ms) { return std::round(ms * 100.0) / 100.0; };
    const auto summary = [&round](const std::vector<double>& samples) {
        return nlohmann::ordered_json{{"p50", round(Percentile(samples, 50.0))},
                                      {"p99", round(Percentile(samples, 99.0))}};
    };
    nlohmann::ordered_json json;
    json["frames"] = frame_.size();
    json["frameMs"] = summary(frame_);
    json["updateMs"] = summary(update_);
    json["renderMs"] = summary(render_);
    json["gamesFinished"] = gamesFinished_;
    // Negative until SetFirstFrame has been called, so a run that showed no frame leaves both keys
    // out.
    if (startupMs_ >= 0.0) {
        json["startupMs"] = round(startupMs_);
        json["firstFrameMs"] = round(firstFrameMs_);
    }
    return json.dump();
}

}  // namespace sixdice::game
