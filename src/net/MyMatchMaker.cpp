/*
 * Finds an opponent through the match-maker service and brings both devices into one relay match.
 * CheckInPoller posts check-ins, and PostForm passes the replies to HandlePotentialMatch, which
 * updates potentialMatch and starts HandleMatchReady once both seats are ready. The server seat
 * then creates the relay match, and the client seat lists matches until it can join, while
 * _WatchSetup limits the time. A failed set-up goes through FailMatch, and DisableMatchMaker
 * resets the flags and tasks they share. Requests are numbered so that a late reply cannot undo a
 * newer state.
 */
#include "net/MyMatchMaker.h"

#include <algorithm>
#include <cmath>

#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/MatchHooks.h"
#include "net/EnvironmentSO.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/AppServices.h"

namespace sixdice {

void MyMatchMaker::Start() {
    if (auto* store = GetEntity().GetComponent<EnvironmentStore>()) {
        environment = store->environment;
    }
    if (networkGameManager == nullptr) {
        networkGameManager = GetEntity().GetComponent<NetworkGameManager>();
    }
    pollCount = 0;
    uniqueIdentifier = GetUniqueIdentifier();
    if (GameCreator::singleton != nullptr) {
        // Another game started here: a search left running would offer a match over it.
        GameCreator::singleton->m_GameDidStart.AddListener(
            [this, alive = std::weak_ptr<bool>(alive_)](const GameOptions&) {
                if (alive.expired()) {
                    return;
                }
                // During set-up the game that starts is taken to be the match's own. The flag
                // makes MatchSessionLost leave later disconnections alone.
                if (setupStarted_) {
                    matchGameStarted_ = true;
                } else if (isMatchMakerEnabled) {
                    Log::Info("Another game started; the internet search ends");
                    DisableMatchMaker();
                }
            });
    }
    if (networkGameManager != nullptr) {
        for (Signal<>* lost :
             {&networkGameManager->m_DidClientStop, &networkGameManager->m_OnServerTimeout}) {
            lost->AddListener([this, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.expired()) {
                    MatchSessionLost();
                }
            });
        }
    }
    // The flag may already be set before Start, in which case the search begins without a further
    // call.
    if (isMatchMakerEnabled) {
        EnableMatchMaker();
    }
}

void MyMatchMaker::OnDestroy() {
    // The listeners stay on the other objects' Signals and hold only weak pointers, so this one
    // reset makes them all do nothing from here on.
    alive_.reset();
}

void MyMatchMaker::MatchSessionLost() {
    // Once the game entity is here, its own disconnection handling shows the loss.
    if (!setupStarted_ || !matchSessionUp_ || matchGameStarted_ || failing_ ||
        GameHandler::singleton != nullptr) {
        return;
    }
    Log::Warning("The relay session ended before the game began");
    FailMatch(PARTNER_LEFT);
}

void MyMatchMaker::CancelMatch() {
    // Leaving is this person's doing, not a lost partner.
    matchSessionUp_ = false;
    // This must come before DisableMatchMaker, which clears setupStarted_; the other way round the
    // session would never be stopped here.
    if (setupStarted_ && networkGameManager != nullptr) {
        networkGameManager->StopHost();
    }
    DisableMatchMaker();
}

std::string MyMatchMaker::GetUniqueIdentifier() const {
    return AppServices::Current().DeviceUniqueIdentifier();
}

void MyMatchMaker::EnableMatchMaker() {
    // Stopping the old poller first keeps a second call from leaving two check-in loops running
    // side by side.
    CheckIn.Stop();
    failedRequests_ = 0;
    matchSessionUp_ = false;
    matchGameStarted_ = false;
    CheckIn = StartTask(CheckInPoller(), "CheckInPoller");
    isMatchMakerEnabled = true;
    enablePolling = true;
    m_MatchMakerEnabled.Invoke();
}

// Cuts a long back-off short: the old poller is dropped in the middle of its wait and the new one
// checks in without waiting first. Once set-up has started there is nothing to resume, as
// HandleMatchReady has ended the polling for good.
void MyMatchMaker::ResumeCheckIns() {
    if (!isMatchMakerEnabled || setupStarted_) {
        return;
    }
    CheckIn.Stop();
    failedRequests_ = 0;
    enablePolling = true;
    CheckIn = StartTask(CheckInPoller(), "CheckInPoller");
}

