#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "ui/common/LifetimeToken.h"
#include "ui/menus/NetworkMode.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

class CanvasPage;
class EnvironmentStore;
class MultiplayerPageTabManager;
class MyMatchMaker;
class TokenManager;
struct MatchInfoSnapshot;

// The multiplayer page's internet tab: the match-maker search, the token count and the offer of a
// rewarded video for more tokens.
class InternetGameUIManager : public Component {
public:
    static constexpr const char* SEARCHING_FOR_GAME = "Looking for game...";
    static constexpr const char* HOSTING_GAME = "Waiting for opponent...";
    static constexpr const char* X_MATCHES_FOUND = "{0} matche(s) found";
    static constexpr const char* JOINTING_MATCH = "Joining game...";
    static constexpr const char* TOKEN_COUNT = "{0} Crowns";
    static constexpr const char* CANNOT_CONNECT = "Cannot connect to server.";
    static constexpr const char* NO_TOKENS = "No crowns left: watch a video to earn more.";

    MyMatchMaker* myMatchMaker = nullptr;
    EnvironmentStore* environmentStore = nullptr;
    MultiplayerPageTabManager* multiplayerPageTabManager = nullptr;
    CanvasPage* canvasPage = nullptr;
    ui2d::TextLabel* statusText = nullptr;
    CanvasPage* lookingForGamePage = nullptr;
    widgets::ButtonParts playGameButton;
    widgets::ButtonParts cancelButton;
    TokenManager* tokenManager = nullptr;
    widgets::ButtonParts watchAdButton;
    ui2d::TextLabel* tokenCounter = nullptr;
    ui2d::TextLabel* devEnv = nullptr;
    // The panel this manager drives; its activation counts as the panel being shown.
    Entity* panel = nullptr;
    // Whether the advertising service has a rewarded video; AdsManager's answer unless a test sets it.
    std::function<bool()> rewardedAdReady;

    void HandlePlayButtonClick();
    void HandleCancelButtonClick();
    void WatchAdClick();
    void HandleNetworkModeSelect(NetworkMode mode);
    void HandlePageClose();
    void HandleMatchesListed(const std::vector<MatchInfoSnapshot>& matchList);
    void HandleTokenChange(float count);
    void CheckAdReady();
    void ResetInternetUI();

protected:
    void Start() override;

private:
    FrameTask _CheckAdReady();
    int TokenCount() const;
    bool RewardedAdReady() const;
    void SetStatus(const std::string& text);

    LifetimeToken lifetime_;
};

}  // namespace sixdice
