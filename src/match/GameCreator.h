#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "match/NetworkConfig.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "rules/GameOptions.h"
#include "ui/events/IGameListener.h"

namespace sixdice {

class GameRewardsManager;
class NetworkManager;

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// The time web service's reply; only the day is used.
struct SundialResult {
    std::string currentDateTime;
    std::string utcOffset;
    std::string dayOfTheWeek;
};

// Turns a menu choice into a running game: the options of each mode, a host session, and on the host
// the game entity. Holds happy hour and the game-wide Signals.
class GameCreator : public Component {
public:
    bool hasNextMultiplayerGameOptions = false;
    GameOptions nextMultiplayerGameOptions;
    // The multiplayer page belongs to the interface; hiding it is its hook.
    std::function<void()> hideMultiplayerCanvasPage;
    IGameListener* disconnectedUI = nullptr;
    // Spawn-template id of the game entity in the session manager's registry.
    std::string gameHandlerTemplate;
    GameRewardsManager* rewardsManager = nullptr;
    DayOfWeek happyHourDay = DayOfWeek::Wednesday;
    bool happyHourEnabled = false;
    DayOfWeek today = DayOfWeek::Sunday;
    bool isHappyHour = false;
    Signal<> m_HappyHourEnabled;
    Signal<> m_HappyHourDisabled;
    float startGameHold = 1.0f;
    float holdTimer = 0.0f;
    Signal<const GameOptions&> m_GameDidStart;
    Signal<int> m_TokenGameStart;
    Signal<int> m_TokenGameDisconnected;
    Signal<> m_GameDidEnd;
    NetworkManager* networkManager = nullptr;
    // Scheme and host of the time web service, e.g. "http://time.example.org"; empty: never asked.
    std::string timeServiceAddress;

    static inline GameCreator* singleton = nullptr;

    void StartQuickGame();
    void StartCustomGame(const GameOptions& gameOptions);
    void StartSplitScreenGame();
    void StartMultiplayerGame();
    void AssignNextMultiplayerGame(const GameOptions& gameOptions);
    void ConfigureNetworkManager(const NetworkConfig& networkConfig);
    bool IsHolding();
    void UpdateHappyHour(bool happyHour);
    // Asks the time web service for today and updates happy hour; started once at launch.
    FrameTask FetchDateTime();
    // Asks again (the day may have changed while the game was away); nothing without a time service.
    void RefreshHappyHour();
    // What FetchDateTime does with a completed reply body; false when it is not a usable reply.
    bool HandleSundialReply(std::string_view body);
    static bool ParseDayOfWeek(std::string_view name, DayOfWeek& day);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static constexpr double RESTART_HOST_WAIT_SECONDS = 3.0;
    static constexpr std::string_view TIME_SERVICE_PATH = "/api/json/utc/now";

    void StartSingleplayerGame(const GameOptions& gameOptions);
    FrameTask _StartSingleplayerGame(GameOptions gameOptions);
    FrameTask _StartGame(GameOptions gameOptions);
};

}  // namespace sixdice