void MyMatchMaker::DisableMatchMaker() {
    CheckIn.Stop();
    setupTask_.Stop();
    watchTask_.Stop();
    isMatchMakerEnabled = false;
    enablePolling = false;
    setupStarted_ = false;
    matchSessionUp_ = false;
    matchGameStarted_ = false;
    potentialMatch = {};
    matchSecret_.clear();
    // Answers to requests sent before this point belong to the search that just ended.
    lastHandled_ = lastSent_;
    // The null handler means the reply to leaving is only logged. Leaving is sent whether or not a
    // match was found, under the id and secret in use at this moment.
    StartTask(
        PostForm(Constants::API::LEAVE_MATCH, uniqueIdentifier, Body(uniqueIdentifier, -1).Form(), nullptr),
        "PostForm");
    if (networkGameManager != nullptr) {
        // A match this device created goes with the search, rather than waiting out the relay's idle time.
        const MatchInfo& hosted = networkGameManager->matchInfo;
        if (networkGameManager->matchMaker != nullptr && hosted.networkId != 0) {
            networkGameManager->matchMaker->DestroyMatch(hosted.networkId, hosted.domain,
                                                         [](bool, const std::string&) {});
        }
        // hosted refers to this same object, so it is cleared only after DestroyMatch has been
        // given its ids. Once cleared, another switch-off does not ask for the same match to be
        // destroyed again.
        networkGameManager->matchInfo = {};
        networkGameManager->StopMatchMaker();
    }
    m_MatchMakerDisabled.Invoke();
}

RequestBodyData MyMatchMaker::Body(const std::string& playerId, int version) const {
    RequestBodyData body(playerId, version);
    body.playerSecret = PlayerSecret(playerId);
    return body;
}

std::string MyMatchMaker::PlayerSecret(const std::string& playerId) const {
    const auto found = playerSecrets_.find(playerId);
    return found != playerSecrets_.end() ? found->second : std::string();
}

void MyMatchMaker::PlayerCheckIn(const std::string& playerId) {
    const int version = environment != nullptr ? environment->netcodeVersion : 1;
    ++*checkInsInFlight_;
    // The count goes down when the task ends, however it ends.
    auto done = std::shared_ptr<void>(nullptr, [count = checkInsInFlight_](void*) { --*count; });
    // A shared_ptr made from null still runs its deleter when the last copy goes. Both callbacks
    // hold a copy of done, so the check-in counts as in flight until PostForm has let go of both,
    // whether it succeeded, failed or was stopped.
    StartTask(PostForm(
                  Constants::API::CHECK_IN, playerId, Body(playerId, version).Form(),
                  [this, playerId, done](const HttpRequest& request) {
                      // The secret is stored before the match is handled, so a request sent by a
                      // listener during HandlePotentialMatch already carries it. It is filed under
                      // the id the request was sent with, which may no longer be the current one.
                      KeepSecret(playerId, request);
                      HandlePotentialMatch(request);
                  },
                  [done] {}),
              "PostForm");
}

void MyMatchMaker::PlayerFlagReady(const std::string& playerId) {
    ++*flagReadiesInFlight_;
    auto done = std::shared_ptr<void>(nullptr, [count = flagReadiesInFlight_](void*) { --*count; });
    StartTask(PostForm(
                  Constants::API::FLAG_READY, playerId, Body(playerId, -1).Form(),
                  [this, playerId, done](const HttpRequest& request) {
                      KeepSecret(playerId, request);
                      HandlePotentialMatch(request);
                  },
                  [this, playerId, done] {
                      if (playerId == uniqueIdentifier) {
                          m_FlagReadyFailed.Invoke();
                      }
                  }),
              "PostForm");
}

// An empty seat holds no id and so never equals ours. The result is false when this device sits in
// neither seat.
bool MyMatchMaker::OwnSeatReady() const {
    if (potentialMatch.serverPlayer.playerId == uniqueIdentifier) {
        return potentialMatch.serverReady;
    }
    return potentialMatch.clientPlayer.playerId == uniqueIdentifier && potentialMatch.clientReady;
}

