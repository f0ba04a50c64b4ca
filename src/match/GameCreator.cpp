/*
 * Takes a start request through to a spawned game entity. The start methods share one hold timer,
 * pick a GameOptions and end in the coroutine _StartGame, which instantiates the game entity,
 * hands it the options and spawns it. Quick, custom and split-screen games first pass through
 * _StartSingleplayerGame, which replaces a running session with a fresh host; the multiplayer path
 * starts no host itself, so _StartGame needs a server that is already up. Separately, a web
 * request for the weekday sets isHappyHour, which helps choose the reward modifiers of multiplayer
 * games.
 */
#include "match/GameCreator.h"

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/services/HttpClient.h"
#include "progression/GameRewardsManager.h"

namespace sixdice {

void GameCreator::Awake() {
    if (singleton == nullptr) {
        singleton = this;
    }
}

void GameCreator::Start() {
    RefreshHappyHour();
}

void GameCreator::RefreshHappyHour() {
    if (!timeServiceAddress.empty()) {
        StartTask(FetchDateTime(), "FetchDateTime");
    }
}

FrameTask GameCreator::FetchDateTime() {
    const HttpRequestPtr request =
        HttpClient::Current().Get(timeServiceAddress + std::string(TIME_SERVICE_PATH));
    co_await WaitFor(*request);
    co_await NextFrame();
    // A failed request counts as no happy hour, whereas a reply that arrives but cannot be used
    // leaves the former flag standing.
    if (request->IsNetworkError()) {
        UpdateHappyHour(false);
        Log::Error(request->Error());
        co_return;
    }
    HandleSundialReply(request->Text());
}

void GameCreator::OnDestroy() {
    if (singleton == this) {
        singleton = nullptr;
    }
}

void GameCreator::Update() {
    if (holdTimer > 0.0f) {
        holdTimer -= GetScene().Time().realDeltaTime;
    }
}

// Not a pure query: an answer of false also arms the timer, so call it once per start attempt.
// With the default hold of 1 second, a tap at 0.0 s passes, one at 0.4 s is refused without
// extending the hold, and one after 1.0 s passes again.
bool GameCreator::IsHolding() {
    if (holdTimer > 0.0f) {
        return true;
    }
    holdTimer = startGameHold;
    return false;
}

void GameCreator::StartQuickGame() {
    if (IsHolding()) {
        return;
    }
    StartSingleplayerGame(GameOptions::QuickGame());
}

void GameCreator::StartCustomGame(const GameOptions& gameOptions) {
    if (IsHolding()) {
        return;
    }
    StartSingleplayerGame(gameOptions);
}

void GameCreator::StartSplitScreenGame() {
    if (IsHolding()) {
        return;
    }
    StartSingleplayerGame(GameOptions::SplitScreen());
}

void GameCreator::StartMultiplayerGame() {
    if (IsHolding()) {
        return;
    }
    ConfigureNetworkManager(NetworkConfig::Wifi());
    GameOptions options;
    // Assigned options serve a single game; the next multiplayer start falls back to the defaults
    // below unless new ones are assigned.
    if (hasNextMultiplayerGameOptions) {
        options = nextMultiplayerGameOptions;
        hasNextMultiplayerGameOptions = false;
    } else {
        options.gameType = GameType::Multiplayer;
        options.winningScore = 2000;
        options.firstTurn = FirstTurn::Random;
        options.pointsToStart = 0;
        options.komi = 0;
        options.againstAI = false;
        options.tokenCost = 0;
    }
    // Overwrites the modifiers even in assigned options. The happy hour rates need both the
    // feature switch and the matching day.
    if (rewardsManager != nullptr) {
        options.rewardRateModifiers = happyHourEnabled && isHappyHour ? rewardsManager->happyHourRateModifiers
                                                                      : rewardsManager->onlineRateModifiers;
    } else {
        Log::Warning("GameCreator: no rewards manager; the multiplayer game gets no reward modifiers");
        options.rewardRateModifiers = {};
    }
    StartTask(_StartGame(options), "_StartGame");
}

void GameCreator::AssignNextMultiplayerGame(const GameOptions& gameOptions) {
    nextMultiplayerGameOptions = gameOptions;
    hasNextMultiplayerGameOptions = true;
}

void GameCreator::ConfigureNetworkManager(const NetworkConfig& networkConfig) {
    if (networkManager == nullptr) {
        Log::Error("GameCreator: no session manager to configure");
        return;
    }
    networkManager->networkAddress = networkConfig.address;
    networkManager->networkPort = networkConfig.port;
    networkManager->matchSize = networkConfig.matchSize;
}

void GameCreator::StartSingleplayerGame(const GameOptions& gameOptions) {
    StartTask(_StartSingleplayerGame(gameOptions), "_StartSingleplayerGame");
}

// Takes the options by value because the coroutine outlives its caller's reference, which may be
// bound to a temporary such as GameOptions::QuickGame().
FrameTask GameCreator::_StartSingleplayerGame(GameOptions gameOptions) {
    if (networkManager == nullptr) {
        Log::Error("GameCreator: no session manager to host a game");
        co_return;
    }
    NetworkConfig config = NetworkConfig::SinglePlayer();
    if (networkManager->IsNetworkActive()) {
        networkManager->StopHost();
        co_await WaitForSecondsRealtime(RESTART_HOST_WAIT_SECONDS);
    }
    // Each failed StartHost moves on by one port and yields a frame, so the search does not stall
    // the program. If ports p and p+1 are taken, the third pass hosts on p+2. The port lives in a
    // local config, so the next game starts its search from the default again.
    while (true) {
        ConfigureNetworkManager(config);
        networkManager->takenPortHasFallback = true;
        NetworkClient* started = networkManager->StartHost();
        networkManager->takenPortHasFallback = false;
        if (started != nullptr) {
            break;
        }
        Log::Info("Port " + std::to_string(config.port) + " is taken; trying " +
                  std::to_string(config.port + 1));
        config.port += 1;
        co_await NextFrame();
    }
    StartTask(_StartGame(gameOptions), "_StartGame");
}

FrameTask GameCreator::_StartGame(GameOptions gameOptions) {
    co_await EndOfFrame();
    // Each step yields null if the one before did, so the single test on handler covers a missing
    // manager, server, template entity or component. An entity created without a GameHandler must
    // still be destroyed.
    NetworkServer* server = networkManager != nullptr ? networkManager->Server() : nullptr;
    Entity* game = server != nullptr ? networkManager->Instantiate(gameHandlerTemplate) : nullptr;
    auto* handler = game != nullptr ? game->GetComponent<GameHandler>() : nullptr;
    if (handler == nullptr) {
        Log::Error("GameCreator: cannot create the game from \"" + gameHandlerTemplate + "\"");
        if (game != nullptr) {
            GetScene().Destroy(*game);
        }
        co_return;
    }
    // Launches the setup task and returns; the game is not yet under way when the entity is
    // spawned.
    handler->StartGame(gameOptions);
    server->Spawn(*game);
}

// Raises a signal on each call, even when the value is unchanged, so listeners must tolerate
// repeats.
void GameCreator::UpdateHappyHour(bool happyHour) {
    isHappyHour = happyHour;
    if (happyHour) {
        m_HappyHourEnabled.Invoke();
    } else {
        m_HappyHourDisabled.Invoke();
    }
}

bool GameCreator::ParseDayOfWeek(std::string_view name, DayOfWeek& day) {
    static constexpr std::array<std::string_view, 7> NAMES = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                              "Thursday", "Friday", "Saturday"};
    // The table's order must match DayOfWeek, since the index becomes the value: "Wednesday" is
    // found at 3, which is DayOfWeek::Wednesday. The match is case-sensitive, and day stays
    // untouched on failure.
    for (size_t i = 0; i < NAMES.size(); ++i) {
        if (NAMES[i] == name) {
            day = static_cast<DayOfWeek>(i);
            return true;
        }
    }
    return false;
}

bool GameCreator::HandleSundialReply(std::string_view body) {
    // With exceptions turned off, malformed text gives a discarded value that is_object() rejects,
    // so bad input takes the same path as a wrong record.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object() || !reply.contains("dayOfTheWeek") || !reply["dayOfTheWeek"].is_string()) {
        Log::Error("GameCreator: the time service's reply is not the expected record");
        return false;
    }
    SundialResult result;
    result.dayOfTheWeek = reply["dayOfTheWeek"].get<std::string>();
    DayOfWeek day{};
    if (!ParseDayOfWeek(result.dayOfTheWeek, day)) {
        Log::Error("GameCreator: \"" + result.dayOfTheWeek + "\" is not a day of the week");
        return false;
    }
    today = day;
    UpdateHappyHour(today == happyHourDay);
    return true;
}

}  // namespace sixdice
