/*
 * Carries the LAN menu's host, join and stop requests to localMatchMaker and turns failures into
 * titles on the waiting page. Each host or join request first stops the tasks of the one before,
 * then starts the networking and looks at once whether it came up. What can only be known later is
 * left to a task or to Update: a join gets a timeout, a problem title waits for the end of the
 * frame, and a host is watched for failing announcements. gameStarted_, hosting_ and
 * joinedAddress_ carry the state of the current attempt between them.
 */
#include "app/game/LocalMatchMakerLink.h"

#include "app/netplay/Netplay.h"
#include "match/GameCreator.h"
#include "match/NetworkConfig.h"
#include "net/LocalMatchMaker.h"
#include "net/MyNetworkDiscovery.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/menus/LanGameUIManager.h"

namespace sixdice::game {

bool LocalMatchMakerLink::Linked() const {
    if (localMatchMaker == nullptr || networkGameManager == nullptr || myNetworkDiscovery == nullptr) {
        Log::Error("LocalMatchMakerLink: LAN play is not set up on this device");
        return false;
    }
    return true;
}

void LocalMatchMakerLink::Start() {
    if (GameCreator::singleton != nullptr) {
        // The creator lives as long as the scene; the flag is read only by this component's tasks.
        GameCreator::singleton->m_GameDidStart.AddListener(
            [this, alive = std::weak_ptr<bool>(alive_)](const GameOptions&) {
                if (!alive.expired()) {
                    gameStarted_ = true;
                }
            });
    }
}

void LocalMatchMakerLink::Update() {
    // A host that was announcing, until its announcements stopped reaching anyone.
    if (!hosting_ || myNetworkDiscovery == nullptr || !myNetworkDiscovery->AnnouncementFailing()) {
        return;
    }
    // Cleared before reporting, so that the failure is logged and titled once and not again on
    // every frame.
    hosting_ = false;
    Log::Error("LAN: the game on port " + std::to_string(LocalMatchMaker::DEFAULT_PORT) +
               " cannot be announced: no broadcast address can be reached");
    if (waitingTitle != nullptr) {
        waitingTitle->text = ANNOUNCE_FAILED_TITLE;
    }
}

void LocalMatchMakerLink::ShowWaiting(bool waiting, const std::string& address) {
    if (waitingText != nullptr) {
        waitingText->SetActive(waiting);
    }
    if (hostAddress != nullptr) {
        hostAddress->text = address;
    }
}

void LocalMatchMakerLink::HostLocalGame() {
    if (!Linked()) {
        return;
    }
    // A timeout left from an earlier join would otherwise run on and stop the networking of the
    // new host.
    StopAllTasks();
    localMatchMaker->HostLocalGame();
    if (networkGameManager->IsNetworkActive()) {
        // For a join by address, when announcements do not reach the other device.
        std::string joinAt;
        // With two addresses A and B the line reads "Join at A:port  B:port": joinAt is empty only
        // on the first pass, so the prefix is written once. An unset localAddresses counts as no
        // addresses.
        for (const std::string& address : localAddresses ? localAddresses() : std::vector<std::string>{}) {
            joinAt += (joinAt.empty() ? "Join at " : "  ") + address + ":" +
                      std::to_string(LocalMatchMaker::DEFAULT_PORT);
        }
        ShowWaiting(true, joinAt.empty() ? NO_NETWORK_ADDRESS : joinAt);
        // Update watches only announcements that did start; a start that failed is reported right
        // here.
        hosting_ = myNetworkDiscovery->Running();
        if (!myNetworkDiscovery->Running()) {
            // The game is there, but nobody on the network hears of it.
            Log::Error("LAN: the game on port " + std::to_string(LocalMatchMaker::DEFAULT_PORT) +
                       " cannot be announced on UDP port " +
                       std::to_string(myNetworkDiscovery->broadcastPort));
            StartTask(_ShowProblem(ANNOUNCE_FAILED_TITLE), "_ShowProblem");
        }
        return;
    }
    Log::Error("LAN: cannot host a game on port " + std::to_string(LocalMatchMaker::DEFAULT_PORT) +
               "; another program holds it");
    ShowWaiting(false, "");
    // Announcing a host that is not there would only draw joiners to nothing.
    myNetworkDiscovery->StopBroadcast();
    StartTask(_ShowProblem(HOST_FAILED_TITLE), "_ShowProblem");
}

void LocalMatchMakerLink::JoinLocalGame() {
    if (!Linked()) {
        return;
    }
    StopAllTasks();
    hosting_ = false;
    if (retryButton != nullptr) {
        retryButton->SetActive(false);
    }
    // Both are reset before the join starts, so that _GiveUpJoining judges this attempt alone. The
    // empty address also tells it and RetryJoin that the join goes by announcement.
    gameStarted_ = false;
    joinedAddress_.clear();
    ShowWaiting(true, "");
    localMatchMaker->JoinLocalGame();
    if (myNetworkDiscovery->Running()) {
        StartTask(_GiveUpJoining(), "_GiveUpJoining");
        return;
    }
    Log::Error("LAN: cannot listen for hosts on UDP port " +
               std::to_string(myNetworkDiscovery->broadcastPort));
    StartTask(_ShowProblem(JOIN_FAILED_TITLE), "_ShowProblem");
}

void LocalMatchMakerLink::JoinGameAt(const std::string& address) {
    if (!Linked()) {
        return;
    }
    StopAllTasks();
    // Comes before the address is parsed, so a bad address leaves the networking stopped as well.
    localMatchMaker->StopNetworking();
    hosting_ = false;
    gameStarted_ = false;
    if (retryButton != nullptr) {
        retryButton->SetActive(false);
    }
    const std::optional<HostAddress> host = ParseHostAddress(address, LocalMatchMaker::DEFAULT_PORT);
    if (!host) {
        Log::Warning("LAN: \"" + address + "\" is not a host address");
        StartTask(_ShowProblem(BAD_ADDRESS_TITLE), "_ShowProblem");
        return;
    }
    // Stored only once it has parsed, so RetryJoin does not submit refused text again.
    joinedAddress_ = address;
    ShowWaiting(true, "");
    // StartClient takes no arguments: the match size, address, port and next game must be in place
    // before it is called.
    networkGameManager->matchSize = NetworkConfig::Wifi().matchSize;
    networkGameManager->networkAddress = host->address;
    networkGameManager->networkPort = host->port;
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->AssignNextMultiplayerGame(GameOptions::LAN());
    }
    Log::Info("LAN: joining the game at " + host->address + ":" + std::to_string(host->port));
    networkGameManager->StartClient();
    StartTask(_GiveUpJoining(), "_GiveUpJoining");
}