void MyMatchMaker::RenewIdentifier() {
    // Another device holds this id's secret now: going on under a new id is all a person needs.
    Log::Warning("The match-maker refused this device's id; going on with a new one");
    playerSecrets_.erase(uniqueIdentifier);
    uniqueIdentifier = AppServices::Current().RenewDeviceUniqueIdentifier();
    // The stored match names the old id, so it is dropped while searching. During set-up it must
    // stay: clearing it would put the status back to Forming and end the listing loop in
    // HandleMatchReady. The poller reads uniqueIdentifier afresh each round, so the next check-in
    // uses the new id.
    if (!setupStarted_) {
        potentialMatch = {};
    }
}

void MyMatchMaker::KeepSecret(const std::string& playerId, const HttpRequest& request) {
    if (request.IsOversized()) {
        return;
    }
    // With exceptions switched off, text that is not JSON gives a discarded value, which fails the
    // is_object test. An absent or empty secret leaves the stored one in place, since not every
    // reply brings it.
    const nlohmann::json json = nlohmann::json::parse(request.Text(), nullptr, false);
    if (json.is_object() && json.contains("playerSecret") && json["playerSecret"].is_string() &&
        !json["playerSecret"].get<std::string>().empty()) {
        playerSecrets_[playerId] = json["playerSecret"].get<std::string>();
    }
}

double MyMatchMaker::CurrentBackOffSeconds() const {
    if (failedRequests_ == 0) {
        return pollInterval;
    }
    // The wait doubles with each failure in a row: with a pollInterval of 2, one failure gives 4
    // seconds and three give 16, unless maxBackOffSeconds is lower. The exponent stops at 10, a
    // factor of 1024, so a long outage cannot make the power grow without limit.
    return std::min(maxBackOffSeconds, pollInterval * std::pow(2.0, std::min(failedRequests_, 10)));
}

double MyMatchMaker::JitteredBackOffSeconds() {
    const double wait = CurrentBackOffSeconds();
    if (failedRequests_ == 0) {
        return wait;
    }
    // The jitter only shortens the wait, so the maximum still holds. With backOffJitter at 0.25, a
    // wait of 16 seconds falls between 12 and 16, which keeps devices that failed together from
    // all returning together.
    return wait * (1.0 - std::uniform_real_distribution<double>(0.0, backOffJitter)(jitter_));
}

// The arguments are taken by value because the coroutine uses them after its wait, when a caller's
// temporaries are gone. Each path that ends in an error calls failed if there is one, while an
// ignored late reply calls neither callback.
FrameTask MyMatchMaker::PostForm(std::string path, std::string playerId, FormFields form,
                                 CompletedRequestHandler handler, std::function<void()> failed) {
    const std::optional<Url> root = environment != nullptr ? environment->RootUrl() : std::nullopt;
    if (!root) {
        Log::Error("The match-maker service has no usable address; " + path + " not sent");
        if (failed) {
            failed();
        }
        co_return;
    }
    const std::string url = root->Append(path).ToString();
    const std::uint64_t sequence = ++lastSent_;
    const HttpRequestPtr request = HttpClient::Current().PostForm(url, form);
    co_await WaitFor(*request);
    if (WebRequestNetworkErrorHandler(*request)) {
        if (failed) {
            failed();
        }
        co_return;
    }
    // Any answer proves the service can be reached, even one with an error status. The back-off
    // therefore ends before the response code is looked at.
    if (failedRequests_ > 0) {
        failedRequests_ = 0;
        Log::Info("The match-maker service answers again");
        m_ServerRecovered.Invoke();
    }
    const std::string status = "POST (" + std::to_string(request->ResponseCode()) + ") " + url;
    if (request->ResponseCode() >= 400) {
        Log::Error(status + "; Error: " + request->Text());
        // Comparing with the current id makes one refusal renew it once: when a second request
        // sent under the old id is refused too, its playerId no longer matches.
        if (request->ResponseCode() == 403 && playerId == uniqueIdentifier) {
            RenewIdentifier();
        }
        if (failed) {
            failed();
        }
        co_await NextFrame();
        co_return;
    }
    Log::Info(status);
    if (handler == nullptr) {
        co_return;
    }
    // Numbers are given in sending order, so if reply 8 was handled first, reply 7 is dropped.
    // DisableMatchMaker uses the same test: with 9 sent and 7 handled it raises the mark to 9, and
    // replies 8 and 9 can no longer revive the ended search.
    if (sequence <= lastHandled_) {
        Log::Info("Ignored a match-maker reply older than one already handled");
        co_return;
    }
    lastHandled_ = sequence;
    handler(*request);
}

