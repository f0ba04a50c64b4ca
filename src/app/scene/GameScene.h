#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/scene/HeadlessHooks.h"
#include "match/MatchHooks.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/AdService.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerDataInterface.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"
#include "table/TableData.h"

namespace sixdice {

class AdsManager;
class BoardGroupManager;
class GameAudioController;
class GameClips;
class GameCreator;
class GameHandler;
class MatchBot;
class NetworkGameManager;
class NetworkManagerHud;
class PlayerStatsHandler;
class TokenManager;

struct SceneOptions {
    // Player data and preferences of this device live here.
    std::filesystem::path dataFolder;
    // Empty: no network, the host plays through its loopback connection only.
    NetworkManager::TransportFactory transportFactory;
    // Null: no advertisements / a sink that drops every event.
    AdService* adService = nullptr;
    AnalyticsSink* analyticsSink = nullptr;
    // Scheme and host of the time web service that decides happy hour; empty: never asked.
    std::string timeServiceAddress;
    // The sounds of the table; null: the silent headless set, one variant each.
    const GameClips* clips = nullptr;
};

// Spawn-template ids; every build that plays together registers the same ones.
struct SceneTemplateIds {
    static constexpr const char* PLAYER = "NetworkPlayer";
    static constexpr const char* GAME = "Game";
    static constexpr const char* DIE = "Die";
    static constexpr const char* BUST_PLANK = "BustPlank";
};

// The authored scene of one process, headless: the table, the board group, the networking entity
// with its templates, game creation, ads and the interface hooks.
// Trap: teardown order. Reset `world` before the Scene goes (it unregisters from the scene), and
// destroy this after the Scene: the entities' last calls still reach the services and hooks here.
struct GameScene {
    TableData tableData;
    std::unique_ptr<PhysicsWorld> world;
    BuiltTable table;
    // Every die's phantom is built from it, as long as the dice live.
    EntityTemplate phantomTemplate;
    std::unique_ptr<DiceCollection> catalogue;
    NullAnalyticsSink nullAnalyticsSink;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<PlayerDataInterface> playerData;
    std::unique_ptr<GameRewardsManager> rewards;
    std::unique_ptr<PrefsStore> prefs;
    NullAdService nullAdService;
    HeadlessTabs tabs;
    InstantCameraRig cameraRig;
    HumanInputSignals input;

    NetworkGameManager* networkManager = nullptr;
    NetworkManagerHud* networkHud = nullptr;
    GameCreator* gameCreator = nullptr;
    BoardGroupManager* boardGroup = nullptr;
    AdsManager* adsManager = nullptr;
    GameAudioController* audio = nullptr;
    PlayerStatsHandler* stats = nullptr;
    TokenManager* tokens = nullptr;

    GameScene() = default;
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;
    ~GameScene();
};

// Null, with the error logged, when the authored data cannot be read.
std::unique_ptr<GameScene> BuildGameScene(Scene& scene, const SceneOptions& options);

// How a headless game ended.
struct HeadlessGameResult {
    bool finished = false;
    std::optional<PlayerType> winner;
    MatchCounters counters;
    GameStateStruct finalState;
    double seconds = 0.0;
};

// A whole device on a manual clock (1/60 s a frame): scene, authored content and bots for the human
// sides. Start a game through gameCreator, then run frames:
//   HeadlessGame game(seed, options);
//   game.AddBot(PlayerType::Player);                  // split screen: a bot for Opponent too
//   game.Content().gameCreator->StartQuickGame();     // or StartCustomGame / StartSplitScreenGame
//   HeadlessGameResult result = game.RunUntilGameEnds(3600.0);  // simulated seconds
// Bots act only through HumanPlayerInterface's commands; result.counters holds what the host saw.
class HeadlessGame {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;

    HeadlessGame(std::uint64_t seed, const SceneOptions& options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool Ok() const { return content != nullptr; }
    Scene& GetScene() { return *scene; }
    GameScene& Content() { return *content; }
    GameHandler* Game() const;
    MatchBot& AddBot(PlayerType side, float mistakeRate = 0.0f);

    void Frame();
    // Until the predicate holds or the simulated time runs out; false on time-out.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    // Runs until the current game ends (started, then not in progress).
    HeadlessGameResult RunUntilGameEnds(double maxSeconds);

private:
    ManualClock clock{FRAME_SECONDS};
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GameScene> content;
};

}  // namespace sixdice
