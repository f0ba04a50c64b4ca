#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/RelayMatchService.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class NetworkGameManager;

using MatchesListedEvent = Signal<const std::vector<MatchInfoSnapshot>&>;
using MatchCreated = Signal<const MatchInfo&>;
using MatchJoined = Signal<const MatchInfo&>;

// Pairs internet players through the relay alone: joins the first listed match of this build's
// name, or creates one when there is none; can also count the listed matches.
class InternetMatchMaker : public Component {
public:
    static constexpr const char* DEFAULT_MATCH_NAME = "release.quickgame";
    static constexpr const char* DEV_MATCH_NAME = "dev.57128";

    std::string matchNameFilter = DEFAULT_MATCH_NAME;
    bool matchMakerEnabled = false;
    bool showDebugMessages = false;
    NetworkGameManager* networkGameManager = nullptr;
    Signal<> m_MatchMakerStarted;
    Signal<> m_MatchMakerStopped;
    MatchesListedEvent m_MatchesListed;
    MatchCreated m_MatchCreated;
    MatchJoined m_MatchJoined;

    static std::string GetMatchFilterName(bool isDevBuild);

    void ToggleMatchMaking();
    void AutoJoinFirstGame();
    void StopMatchMaker();
    void FetchActiveGameCount();
    void DebugLog(const std::string& message) const;

    void AutoJoinOnMatchList(bool success, const std::string& extendedInfo,
                             const std::vector<MatchInfoSnapshot>& matchList);
    void OnMatchCreated(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo);
    void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo);
    void OnMatchList(bool success, const std::string& extendedInfo,
                     const std::vector<MatchInfoSnapshot>& matchList);

    ~InternetMatchMaker() override { *alive_ = false; }

protected:
    void Start() override;

private:
    FrameTask _FetchActiveGameCount();
    RelayMatchService* Relay() const;

    // Its listeners stay on the session manager's Signals and do nothing once it has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sixdice