void LocalMatchMakerLink::RetryJoin() {
    if (!joinedAddress_.empty()) {
        // Passes a copy, as JoinGameAt assigns joinedAddress_ while its own parameter is a
        // reference.
        JoinGameAt(std::string(joinedAddress_));
    } else {
        JoinLocalGame();
    }
    // Both joins hide the button once they are past Linked(), so a button still showing means that
    // no attempt began and the old title stays. If the attempt failed at once, _ShowProblem
    // replaces this title at the end of the frame.
    if (waitingTitle != nullptr && retryButton != nullptr && !retryButton->ActiveSelf()) {
        waitingTitle->text = LanGameUIManager::JOINING_TITLE;
    }
}

// A join by address has started its client at once, so an active client proves nothing there and
// only gameStarted_ counts as success. For a join by announcement an active client is enough.
FrameTask LocalMatchMakerLink::_GiveUpJoining() {
    co_await WaitForSecondsRealtime(JOIN_TIMEOUT_SECONDS);
    // A client session that reached its host has a game by now; one still knocking has not.
    if (gameStarted_ ||
        (joinedAddress_.empty() && networkGameManager != nullptr && networkGameManager->IsClientActive())) {
        co_return;
    }
    Log::Warning("LAN: no game was announced in " + std::to_string(static_cast<int>(JOIN_TIMEOUT_SECONDS)) +
                 " s");
    // Goes to localMatchMaker directly: this class's own StopNetworking would call StopAllTasks
    // from inside a running task and put the page back to waiting.
    localMatchMaker->StopNetworking();
    if (waitingTitle != nullptr) {
        waitingTitle->text = NO_GAME_TITLE;
    }
    ShowWaiting(false, "");
    if (retryButton != nullptr) {
        retryButton->SetActive(true);
    }
}

// Puts the page back to its waiting look even when LAN play is not linked; only the last step
// needs the links.
void LocalMatchMakerLink::StopNetworking() {
    StopAllTasks();
    hosting_ = false;
    ShowWaiting(true, "");
    if (retryButton != nullptr) {
        retryButton->SetActive(false);
    }
    if (Linked()) {
        localMatchMaker->StopNetworking();
    }
}

// The title is taken by value because the coroutine keeps its own copy across the wait, where a
// reference could outlive the caller's string.
FrameTask LocalMatchMakerLink::_ShowProblem(std::string title) {
    // The menu titles the waiting page as it opens, after this call returns.
    co_await EndOfFrame();
    if (waitingTitle != nullptr) {
        waitingTitle->text = std::move(title);
    }
}

}  // namespace sixdice::game
