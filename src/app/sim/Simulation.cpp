#include "app/sim/Simulation.h"

#include <ctime>
#include <random>
#include <string>

#include <unistd.h>

#include "app/scene/GameScene.h"
#include "match/GameCreator.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

// A private folder for one run's player files, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("sixdice-sim-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void StartGame(GameCreator& creator, const SimOptions& options) {
    switch (options.mode) {
        case SimMode::Quick:
            creator.StartQuickGame();
            break;
        case SimMode::Custom:
            creator.StartCustomGame(GameOptions::CustomGame(options.winningScore, options.firstTurn,
                                                            options.pointsToStart, options.komi));
            break;
        case SimMode::SplitScreen:
            creator.StartSplitScreenGame();
            break;
    }
}

SimGame PlayOne(const SimOptions& options, std::uint64_t seed, const std::filesystem::path& dataFolder) {
    SceneOptions sceneOptions;
    sceneOptions.dataFolder = dataFolder;
    HeadlessGame device(seed, sceneOptions);
    SimGame game;
    if (!device.Ok()) {
        Log::Error("The simulator could not build the game scene");
        return game;
    }
    device.AddBot(PlayerType::Player);
    if (options.mode == SimMode::SplitScreen) {
        device.AddBot(PlayerType::Opponent);
    }
    // The start lock-out and the host start run on the first frames.
    device.Frame();
    StartGame(*device.Content().gameCreator, options);
    const HeadlessGameResult result = device.RunUntilGameEnds(options.maxGameSeconds);
    game.finished = result.finished;
    game.winner = result.winner;
    game.counters = result.counters;
    game.simSeconds = result.seconds;
    game.winningScore = result.finalState.gameOptions.winningScore;
    game.playerBanked = result.finalState.playerPoints.bankedPoints;
    game.opponentBanked = result.finalState.opponentPoints.bankedPoints;
    return game;
}

}  // namespace

SimReport RunSimulation(const SimOptions& options) {
    const double cpuStart = ProcessCpuSeconds();
    std::optional<ScratchFolder> scratch;
    if (options.dataFolder.empty()) {
        scratch.emplace();
    }
    const std::filesystem::path& folder = scratch ? scratch->Path() : options.dataFolder;
    SimReport report;
    for (int i = 0; i < options.games; ++i) {
        report.games.push_back(PlayOne(options, options.seed + static_cast<std::uint64_t>(i), folder));
    }
    report.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    return report;
}

}  // namespace sixdice