bool MyMatchMaker::WebRequestNetworkErrorHandler(const HttpRequest& request) {
    if (!request.IsNetworkError()) {
        return false;
    }
    // The search stays on: check-ins go on, further apart, until the service answers again.
    ++failedRequests_;
    Log::Error("Network Error: [" + request.Method() + "] \"" + request.Url() + "\"; " + request.Error());
    m_ServerError.Invoke();
    return true;
}

FrameTask MyMatchMaker::CheckInPoller() {
    while (true) {
        ++pollCount;
        Log::Info("CheckInPoller run " + std::to_string(pollCount));
        PlayerCheckIn(uniqueIdentifier);
        // One check-in at a time: a later one would overtake the reply that brings the secret, and
        // under load only add to it. An error that arrives meanwhile already lengthens the wait.
        const double sentAt = GetScene().Time().realTime;
        co_await WaitWhile([this] { return CheckInInFlight(); });
        // The wait is worked out once, after the reply, so it reflects a failure just counted and
        // draws its jitter a single time. It runs from sentAt: with a wait of 2 seconds, a reply
        // after 0.5 leaves 1.5 to go, and one after 3 lets the next check-in go without further
        // waiting.
        const double wait = JitteredBackOffSeconds();
        co_await WaitUntil([this, sentAt, wait] { return GetScene().Time().realTime - sentAt >= wait; });
        if (!enablePolling) {
            co_return;
        }
    }
}

void MyMatchMaker::HandlePotentialMatch(const HttpRequest& request) {
    if (request.IsOversized()) {
        Log::Error("The match-maker's reply is too large; ignored");
        return;
    }
    const nlohmann::json json = nlohmann::json::parse(request.Text(), nullptr, false);
    const std::optional<MatchMakerPotentialMatch> parsed = MatchMakerPotentialMatch::FromJson(json);
    if (!parsed) {
        Log::Error("The match-maker's reply is not a potential match; ignored");
        return;
    }
    // Every check-in's reply, every two seconds while searching; never its secrets.
    nlohmann::json shown = parsed->ToJson();
    for (const char* secret : {"playerSecret", "matchSecret"}) {
        if (shown.contains(secret)) {
            shown[secret] = "(hidden)";
        }
    }
    Log::Debug(shown.dump());
    if (setupStarted_) {
        // Already setting this match up: a reply that was still on its way changes nothing.
        return;
    }
    // This has to be read before potentialMatch is replaced below. It limits the log line to the
    // moment a match fills up, whereas m_MatchFull is raised for each handled reply that shows a
    // full match.
    const bool wasFull = parsed->_id == potentialMatch._id && potentialMatch.MatchFull();
    if (parsed->_id != potentialMatch._id) {
        // Raised while potentialMatch still holds the previous match. The first reply of a search
        // counts as a change too, since the stored id is then empty.
        m_MatchChanged.Invoke();
    }
    potentialMatch = *parsed;
    if (potentialMatch.MatchFull() && !wasFull) {
        Log::Info(MATCH_FULL_LOG + potentialMatch._id);
    }
    // Kept apart from potentialMatch, which each reply overwrites, so a later reply without the
    // secret does not lose it.
    if (!parsed->matchSecret.empty()) {
        matchSecret_ = parsed->matchSecret;
    }
    if (potentialMatch.MatchFull()) {
        m_MatchFull.Invoke();
    }
    if (potentialMatch.MatchReady()) {
        // Set before the task starts and before the Signals go out, so a further reply is turned
        // away by the check above and cannot start a second set-up.
        setupStarted_ = true;
        setupTask_ = StartTask(HandleMatchReady(), "HandleMatchReady");
        m_MatchReady.Invoke();
    }
    m_MatchUpdated.Invoke();
}

