/*
 * Gates every advertisement behind a readiness check and lets the result of a rewarded video flow
 * back as a signal. The static operations work on the shared `singleton`, and a passing IsReady
 * also proves that pointer non-null for the lines that follow it. A manager therefore has to be
 * awake before anything can be shown.
 */
#include "progression/AdsManager.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Singleton.h"

namespace sixdice {

void AdsManager::Awake() {
    // Only the instance that wins the claim initialises the service.
    if (ClaimSingleton(singleton, this)) {
        service_.Initialize(gameId_);
    }
}

void AdsManager::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

bool AdsManager::IsReady() {
    if (singleton == nullptr || !singleton->service_.IsReady(AdService::DEFAULT_PLACEMENT)) {
        Log::Warning("Advertisements not ready for default placement");
        return false;
    }
    return true;
}

bool AdsManager::IsReady(std::string_view placementId) {
    if (singleton == nullptr || !singleton->service_.IsReady(placementId)) {
        Log::Warning(FormatIndexed("Advertisements not ready for '{0}' placement", placementId));
        return false;
    }
    return true;
}

void AdsManager::ShowSkippableAd() {
    // Leaving here keeps the countdown untouched, so an ad that is due stays due until one is
    // ready.
    if (!IsReady()) {
        return;
    }
    // Counted down on what the file holds now: another copy on the folder may have counted games since.
    bool show = false;
    singleton->prefs_.Update([&show](PrefsStore& prefs) {
        const int countdown = prefs.GetInt(AD_GAME_COUNTDOWN, DEFAULT_GAMES_UNTIL_AD);
        show = countdown <= 0;
        // From a stored 4, five calls read 4, 3, 2, 1 and 0; the fifth shows the ad and stores 4
        // again.
        prefs.SetInt(AD_GAME_COUNTDOWN, show ? DEFAULT_GAMES_UNTIL_AD : countdown - 1);
    });
    if (show) {
        singleton->service_.Show(AdService::DEFAULT_PLACEMENT, nullptr);
    }
}

void AdsManager::ShowRewardedAd() {
    if (!IsReady(REWARDED_PLACEMENT_ID)) {
        return;
    }
    // The handler is static and holds no instance, so it looks up `singleton` afresh when the
    // result arrives.
    singleton->service_.Show(REWARDED_PLACEMENT_ID, &AdsManager::HandleShowResults);
}

void AdsManager::HandleShowResults(ShowResult showResult) {
    switch (showResult) {
        case ShowResult::Failed:
            Log::Error("Ad failed to be shown.");
            return;
        case ShowResult::Skipped:
            Log::Info("Ad was skipped before end.");
            return;
        case ShowResult::Finished:
            Log::Info("Ad was successfully shown.");
            // The manager may be gone while the video played.
            if (singleton != nullptr) {
                singleton->m_RewardAdDidFinish.Invoke();
            }
            return;
    }
}

bool AdsManager::IsShowing() {
    return singleton != nullptr && singleton->service_.IsShowing();
}

}  // namespace sixdice
