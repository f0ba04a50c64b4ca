#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sixdice {

// How a video ended, as the advertising service reports it.
enum class ShowResult { Failed, Skipped, Finished };

// The video-advertising service, one video at a time. Placements are the service's names for kinds of
// videos; the empty placement id is the service's own default (skippable) placement.
class AdService {
public:
    using ResultCallback = std::function<void(ShowResult)>;
    static constexpr std::string_view DEFAULT_PLACEMENT = "";

    virtual ~AdService() = default;
    virtual void Initialize(std::string_view gameId) = 0;
    virtual bool IsReady(std::string_view placementId) const = 0;
    // The callback may be empty; it runs once, when the video ends or could not start.
    virtual void Show(std::string_view placementId, ResultCallback onResult) = 0;
    virtual bool IsShowing() const = 0;
};

// No videos at all, for headless runs and builds without an advertising provider.
class NullAdService final : public AdService {
public:
    void Initialize(std::string_view) override {}
    bool IsReady(std::string_view) const override { return false; }
    void Show(std::string_view placementId, ResultCallback onResult) override;
    bool IsShowing() const override { return false; }
};

}  // namespace sixdice
