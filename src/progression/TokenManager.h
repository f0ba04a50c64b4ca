#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class PrefsStore;

using TokenCountChangeEvent = Signal<float>;

// The player's internet-game tokens, kept in the PrefsStore: spent when a token game starts,
// refunded when it loses its connection, granted for a rewarded video watched to the end.
class TokenManager : public Component {
public:
    static constexpr int allowRewardAdMax = 12;

    explicit TokenManager(PrefsStore& prefs) : prefs_(prefs) {}

    int currentTokenCount = 0;
    int startingTokenCount = 6;
    int rewardedVideoTokenGrant = 3;
    int maxTokenCount = 99;
    int minTokenCount = 0;
    TokenCountChangeEvent m_TokenCountChange;

    // Game creation's token-game signals, both carrying the game's token cost; set before the first
    // frame by whoever builds the scene. They must outlive the manager, which unsubscribes when it goes.
    Signal<int>* tokenGameStart = nullptr;
    Signal<int>* tokenGameDisconnected = nullptr;

    void SpendToken(int count);
    void AddTokens(int count);
    void HandleRewardedVideoWatch();
    // No bounds here; stores and reports the count as given.
    void SetTokenCount(int count);

protected:
    void Start() override;

private:
    // Stores change(the stored count), read and written under the preferences' lock.
    void ChangeTokenCount(const std::function<int(int)>& change);

    PrefsStore& prefs_;
    ScopedListener spendOnGameStart_;
    ScopedListener refundOnDisconnect_;
};

}  // namespace sixdice
