#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/services/AdService.h"

namespace sixdice {

class Entity;

namespace ui2d {
class Button;
class RectTransform;
class TextLabel;
}  // namespace ui2d

// The game's own full-screen advertisement (for the dice collection), shown when the game carries no
// network advertiser. It plays on real time: the default placement can be skipped after
// SKIPPABLE_AFTER_SECONDS; the rewarded placement can be closed at any time but reports Finished only
// when it was watched to the end. Lives on a full-screen element drawn over the whole interface.
class HouseAdPage : public Component {
public:
    static constexpr double SKIPPABLE_AFTER_SECONDS = 3.0;
    static constexpr std::string_view REWARDED_PLACEMENT = "rewardedVideo";

    // Seconds the advertisement runs; authored with the page.
    double durationSeconds = 12.0;

    bool IsShowing() const { return showing_; }
    bool Knows(std::string_view placementId) const;
    void Begin(std::string_view placementId, AdService::ResultCallback onResult);
    double Elapsed() const;
    bool CanSkip() const;
    // The skip button of the default placement, or the close button of the rewarded one.
    void Close();

    // For tests and the autoplay bot: the page's buttons.
    ui2d::Button* SkipButton() const { return skip_; }
    ui2d::Button* CloseButton() const { return close_; }

protected:
    void Awake() override;
    void Update() override;

private:
    void End(ShowResult result);
    void Refresh();

    bool showing_ = false;
    bool rewarded_ = false;
    double startTime_ = 0.0;
    AdService::ResultCallback onResult_;
    ui2d::Button* skip_ = nullptr;
    ui2d::Button* close_ = nullptr;
    ui2d::TextLabel* countdown_ = nullptr;
    ui2d::RectTransform* progressFill_ = nullptr;
};

// The advertising service over a HouseAdPage: ready for both placements from initialisation on,
// whenever no advertisement is on screen.
class HouseAdService final : public AdService {
public:
    explicit HouseAdService(HouseAdPage& page) : page_(page) {}

    // Builds the page, hidden, as the last child of `layer` (a full-screen element of a canvas).
    static HouseAdPage& BuildPage(Entity& layer);

    void Initialize(std::string_view gameId) override;
    bool IsReady(std::string_view placementId) const override;
    void Show(std::string_view placementId, ResultCallback onResult) override;
    bool IsShowing() const override { return page_.IsShowing(); }

    const std::string& GameId() const { return gameId_; }

private:
    HouseAdPage& page_;
    std::string gameId_;
    bool initialized_ = false;
};

}  // namespace sixdice
