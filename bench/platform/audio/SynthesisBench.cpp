#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio/GameClips.h"

namespace sixdice {
namespace {

// What start-up pays for every sound of the game.
void BM_SynthesizeAllClips(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        const GameClips clips = GameClips::Synthesize(1);
        samples = 0;
        for (const AudioClipPtr& clip : clips.AllClips()) {
            samples += clip->samples.size();
        }
        benchmark::DoNotOptimize(samples);
    }
    state.counters["clips"] =
        static_cast<double>(GameClips::FamilyNames().size() * GameClips::DEFAULT_VARIANTS);
    state.counters["audioSeconds"] = static_cast<double>(samples) / GameClips::DEFAULT_SAMPLE_RATE;
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

void BM_SynthesizeOneFamily(benchmark::State& state) {
    const std::string_view family = GameClips::FamilyNames()[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(family));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameClips::SynthesizeVariant(family, 0, 1).samples.data());
    }
}
BENCHMARK(BM_SynthesizeOneFamily)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixdice
