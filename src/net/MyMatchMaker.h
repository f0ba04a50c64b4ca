#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/MatchMakerTypes.h"
#include "net/RelayMatchService.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "platform/services/HttpClient.h"

namespace sixdice {

class EnvironmentSO;
class GameCameraRig;
class NetworkGameManager;

// The client of the game's match-maker web service: checks in every pollInterval seconds, reports
// the potential match through Signals, and once both players are ready has the server player create
// the relay match and the client player find and join it.
class MyMatchMaker : public Component {
public:
    // Texts of a search that ended without a game.
    static constexpr const char* SETUP_TIMED_OUT = "The other player did not arrive.";
    static constexpr const char* CREATE_FAILED = "Could not create the game.";
    static constexpr const char* JOIN_FAILED = "Could not join the game.";
    static constexpr const char* RELAY_UNREACHABLE = "Cannot reach the game relay.";
    static constexpr const char* PARTNER_LEFT = "The other player left.";

    GameCameraRig* cameraRigController = nullptr;
    NetworkGameManager* networkGameManager = nullptr;
    int pollCount = 0;
    bool isMatchMakerEnabled = false;
    bool enablePolling = false;
    double pollInterval = 2.0;
    std::string uniqueIdentifier;
    // The developer panel: shown while showGUI is set, its top-left corner at (x, y).
    bool showGUI = false;
    int x = 0;
    int y = 0;
    MatchMakerPotentialMatch potentialMatch;
    // Longest wait between check-ins while the service does not answer: below the 10 s for which the
    // service keeps a silent player's seat.
    double maxBackOffSeconds = 8.0;
    // Each wait of the back-off is shortened by up to this part of it, so that devices cut off together
    // do not come back together.
    double backOffJitter = 0.25;
    // Real seconds from the start of the match set-up to the other side's connection.
    double setupTimeoutSeconds = 30.0;

    Signal<> m_MatchMakerEnabled;
    Signal<> m_MatchMakerDisabled;
    Signal<> m_MatchFull;
    Signal<> m_MatchReady;
    Signal<> m_MatchStarted;
    Signal<> m_MatchChanged;
    Signal<> m_ServerError;
    // The service answered again after network errors; the search goes on.
    Signal<> m_ServerRecovered;
    // Every check-in or flag-ready reply handled, whatever it changed.
    Signal<> m_MatchUpdated;
    // A flag-ready that got no usable answer: the Ready can be sent again.
    Signal<> m_FlagReadyFailed;
    // The set-up of a ready match failed or timed out and the search was switched off; carries the text.
    Signal<const std::string&> m_MatchFailed;

    EnvironmentSO* environment = nullptr;
    TaskHandle CheckIn;

    // Logged once when this device's match gets its second player, with the match's id.
    static constexpr const char* MATCH_FULL_LOG = "The match-maker found an opponent: match ";
    void EnableMatchMaker();
    // Back from the background: a search checks in at once, its back-off forgotten.
    void ResumeCheckIns();
    void DisableMatchMaker();
    // The person leaves the search, a match being set up included: its session goes too.
    void CancelMatch();
    void PlayerCheckIn(const std::string& playerId);
    void PlayerFlagReady(const std::string& playerId);
    void HandlePotentialMatch(const HttpRequest& request);
    // The developer panel's second player on this device: its id is ours followed by "-C".
    std::string MockClientIdentifier() const { return uniqueIdentifier + "-C"; }
    void OnMatchCreated(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo);
    void HandleListMatches(bool success, const std::string& extendedInfo,
                           const std::vector<MatchInfoSnapshot>& matchList);
    void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo);
    void ResultsExitClickHandler();
    std::string GetUniqueIdentifier() const;
    // True, with the Signal raised and the error logged, when the request got no answer at all.
    bool WebRequestNetworkErrorHandler(const HttpRequest& request);

    // The set-up of a ready match has begun on this device.
    bool SetupStarted() const { return setupStarted_; }
    // The secret the service handed to `playerId` (this device's, or the developer panel's mock client).
    std::string PlayerSecret(const std::string& playerId) const;
    // The wait before the next check-in, jitter left out.
    double CurrentBackOffSeconds() const;
    bool CheckInInFlight() const { return *checkInsInFlight_ > 0; }
    bool FlagReadyInFlight() const { return *flagReadiesInFlight_ > 0; }
    // The held match shows this device's seat ready.
    bool OwnSeatReady() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    using CompletedRequestHandler = std::function<void(const HttpRequest&)>;
    // `failed` runs when the request got no usable answer (network error or error status).
    FrameTask PostForm(std::string path, std::string playerId, FormFields form,
                       CompletedRequestHandler handler, std::function<void()> failed = nullptr);
    FrameTask CheckInPoller();
    FrameTask HandleMatchReady();
    FrameTask _HandleListMatches(std::vector<MatchInfoSnapshot> matchList);
    FrameTask _KillCurrentGame();
    FrameTask _WatchSetup();
    RequestBodyData Body(const std::string& playerId, int version) const;
    void KeepSecret(const std::string& playerId, const HttpRequest& request);
    void FailMatch(const std::string& text);
    bool OtherSideConnected() const;
    void RenewIdentifier();
    // The match's session ended before its game began: nothing else would bring the menus back.
    void MatchSessionLost();
    double JitteredBackOffSeconds();

    std::map<std::string, std::string> playerSecrets_;
    std::string matchSecret_;
    bool setupStarted_ = false;
    // This match's relay session is up, and its game has begun; a failure under way.
    bool matchSessionUp_ = false;
    bool matchGameStarted_ = false;
    bool failing_ = false;
    // Potential-match replies carry the order their requests were sent in; an older one than the
    // last handled is stale.
    std::uint64_t lastSent_ = 0;
    std::uint64_t lastHandled_ = 0;
    int failedRequests_ = 0;
    std::shared_ptr<int> checkInsInFlight_ = std::make_shared<int>(0);
    std::shared_ptr<int> flagReadiesInFlight_ = std::make_shared<int>(0);
    // The game creator's Signal outlives this component; its listener checks this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::minstd_rand jitter_{std::random_device{}()};
    TaskHandle setupTask_;
    TaskHandle watchTask_;
};

}  // namespace sixdice
