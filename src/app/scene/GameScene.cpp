/*
 * Assembles a playable match scene and drives it without a screen. BuildGameScene loads the table
 * data, creates the services, then wires entities, network templates and signal listeners that
 * hold raw pointers into the returned GameScene, so that object has to outlive the scene's
 * entities. The global hooks for tabs, camera and input point into it too and are released by its
 * destructor. HeadlessGame owns scene and content, ticks frames until a condition or a time limit
 * is met, and collects the result of one game.
 */
#include "app/scene/GameScene.h"

#include "app/scene/MatchBot.h"
#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/GameSetup.h"
#include "match/HumanPlayerInterface.h"
#include "match/PlayerAgentHandler.h"
#include "net/NetworkGameManager.h"
#include "net/NetworkRenamer.h"
#include "platform/audio/GameClips.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkManagerHud.h"
#include "platform/services/HttpClient.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/AdsManager.h"
#include "progression/PlayerStatsHandler.h"
#include "progression/TokenManager.h"
#include "rules/ExpertTables.h"
#include "table/DiceRoller.h"
#include "table/GameAudioController.h"

namespace sixdice {

namespace {
constexpr const char* AD_GAME_ID = "sixdice-headless";

ui2d::TextLabel* Label(Scene& scene, Entity& parent, const std::string& name) {
    Entity& entity = scene.CreateEntity(name, &parent);
    return &entity.AddComponent<ui2d::TextLabel>();
}

BoardText MakeBoardText(Scene& scene, Entity& parent, const std::string& name) {
    Entity& board = scene.CreateEntity(name, &parent);
    return BoardText{Label(scene, board, "Banked"), Label(scene, board, "Round"),
                     Label(scene, board, "Selected")};
}

// Side 0 is the Player and any other index the Opponent; the same index picks the dice group,
// plank spawn and rail of the built table.
BoardManager MakeBoardManager(const BuiltTable& table, size_t side) {
    BoardManager board;
    board.playerType = side == 0 ? PlayerType::Player : PlayerType::Opponent;
    board.diceGroup = table.diceGroups[side];
    board.bustPlankSpawnTransform = table.bustPlankSpawns[side];
    board.topRailPlacementTransform = table.topRail[side];
    return board;
}

template <class T>
void ReleaseHook(T*& slot, T* mine) {
    // Clears the slot only if it still points at our object, so a scene built later keeps the
    // hooks it has set.
    if (slot == mine) {
        slot = nullptr;
    }
}
}  // namespace

GameScene::~GameScene() {
    ReleaseHook<TabControls>(TabControls::singleton, &tabs);
    ReleaseHook<GameCameraRig>(GameCameraRig::main, &cameraRig);
    ReleaseHook<HumanInputSignals>(HumanInputSignals::main, &input);
}

std::unique_ptr<GameScene> BuildGameScene(Scene& scene, const SceneOptions& options) {
    // Loaded before anything is created, so a failure returns null with the scene and the global
    // hooks untouched.
    std::optional<TableData> tableData = TableData::Load();
    if (!tableData) {
        Log::Error("The game scene cannot be built without the table data");
        return nullptr;
    }
    auto content = std::make_unique<GameScene>();
    // The content lives on the heap, so the addresses of its members handed out below stay valid
    // when the unique_ptr is returned.
    GameScene& c = *content;
    c.tableData = std::move(*tableData);
    c.world = std::make_unique<PhysicsWorld>(scene, c.tableData.physics);
    c.table = BuildTable(scene, c.tableData);
    c.catalogue = DiceCollection::LoadAuthored();
    // Without a sink in the options, the one inside the content takes its place, so the service
    // has a sink to refer to either way.
    c.analytics = std::make_unique<AnalyticsService>(options.analyticsSink != nullptr ? *options.analyticsSink
                                                                                      : c.nullAnalyticsSink);
    c.playerData = std::make_unique<PlayerDataInterface>(*c.catalogue, *c.analytics, FileSystem::Disk(),
                                                         options.dataFolder);
    c.rewards = std::make_unique<GameRewardsManager>(*c.playerData, *c.catalogue, scene.GetRandom());
    c.rewards->LoadAuthoredValues();
    c.prefs = std::make_unique<PrefsStore>(FileSystem::Disk(), options.dataFolder / "prefs.json");

    TabControls::singleton = &c.tabs;
    GameCameraRig::main = &c.cameraRig;
    HumanInputSignals::main = &c.input;

    Entity& services = scene.CreateEntity("Services");
    // The cast gives both branches of the conditional the type AdService; the null service is the
    // fallback when the options bring none.
    c.adsManager = &services.AddComponent<AdsManager>(
        options.adService != nullptr ? *options.adService : static_cast<AdService&>(c.nullAdService),
        *c.prefs, AD_GAME_ID);
    c.audio = &services.AddComponent<GameAudioController>();
    // Made only if played: the headless output is silent, but the choices are the game's.
    static const GameClips headlessClips = GameClips::Lazy(0, 1);
    const GameClips& clips = options.clips != nullptr ? *options.clips : headlessClips;
    AssignGameClips(*c.audio, clips);
    c.stats = &services.AddComponent<PlayerStatsHandler>(*c.prefs);
    c.tokens = &services.AddComponent<TokenManager>(*c.prefs);
    // Captures the pointer by value, as the listener can run long after this function has
    // returned.
    c.adsManager->m_RewardAdDidFinish.AddListener(
        [tokens = c.tokens] { tokens->HandleRewardedVideoWatch(); });
    // Web requests complete here, before anything that waits for them runs this frame.
    scene.AddSystem(FramePhase::PlatformEvents, [] { HttpClient::Current().Poll(); });

    Entity& boardEntity = scene.CreateEntity("Board Group");
    auto& boards = boardEntity.AddComponent<BoardGroupManager>();
    boards.winningScoreText = Label(scene, boardEntity, "Winning Score");
    boards.playerBoardText = MakeBoardText(scene, boardEntity, "Player Board");
    boards.opponentBoardText = MakeBoardText(scene, boardEntity, "Opponent Board");
    boards.realDiceContainer = c.table.realDiceContainer;
    boards.phantomDiceContainer = c.table.phantomDiceContainer;
    boards.playerBoardManager = MakeBoardManager(c.table, 0);
    boards.opponentBoardManager = MakeBoardManager(c.table, 1);
    c.boardGroup = &boards;

    Entity& networking = scene.CreateEntity("Networking");
    auto& manager = networking.AddComponent<NetworkGameManager>();
    manager.transportFactory = options.transportFactory;
    manager.playerTemplateId = SceneTemplateIds::PLAYER;
    c.networkManager = &manager;
    auto& hud = networking.AddComponent<NetworkManagerHud>();
    hud.manager = &manager;
    c.networkHud = &hud;
    // A connection lost on either end reaches the game in progress, whichever it is by then.
    const auto toGame = [] {
        // A timeout can come with no game running; then there is nothing to tell.
        if (GameHandler::singleton != nullptr) {
            GameHandler::singleton->OnDisconnectHandler();
        }
    };
    manager.m_OnServerTimeout.AddListener(toGame);
    manager.m_OnClientTimeout.AddListener(toGame);

    EntityTemplate player;
    player.name = "Network Player";
    player.tag = std::string(DicePlayer::NETWORK_PLAYER_TAG);
    // The component lambdas run when an entity is made from the template, after this function has
    // returned, so they copy raw pointers to the catalogue and the player data instead of
    // capturing c. Both objects belong to the content.
    player.components.push_back([catalogue = c.catalogue.get(), loader = c.playerData.get()](Entity& e) {
        auto& dicePlayer = e.AddComponent<DicePlayer>();
        dicePlayer.allDiceCollection = catalogue;
        dicePlayer.playerDataLoader = loader;
        dicePlayer.bustPlankTemplate = SceneTemplateIds::BUST_PLANK;
    });
    player.components.push_back([](Entity& e) { e.AddComponent<DiceRoller>(); });
    player.components.push_back([](Entity& e) { e.AddComponent<HumanPlayerInterface>(); });
    player.components.push_back([](Entity& e) { e.AddComponent<NetworkRenamer>(); });
    manager.SpawnTemplates().Register(SceneTemplateIds::PLAYER, player);

    EntityTemplate game;
    game.name = "Game";
    // The listeners are attached to each GameHandler as it is made, so a game started after
    // another reports to the same stats handler without further wiring.
    game.components.push_back(
        [rewards = c.rewards.get(), analytics = c.analytics.get(), stats = c.stats](Entity& e) {
            auto& handler = e.AddComponent<GameHandler>();
            handler.gameRewardsManager = rewards;
            handler.analytics = analytics;
            handler.m_DidWinGame.AddListener(
                [stats](const GameOptions& options) { stats->GameWon(std::any(options)); });
            handler.m_DidLoseGame.AddListener(
                [stats](const GameOptions& options) { stats->GameLost(std::any(options)); });
            handler.m_DidLeaveLate.AddListener(
                [stats](const GameOptions& options) { stats->RecordGame(false, options); });
        });
    game.components.push_back([hud = &hud](Entity& e) {
        auto& setup = e.AddComponent<GameSetup>();
        setup.hideHudOnStart = true;
        setup.networkHud = hud;
    });
    game.components.push_back([](Entity& e) { e.AddComponent<PlayerAgentHandler>(); });
    manager.SpawnTemplates().Register(SceneTemplateIds::GAME, game);
    // Kept in the content because the die links store its address; a local template would be gone
    // by the time a die is made.
    c.phantomTemplate = PhantomDieTemplate(c.tableData);
    DieSceneLinks dieLinks;
    dieLinks.allDiceCollection = c.catalogue.get();
    dieLinks.phantomDiceContainer = c.table.phantomDiceContainer;
    dieLinks.phantomTemplate = &c.phantomTemplate;
    manager.SpawnTemplates().Register(SceneTemplateIds::DIE, DieTemplate(c.tableData, dieLinks));
    // The catalogue is given the same id the die template was registered under; the two have to
    // match.
    c.catalogue->AssignDieTemplate(SceneTemplateIds::DIE);
    manager.SpawnTemplates().Register(
        SceneTemplateIds::BUST_PLANK,
        BustPlankTemplate(c.tableData, clips.FirstVariant(clip_names::PLANK_THROW)));

    auto& creator = networking.AddComponent<GameCreator>();
    creator.networkManager = &manager;
    creator.gameHandlerTemplate = SceneTemplateIds::GAME;
    creator.rewardsManager = c.rewards.get();
    creator.timeServiceAddress = options.timeServiceAddress;
    // The shipped game keeps its happy-hour day; the time service says when it is.
    creator.happyHourEnabled = true;
    // The services entity is older than this one, so the token manager is gone before these Signals are.
    c.tokens->tokenGameStart = &creator.m_TokenGameStart;
    c.tokens->tokenGameDisconnected = &creator.m_TokenGameDisconnected;
    c.gameCreator = &creator;
    return content;
}

HeadlessGame::HeadlessGame(std::uint64_t seed, const SceneOptions& options)
    : scene(std::make_unique<Scene>(clock, seed)) {
    // On a manual clock a background solve would finish after a number of frames that depends on the
    // machine; solved at once, the same seed plays the same frames everywhere.
    ExpertTables::SetSolveMode(BackgroundJob::Mode::Inline);
    // The content stays null when the table data cannot be loaded; the destructor checks for that.
    content = BuildGameScene(*scene, options);
}

HeadlessGame::~HeadlessGame() {
    // The order matters. The physics world was built on the scene, so it goes first; then the
    // scene, whose components hold pointers into the content; the content last, which also
    // releases the global hooks. With the content gone earlier, those components would be torn
    // down holding dangling pointers.
    if (content != nullptr) {
        content->world.reset();
    }
    scene.reset();
    content.reset();
}

GameHandler* HeadlessGame::Game() const {
    return GameHandler::singleton;
}

MatchBot& HeadlessGame::AddBot(PlayerType side, float mistakeRate) {
    Entity& entity = scene->CreateEntity(side == PlayerType::Player ? "Bot (Player)" : "Bot (Opponent)");
    auto& bot = entity.AddComponent<MatchBot>();
    bot.side = side;
    bot.mistakeRate = mistakeRate;
    return bot;
}

void HeadlessGame::Frame() {
    scene->Tick();
}

// The condition is tested before the time, and both before each frame: if it already holds, no
// frame runs and the result is true even with no time left. The limit is a strict greater-than, so
// with a limit of 10 a run at exactly 10.0 seconds gets one more frame.
bool HeadlessGame::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const double start = scene->Time().realTime;
    while (!done()) {
        if (scene->Time().realTime - start > maxSeconds) {
            return false;
        }
        Frame();
    }
    return true;
}

