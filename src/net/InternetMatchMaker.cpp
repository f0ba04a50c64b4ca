/*
 * Finds an internet opponent by listing the relay's matches and acting on the reply.
 * AutoJoinFirstGame sends the listing, AutoJoinOnMatchList joins the first match or creates one,
 * and OnMatchJoined or OnMatchCreated then starts the client or host through the
 * NetworkGameManager. A second path, FetchActiveGameCount, only lists and then shuts the
 * match-maker down in OnMatchList. Both paths share matchNameFilter and the manager's relay
 * service; matchMakerEnabled decides what ToggleMatchMaking does next.
 */
#include "net/InternetMatchMaker.h"

#include "match/GameCreator.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/services/AppServices.h"

namespace sixdice {

// The version is part of the name, so each version lists and creates matches under its own:
// version 1.2.0 gives release.quickgame.1.2.0.
std::string InternetMatchMaker::GetMatchFilterName(bool isDevBuild) {
    return std::string(isDevBuild ? DEV_MATCH_NAME : DEFAULT_MATCH_NAME) + "." +
           AppServices::Current().VersionText();
}

void InternetMatchMaker::Start() {
    if (networkGameManager == nullptr) {
        networkGameManager = GetEntity().GetComponent<NetworkGameManager>();
    }
    if (networkGameManager != nullptr) {
        // The lambda holds its own copy of the shared flag, so the flag can still be read after
        // this component is gone. It must be tested before matchMakerEnabled is touched.
        const auto over = [this, alive = alive_] {
            if (*alive) {
                matchMakerEnabled = false;
            }
        };
        networkGameManager->m_DidClientStop.AddListener(over);
        networkGameManager->m_DidHostStop.AddListener(over);
    }
    // Replaces the default filter, which carries no version, so this has to run before the first
    // search.
    matchNameFilter = GetMatchFilterName(false);
}

// Null without a manager or while the manager has no match-maker. Callers start the match-maker
// first and then ask for it here.
RelayMatchService* InternetMatchMaker::Relay() const {
    return networkGameManager != nullptr ? networkGameManager->matchMaker : nullptr;
}

void InternetMatchMaker::DebugLog(const std::string& message) const {
    if (showDebugMessages) {
        Log::Info(message);
    }
}

void InternetMatchMaker::ToggleMatchMaking() {
    if (!matchMakerEnabled) {
        AutoJoinFirstGame();
        return;
    }
    StopMatchMaker();
    // Switching the search off also requests a fresh listing, which starts the match-maker again
    // at the end of the frame.
    StartTask(_FetchActiveGameCount(), "_FetchActiveGameCount");
}

void InternetMatchMaker::AutoJoinFirstGame() {
    if (networkGameManager == nullptr) {
        return;
    }
    // Has to come before Relay(), which reads the manager's matchMaker pointer.
    networkGameManager->StartMatchMaker();
    RelayMatchService* relay = Relay();
    if (relay == nullptr) {
        return;
    }
    ListMatchesRequest request;
    request.page = 0;
    request.pageSize = 5;
    request.nameFilter = matchNameFilter;
    request.filterOutPrivate = true;
    request.domain = 0;
    relay->ListMatches(request, [this](bool success, const std::string& info,
                                       const std::vector<MatchInfoSnapshot>& matches) {
        AutoJoinOnMatchList(success, info, matches);
    });
    Log::Info("Searching for matches with filter: " + matchNameFilter);
    // Set without waiting for the reply, so a second toggle during the search stops it instead of
    // sending another listing.
    matchMakerEnabled = true;
    m_MatchMakerStarted.Invoke();
}

void InternetMatchMaker::StopMatchMaker() {
    // Without a relay service nothing happens: the flag stays as it is and m_MatchMakerStopped is
    // not raised. Past this check the manager is known to be non-null, because Relay() returned
    // something.
    if (Relay() == nullptr) {
        return;
    }
    networkGameManager->StopMatchMaker();
    networkGameManager->StopHost();
    matchMakerEnabled = false;
    m_MatchMakerStopped.Invoke();
}

void InternetMatchMaker::AutoJoinOnMatchList(bool success, const std::string& extendedInfo,
                                             const std::vector<MatchInfoSnapshot>& matchList) {
    DebugLog(std::string(success ? "True" : "False") + ", AutojoinOnMatchList, " +
             std::to_string(matchList.size()) + " found");
    // A listing that failed is not an empty one: creating a match then could make a second one.
    if (!success) {
        Log::Error("AutoJoinOnMatchList Error: " + extendedInfo);
        return;
    }
    m_MatchesListed.Invoke(matchList);
    // Looked up again because the reply arrives later than the request, and the listeners above
    // have just run.
    RelayMatchService* relay = Relay();
    if (relay == nullptr) {
        return;
    }
    if (matchList.empty()) {
        CreateMatchRequest request;
        // The new match takes the same name that searches filter on, so the next player of this
        // version can find it. Size 2 leaves room for the host and one opponent.
        request.name = matchNameFilter;
        request.size = 2;
        request.advertise = true;
        request.domain = 0;
        relay->CreateMatch(request, [this](bool ok, const std::string& info, const MatchInfo& match) {
            OnMatchCreated(ok, info, match);
        });
        DebugLog("Creating match named: " + matchNameFilter);
        return;
    }
    JoinMatchRequest request;
    // Only the first entry is joined; the others on the page serve just the m_MatchesListed
    // listeners.
    request.networkId = matchList.front().networkId;
    request.domain = 0;
    relay->JoinMatch(request, [this](bool ok, const std::string& info, const MatchInfo& match) {
        OnMatchJoined(ok, info, match);
    });
}

void InternetMatchMaker::OnMatchCreated(bool success, const std::string& extendedInfo,
                                        const MatchInfo& matchInfo) {
    DebugLog("OnMatchCreated: " + matchInfo.Describe());
    if (!success) {
        Log::Error(extendedInfo);
        Log::Error(matchInfo.Describe());
        return;
    }
    if (GameCreator::singleton != nullptr) {
        // The options are assigned before StartHost, so they are in place when hosting begins.
        GameCreator::singleton->AssignNextMultiplayerGame(GameOptions::Multiplayer(1));
    }
    m_MatchCreated.Invoke(matchInfo);
    if (networkGameManager != nullptr) {
        networkGameManager->StartHost(matchInfo);
    }
}

// The joining counterpart of OnMatchCreated: it assigns no game options, and m_MatchJoined is
// raised before the client starts.
void InternetMatchMaker::OnMatchJoined(bool success, const std::string& extendedInfo,
                                       const MatchInfo& matchInfo) {
    DebugLog(std::string("OnMatchJoined: ") + (success ? "True" : "False"));
    if (!success) {
        Log::Error(extendedInfo);
        Log::Error(matchInfo.Describe());
        return;
    }
    m_MatchJoined.Invoke(matchInfo);
    if (networkGameManager != nullptr) {
        networkGameManager->StartClient(matchInfo);
    }
}

void InternetMatchMaker::FetchActiveGameCount() {
    StartTask(_FetchActiveGameCount(), "_FetchActiveGameCount");
}

FrameTask InternetMatchMaker::_FetchActiveGameCount() {
    // Puts the work off to the end of the frame, so that after ToggleMatchMaking the match-maker
    // is not restarted in the middle of the call that stopped it.
    co_await EndOfFrame();
    DebugLog("FetchActivePlayerCount");
    if (networkGameManager == nullptr) {
        co_return;
    }
    networkGameManager->StartMatchMaker();
    RelayMatchService* relay = Relay();
    if (relay == nullptr) {
        co_return;
    }
    ListMatchesRequest request;
    request.page = 0;
    request.pageSize = 10;
    request.nameFilter = matchNameFilter;
    request.filterOutPrivate = true;
    request.domain = 0;
    relay->ListMatches(request, [this](bool success, const std::string& info,
                                       const std::vector<MatchInfoSnapshot>& matches) {
        OnMatchList(success, info, matches);
    });
}

void InternetMatchMaker::OnMatchList(bool success, const std::string& extendedInfo,
                                     const std::vector<MatchInfoSnapshot>& matchList) {
    // The match-maker was started just for this listing, so it is stopped first, whether the
    // listing succeeded or failed. Listeners therefore get m_MatchMakerStopped before
    // m_MatchesListed.
    StopMatchMaker();
    DebugLog(std::string(success ? "True" : "False") + ", OnMatchList, " + std::to_string(matchList.size()) +
             " found");
    if (!success) {
        Log::Error("OnMatchList Error: " + extendedInfo);
        return;
    }
    m_MatchesListed.Invoke(matchList);
}

}  // namespace sixdice
