#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "platform/services/AdService.h"

namespace sixdice {

class PrefsStore;

// The gateway to the advertising service: a skippable video before one in five games against the
// computer, and rewarded videos on request. Everyone reaches it through its static operations.
class AdsManager : public Component {
public:
    static constexpr std::string_view REWARDED_PLACEMENT_ID = "rewardedVideo";

    // `gameId` is this game's identifier with the advertising service (a setting).
    AdsManager(AdService& service, PrefsStore& prefs, std::string gameId)
        : service_(service), prefs_(prefs), gameId_(std::move(gameId)) {}

    Signal<> m_RewardAdDidFinish;
    static inline AdsManager* singleton = nullptr;

    static bool IsReady();
    static bool IsReady(std::string_view placementId);
    static void ShowSkippableAd();
    static void ShowRewardedAd();
    static void HandleShowResults(ShowResult showResult);
    static bool IsShowing();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static constexpr std::string_view AD_GAME_COUNTDOWN = "adGameCountdown";
    static constexpr int DEFAULT_GAMES_UNTIL_AD = 4;

    AdService& service_;
    PrefsStore& prefs_;
    std::string gameId_;
};

}  // namespace sixdice