FrameTask MyMatchMaker::HandleMatchReady() {
    // Seat and name are read before the first wait. A refused request may renew uniqueIdentifier
    // in the meantime, and then neither seat would match and the server side would try to join.
    const bool isServer = potentialMatch.serverPlayer.playerId == uniqueIdentifier;
    const std::string matchName = potentialMatch.MatchName();
    const int domain = environment != nullptr ? environment->netcodeVersion : 1;
    Log::Info("Match Name: " + matchName);
    enablePolling = false;
    CheckIn.Stop();
    // Ending the old game also stops the relay match-maker, so this has to finish before
    // StartMatchMaker below.
    co_await _KillCurrentGame();
    if (networkGameManager == nullptr) {
        FailMatch(CREATE_FAILED);
        co_return;
    }
    networkGameManager->StartMatchMaker();
    if (networkGameManager->matchMaker == nullptr) {
        FailMatch(isServer ? CREATE_FAILED : JOIN_FAILED);
        co_return;
    }
    watchTask_ = StartTask(_WatchSetup(), "_WatchSetup");
    if (isServer) {
        potentialMatch.status = PotentialMatchStatus::Hosting;
        Log::Info("Creating a new match: " + matchName);
        CreateMatchRequest request;
        request.name = matchName;
        request.size = 2;
        request.advertise = true;
        request.password = matchSecret_;
        request.domain = domain;
        networkGameManager->matchMaker->CreateMatch(
            request, [this](bool success, const std::string& info, const MatchInfo& match) {
                OnMatchCreated(success, info, match);
            });
        m_MatchStarted.Invoke();
        co_return;
    }
    potentialMatch.status = PotentialMatchStatus::Joining;
    Log::Info("Joining the match: " + matchName);
    // The other device may not have created the match yet, so the listing is repeated every 2
    // seconds. The loop ends when _HandleListMatches moves the status on to Playing, or when a
    // failure, a timeout or a cancel switches the search off and stops this task.
    while (potentialMatch.status == PotentialMatchStatus::Joining &&
           networkGameManager->matchMaker != nullptr) {
        ListMatchesRequest request;
        request.page = 0;
        request.pageSize = 10;
        request.nameFilter = matchName;
        request.filterOutPrivate = false;
        request.domain = domain;
        networkGameManager->matchMaker->ListMatches(
            request,
            [this](bool success, const std::string& info, const std::vector<MatchInfoSnapshot>& matches) {
                HandleListMatches(success, info, matches);
            });
        co_await WaitForSecondsRealtime(2.0);
    }
}

void MyMatchMaker::HandleListMatches(bool success, const std::string& extendedInfo,
                                     const std::vector<MatchInfoSnapshot>& matchList) {
    if (!success) {
        Log::Error("HandleListMatches Error: " + extendedInfo);
        // Other listing errors are only logged, because the loop in HandleMatchReady asks again
        // shortly. An unreachable relay ends the set-up at once instead of using up the whole
        // timeout.
        if (RelayMatchService::IsUnreachable(extendedInfo)) {
            FailMatch(RELAY_UNREACHABLE);
        }
        return;
    }
    StartTask(_HandleListMatches(matchList), "_HandleListMatches");
}

FrameTask MyMatchMaker::_HandleListMatches(std::vector<MatchInfoSnapshot> matchList) {
    Log::Info("HandleListMatches found " + std::to_string(matchList.size()) + " matches");
    // A listing asked for before the match was found arrives after it: one join is enough.
    if (matchList.empty() || potentialMatch.status != PotentialMatchStatus::Joining ||
        networkGameManager == nullptr || networkGameManager->matchMaker == nullptr) {
        co_return;
    }
    // Changed before the join is sent, so the listing loop stops and a second listing still on its
    // way fails the check above.
    potentialMatch.status = PotentialMatchStatus::Playing;
    JoinMatchRequest request;
    request.networkId = matchList.front().networkId;
    request.password = matchSecret_;
    request.domain = environment != nullptr ? environment->netcodeVersion : 1;
    networkGameManager->matchMaker->JoinMatch(
        request, [this](bool success, const std::string& info, const MatchInfo& match) {
            OnMatchJoined(success, info, match);
        });
    m_MatchStarted.Invoke();
}

