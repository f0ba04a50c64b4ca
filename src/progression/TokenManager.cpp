#include "progression/TokenManager.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "progression/Constants.h"

namespace sixdice {

namespace {
// Token costs and grants are small, but a stored count can be anything; never overflow.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void TokenManager::Start() {
    if (tokenGameStart != nullptr) {
        spendOnGameStart_ = ScopedListener(*tokenGameStart, [this](int cost) { SpendToken(cost); });
    }
    if (tokenGameDisconnected != nullptr) {
        refundOnDisconnect_ = ScopedListener(*tokenGameDisconnected, [this](int cost) { AddTokens(cost); });
    }
    // Without a stored count the player begins with startingTokenCount, which is announced here
    // but not stored until the first change.
    currentTokenCount = prefs_.GetInt(Constants::PLAYER_PREFS::PLAYER_TOKENS, startingTokenCount);
    m_TokenCountChange.Invoke(static_cast<float>(currentTokenCount));
}

void TokenManager::SpendToken(int count) {
    ChangeTokenCount([this, count](int stored) {
        return std::max(ClampToInt(std::int64_t{stored} - count), minTokenCount);
    });
}

void TokenManager::AddTokens(int count) {
    ChangeTokenCount([this, count](int stored) {
        return std::min(ClampToInt(std::int64_t{stored} + count), maxTokenCount);
    });
}

void TokenManager::HandleRewardedVideoWatch() {
    Log::Info("HandleRewardedVideoWatch");
    ChangeTokenCount([this](int stored) {
        return std::min(ClampToInt(std::int64_t{stored} + rewardedVideoTokenGrant), maxTokenCount);
    });
}

void TokenManager::SetTokenCount(int count) {
    ChangeTokenCount([count](int) { return count; });
}

void TokenManager::ChangeTokenCount(const std::function<int(int)>& change) {
    using Keys = Constants::PLAYER_PREFS;
    // From the count the file holds now, under its lock: another copy on the folder may have spent or
    // earned tokens since. Tokens are paid for with watched videos; a crash must not take them back.
    prefs_.Update([&](PrefsStore& prefs) {
        currentTokenCount =
            change(prefs.HasKey(Keys::PLAYER_TOKENS) ? prefs.GetInt(Keys::PLAYER_TOKENS, currentTokenCount)
                                                     : currentTokenCount);
        prefs.SetInt(Keys::PLAYER_TOKENS, currentTokenCount);
    });
    m_TokenCountChange.Invoke(static_cast<float>(currentTokenCount));
}

}  // namespace sixdice
