/*
 * Keeps the token count in memory and in the preferences in step. Start connects the game signals,
 * loads the stored count and reports it; from then on spending, refunds and video grants work out
 * a bounded count and pass it to SetTokenCount, which stores, flushes and then announces it.
 */
#include "progression/TokenManager.h"

#include <algorithm>
#include <cstdint>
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

// Stops at the lower bound: a cost of 5 with 2 tokens left leaves 0, and the spend is not refused.
void TokenManager::SpendToken(int count) {
    SetTokenCount(std::max(ClampToInt(std::int64_t{currentTokenCount} - count), minTokenCount));
}

// Stops at the upper bound: 98 tokens plus 3 gives 99.
void TokenManager::AddTokens(int count) {
    SetTokenCount(std::min(ClampToInt(std::int64_t{currentTokenCount} + count), maxTokenCount));
}

void TokenManager::HandleRewardedVideoWatch() {
    Log::Info("HandleRewardedVideoWatch");
    SetTokenCount(
        std::min(ClampToInt(std::int64_t{currentTokenCount} + rewardedVideoTokenGrant), maxTokenCount));
}

void TokenManager::SetTokenCount(int count) {
    currentTokenCount = count;
    prefs_.SetInt(Constants::PLAYER_PREFS::PLAYER_TOKENS, count);
    // Tokens are paid for with watched videos; a crash must not take them back.
    prefs_.Flush();
    m_TokenCountChange.Invoke(static_cast<float>(count));
}

}  // namespace sixdice
