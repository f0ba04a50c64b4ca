#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Random.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerDataInterface.h"

namespace sixdice {
namespace {

// Every screen refresh reloads the file, so a load of a full collection is the figure that matters.
struct FullCollection {
    // The random number and the process id in the folder name keep runs at the same time apart.
    FullCollection()
        : folder(
              std::filesystem::temp_directory_path() /
              ("sixdice-bench-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()))),
          catalogue(DiceCollection::LoadAuthored()),
          analytics(sink),
          playerData(*catalogue, analytics, FileSystem::Disk(), folder) {
        PlayerData record("", *catalogue->defaultDie);
        for (const CollectibleDie* die : catalogue->collectibleDice) {
            // The record was constructed with the default die, so only the others are added, six
            // of each.
            if (die != catalogue->defaultDie) {
                record.diceCollection.emplace_back(die->id, 6);
            }
        }
        playerData.Save(record);
    }
    ~FullCollection() { std::filesystem::remove_all(folder); }

    // The order matters: analytics refers to the sink, and playerData takes the catalogue,
    // analytics and folder, so those must be constructed first and destroyed last.
    std::filesystem::path folder;
    NullAnalyticsSink sink;
    std::unique_ptr<DiceCollection> catalogue;
    AnalyticsService analytics;
    PlayerDataInterface playerData;
};

void BM_LoadFullCollection(benchmark::State& state) {
    FullCollection fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.playerData.Load(false));
    }
}
BENCHMARK(BM_LoadFullCollection);

void BM_SaveFullCollection(benchmark::State& state) {
    FullCollection fixture;
    // Loaded once outside the loop, so that only the saving is timed.
    const PlayerData record = fixture.playerData.Load(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.playerData.Save(record));
    }
}
BENCHMARK(BM_SaveFullCollection);

// A change the way the game makes one: under the lock, load what is on disk, change, write, sync.
void BM_UpdateFullCollection(benchmark::State& state) {
    FullCollection fixture;
    const std::string id = fixture.catalogue->collectibleDice.back()->id;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture.playerData.Update([&id](PlayerData& record) { record.playDiceIds.at(0) = id; }));
    }
}
BENCHMARK(BM_UpdateFullCollection);

// A game counted in the statistics: the preferences read, changed and written under their lock.
void BM_PrefsCountAGame(benchmark::State& state) {
    FullCollection fixture;
    PrefsStore prefs(FileSystem::Disk(), fixture.folder / PrefsStore::FILE_NAME);
    for (int i = 0; i < 14; ++i) {
        prefs.SetInt("setting." + std::to_string(i), i);
    }
    prefs.Flush();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            prefs.Update([](PrefsStore& p) { p.SetInt("games", p.GetInt("games") + 1); }));
    }
}
BENCHMARK(BM_PrefsCountAGame);

// Six of every die owned: the roll reads the file but never writes it.
void BM_RewardRollWithFullCollection(benchmark::State& state) {
    FullCollection fixture;
    // A fixed seed, so that every run starts from the same random sequence.
    Random random(1);
    GameRewardsManager rewards(fixture.playerData, *fixture.catalogue, random);
    rewards.LoadAuthoredValues();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rewards.RollForPlayerReward({}));
    }
}
BENCHMARK(BM_RewardRollWithFullCollection);

}  // namespace
}  // namespace sixdice