void MyMatchMaker::OnMatchCreated(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo) {
    Log::Info("OnMatchCreated: " + matchInfo.Describe());
    if (!success) {
        Log::Error(extendedInfo);
        Log::Error(matchInfo.Describe());
        FailMatch(RelayMatchService::IsUnreachable(extendedInfo) ? RELAY_UNREACHABLE : CREATE_FAILED);
        return;
    }
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->AssignNextMultiplayerGame(GameOptions::Multiplayer(1));
    }
    if (networkGameManager == nullptr || networkGameManager->StartHost(matchInfo) == nullptr) {
        Log::Error("Could not host the relay match " + matchInfo.Describe());
        FailMatch(CREATE_FAILED);
        return;
    }
    // Set only after the host has really started. From here on, a stopped session means to
    // MatchSessionLost that the partner has left.
    matchSessionUp_ = true;
}

void MyMatchMaker::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& matchInfo) {
    Log::Info(std::string("OnMatchJoined: ") + (success ? "True" : "False"));
    if (!success) {
        Log::Error(extendedInfo);
        Log::Error(matchInfo.Describe());
        FailMatch(RelayMatchService::IsUnreachable(extendedInfo) ? RELAY_UNREACHABLE : JOIN_FAILED);
        return;
    }
    if (networkGameManager == nullptr || networkGameManager->StartClient(matchInfo) == nullptr) {
        Log::Error("Could not join the relay match " + matchInfo.Describe());
        FailMatch(JOIN_FAILED);
        return;
    }
    matchSessionUp_ = true;
}

bool MyMatchMaker::OtherSideConnected() const {
    if (networkGameManager == nullptr) {
        return false;
    }
    if (const NetworkServer* server = networkGameManager->Server()) {
        // On the host a single seated connection does not prove that anyone else has arrived, so
        // it takes two. A client needs only its own connection to the host.
        return server->SeatedConnections().size() >= 2;
    }
    const NetworkClient* client = networkGameManager->Client();
    return client != nullptr && client->IsConnected();
}

FrameTask MyMatchMaker::_WatchSetup() {
    const double deadline = GetScene().Time().realTime + setupTimeoutSeconds;
    co_await WaitUntil(
        [this, deadline] { return OtherSideConnected() || GetScene().Time().realTime >= deadline; });
    // Asked again because the wait ends for either reason. A player who connects just as the
    // deadline passes still counts as connected.
    if (!OtherSideConnected()) {
        Log::Error("The match set-up timed out after " +
                   std::to_string(static_cast<int>(setupTimeoutSeconds)) + " s without the other player");
        FailMatch(SETUP_TIMED_OUT);
    }
}

void MyMatchMaker::FailMatch(const std::string& text) {
    // Several callbacks can report the same failure; the first one clears setupStarted_, and the
    // later ones end here without a second message.
    if (!setupStarted_ || failing_) {
        return;
    }
    // Stopping the session raises its own stop Signals, which must not fail the match again.
    failing_ = true;
    if (networkGameManager != nullptr) {
        networkGameManager->StopHost();
    }
    // The failure may come from inside the set-up's own task or watch: end them by the switch-off.
    DisableMatchMaker();
    failing_ = false;
    // Raised last, when flags and tasks are back at rest, so a listener may start a new search
    // straight away.
    m_MatchFailed.Invoke(text);
}

FrameTask MyMatchMaker::_KillCurrentGame() {
    if (GameHandler* handler = GameHandler::singleton) {
        if (networkGameManager != nullptr) {
            // The stop Signals of the old session do not fail the new match, because
            // matchSessionUp_ is still false at this stage of the set-up.
            networkGameManager->StopHost();
            networkGameManager->StopClient();
            networkGameManager->StopMatchMaker();
        }
        handler->gameInProgress.Set(false);
        GetScene().Destroy(handler->GetEntity());
        if (TabControls::singleton != nullptr) {
            TabControls::singleton->HideTabs();
        }
        // The handler's entity has been given to Destroy, so handler must not be used after this
        // wait. Without a running game there is no wait and the camera stays where it is.
        co_await EndOfFrame();
        if (cameraRigController != nullptr) {
            cameraRigController->MoveToMainMenu();
        }
    }
    Log::Info("_KillCurrentGame done");
}

void MyMatchMaker::ResultsExitClickHandler() {
    const GameHandler* handler = GameHandler::singleton;
    // Leaving the results of a game against the AI keeps a running search alive, while leaving
    // those of a game between people ends it.
    if (handler != nullptr && !handler->gameStateStruct.gameOptions.againstAI) {
        DisableMatchMaker();
    }
}

}  // namespace sixdice
