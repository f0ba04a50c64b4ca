/*
 * Runs a batch of games one after another and collects a SimGame for each. RunSimulation works out
 * the seed and the data folder, then passes each game either to PlayFair, which uses the engine
 * without a table, or to PlayOne, which builds a whole headless device and lets bots play on it.
 * Both take their rules from OptionsOf and let ChooseSeats adjust the first turn. When a record
 * folder is set, they put the game's record in the result and RunSimulation writes it before the
 * next game starts.
 */
#include "app/sim/Simulation.h"

#include <ctime>
#include <random>
#include <string>

#include <unistd.h>

#include "app/scene/GameScene.h"
#include "app/scene/MatchBot.h"
#include "app/sim/FairDiceGame.h"
#include "match/GameCreator.h"
#include "match/GameRecorder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace sixdice {

namespace {

// A private folder for one run's player files, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // Process id and a random number together keep simulators that run at the same time out of
        // each other's folders.
        path_ = std::filesystem::temp_directory_path() /
                ("sixdice-sim-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor;
        // leftovers simply stay in the temporary directory.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// CPU time of the whole process, all threads included, not elapsed time. 2 s and 500000000 ns give
// 2.5.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

GameOptions OptionsOf(const SimOptions& options) {
    switch (options.mode) {
        case SimMode::Quick:
            return GameOptions::QuickGame();
        case SimMode::Custom:
            return GameOptions::CustomGame(options.winningScore, options.firstTurn, options.pointsToStart,
                                           options.komi);
        case SimMode::SplitScreen:
            return GameOptions::SplitScreen();
    }
    return GameOptions::QuickGame();
}

// The options of game `index`, and who throws first when the simulator fixes it.
std::optional<PlayerType> ChooseSeats(const SimOptions& options, int index, GameOptions& game) {
    // Changes `game` in place: index 0 goes to Player, index 1 to Opponent, index 2 to Player
    // again, whatever first turn was configured.
    if (options.alternateSeats) {
        game.firstTurn = index % 2 == 0 ? FirstTurn::Player : FirstTurn::Opponent;
    }
    if (game.firstTurn == FirstTurn::Random) {
        // Nothing means the game itself will draw the first thrower, so it cannot be told from the
        // options.
        return std::nullopt;
    }
    return game.firstTurn == FirstTurn::Opponent ? PlayerType::Opponent : PlayerType::Player;
}

void StartGame(GameCreator& creator, const SimOptions& options, const GameOptions& game) {
    // The plain starts unless a setting differs from what they would use.
    const GameOptions plain = OptionsOf(options);
    // Quick and split-screen starts take no options, so a changed first turn or an opponent other
    // than Basic has to go through StartCustomGame, or it would be lost.
    const bool asConfigured = game.firstTurn == plain.firstTurn && game.difficulty == AIDifficulty::Basic;
    if (asConfigured && options.mode == SimMode::Quick) {
        creator.StartQuickGame();
    } else if (asConfigured && options.mode == SimMode::SplitScreen) {
        creator.StartSplitScreenGame();
    } else {
        creator.StartCustomGame(game);
    }
}

SimGame PlayFair(const SimOptions& options, std::uint64_t seed, int index) {
    GameOptions game = OptionsOf(options);
    // The return value is not needed here: the fair game reports who really threw first, even when
    // that was drawn at random.
    ChooseSeats(options, index, game);
    Random random(seed);
    GameRecord record;
    const bool recording = !options.recordFolder.empty();
    const FairDiceGameResult result =
        PlayFairDiceGame(game, options.player, options.opponent, random, recording ? &record : nullptr);
    SimGame out;
    if (recording) {
        // The engine sees only a Random and not its seed, so the seed is added to the record here.
        record.seed = seed;
        out.record = std::move(record);
    }
    out.finished = result.finished;
    if (result.finished) {
        out.winner = result.winner;
    }
    out.firstPlayer = result.firstPlayer;
    out.counters = result.counters;
    out.winningScore = result.finalState.gameOptions.winningScore;
    out.playerBanked = result.finalState.playerPoints.bankedPoints;
    out.opponentBanked = result.finalState.opponentPoints.bankedPoints;
    return out;
}

SimGame PlayOne(const SimOptions& options, std::uint64_t seed, int index,
                const std::filesystem::path& dataFolder) {
    SceneOptions sceneOptions;
    sceneOptions.dataFolder = dataFolder;
    HeadlessGame device(seed, sceneOptions);
    SimGame game;
    if (!device.Ok()) {
        Log::Error("The simulator could not build the game scene");
        // The result goes back as constructed: it counts as unfinished, and if records were asked
        // for, as an unwritten one.
        return game;
    }
    SaveFailureCount failures;
    failures.Watch(device.Content().playerData->m_SaveDidFail);
    failures.Watch(device.Content().prefs->m_SaveDidFail);
    device.AddBot(PlayerType::Player).difficulty = options.player;
    GameOptions gameOptions = OptionsOf(options);
    // Split screen has two human sides, so each needs a bot. In the other modes the game's own
    // computer plays Opponent and gets its strength through the game options.
    if (options.mode == SimMode::SplitScreen) {
        device.AddBot(PlayerType::Opponent).difficulty = options.opponent;
    } else {
        gameOptions.difficulty = options.opponent;
    }
    game.firstPlayer = ChooseSeats(options, index, gameOptions);
    GameRecorder* recorder = nullptr;
    if (!options.recordFolder.empty()) {
        // Added before the game starts, so that it is already in the scene for the first throw.
        recorder = &device.GetScene().CreateEntity("GameRecorder").AddComponent<GameRecorder>();
    }
    // The start lock-out and the host start run on the first frames.
    device.Frame();
    StartGame(*device.Content().gameCreator, options, gameOptions);
    const HeadlessGameResult result = device.RunUntilGameEnds(options.maxGameSeconds);
    game.finished = result.finished;
    game.winner = result.winner;
    game.counters = result.counters;
    game.simSeconds = result.seconds;
    game.winningScore = result.finalState.gameOptions.winningScore;
    game.playerBanked = result.finalState.playerPoints.bankedPoints;
    game.opponentBanked = result.finalState.opponentPoints.bankedPoints;
    if (recorder != nullptr && recorder->Record()) {
        // Copied out because the recorder belongs to the device's scene, which ends with this
        // function.
        game.record = *recorder->Record();
        game.record->seed = seed;
    }
    game.failedSaves = failures.Count();
    game.saveFailure = failures.LatestText();
    return game;
}

bool WriteRecord(const std::filesystem::path& folder, int index, const GameRecord& record) {
    FileSystem& fs = FileSystem::Disk();
    const std::filesystem::path file = folder / ("game-" + std::to_string(index + 1) + ".sdrec");
    // If the folder cannot be created, the write is not tried. Both failures log the same error
    // and return false for the caller to count.
    if (!fs.CreateDirectories(folder) || !WriteFileAtomic(fs, file, record.ToText())) {
        Log::Error("Cannot write the game record " + file.string());
        return false;
    }
    return true;
}

}  // namespace

SimReport RunSimulation(const SimOptions& options) {
    const double cpuStart = ProcessCpuSeconds();
    // Lives until the function returns, because `folder` may refer to the path inside it and the
    // physics games of the run share that folder.
    std::optional<ScratchFolder> scratch;
    if (options.dataFolder.empty()) {
        scratch.emplace();
    }
    const std::filesystem::path& folder = scratch ? scratch->Path() : options.dataFolder;
    SimReport report;
    for (int i = 0; i < options.games; ++i) {
        // With seed 100 the third game, index 2, plays with seed 102. With alternating seats the
        // index also decides who throws first, so the seed alone does not describe a game.
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(i);
        report.games.push_back(options.dice == SimDice::Fair ? PlayFair(options, seed, i)
                                                             : PlayOne(options, seed, i, folder));
        // Refers into report.games, which the next push_back may move, so it is used only within
        // this pass of the loop.
        const std::optional<GameRecord>& record = report.games.back().record;
        if (!options.recordFolder.empty() && (!record || !WriteRecord(options.recordFolder, i, *record))) {
            ++report.unwrittenRecords;
        }
    }
    report.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    return report;
}

}  // namespace sixdice