// Waits in two stages, for a game to be in progress and then for its win or loss signal, both on
// one time budget. The listeners write into a local, so they must not stay on a living handler
// after this call. If no game starts in time, the winner stays empty and the counters and final
// state keep their defaults.
HeadlessGameResult HeadlessGame::RunUntilGameEnds(double maxSeconds) {
    HeadlessGameResult result;
    const double start = scene->Time().realTime;
    const bool started = RunUntil([this] { return Game() != nullptr && Game()->gameInProgress; }, maxSeconds);
    std::optional<PlayerType> shown;
    ListenerId won = 0;
    ListenerId lost = 0;
    GameHandler* watched = started ? Game() : nullptr;
    if (started) {
        // The results as this device shows them: the host's person plays Player.
        won = Game()->m_DidWinGame.AddListener([&shown](const GameOptions&) { shown = PlayerType::Player; });
        lost =
            Game()->m_DidLoseGame.AddListener([&shown](const GameOptions&) { shown = PlayerType::Opponent; });
    }
    // What the first stage left over: with 60 seconds allowed and 5 spent waiting for the start,
    // 55 remain for the game.
    const double left = maxSeconds - (scene->Time().realTime - start);
    result.finished = started && RunUntil([&shown] { return shown.has_value(); }, left);
    result.winner = shown;
    // Only while it is still the game: a restart or a leave destroys it.
    if (GameHandler* handler = Game(); handler != nullptr && handler == watched) {
        result.counters = handler->counters;
        result.finalState = handler->gameStateStruct;
        handler->m_DidWinGame.RemoveListener(won);
        handler->m_DidLoseGame.RemoveListener(lost);
    }
    // Covers the wait for the start as well as the game, in the scene's real time.
    result.seconds = scene->Time().realTime - start;
    return result;
}

}  // namespace sixdice
