/*
 * Measures the two stages that game sounds go through: synthesis into samples, for the full set
 * and for single families, and loading into the SDL mixer. The mixer benchmark prepares its clips
 * before the loop, so the stages are timed apart.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/audio/GameClips.h"
#include "platform/audio/SdlMixerAudioOutput.h"

namespace sixdice {
namespace {

// What start-up pays for every sound of the game.
void BM_SynthesizeAllClips(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        const GameClips clips = GameClips::Synthesize(1);
        // Reset in each iteration, so the counters describe one full set and not the sum over
        // iterations.
        samples = 0;
        for (const AudioClipPtr& clip : clips.AllClips()) {
            samples += clip->samples.size();
        }
        benchmark::DoNotOptimize(samples);
    }
    state.counters["clips"] =
        static_cast<double>(GameClips::FamilyNames().size() * GameClips::DEFAULT_VARIANTS);
    // Length of the audio, not time spent: at a rate of 48000, for example, 96000 samples would be
    // 2 seconds.
    state.counters["audioSeconds"] = static_cast<double>(samples) / GameClips::DEFAULT_SAMPLE_RATE;
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

void BM_SynthesizeOneFamily(benchmark::State& state) {
    // The argument is an index into the family names, and the label shows the name in the results.
    const std::string_view family = GameClips::FamilyNames()[static_cast<size_t>(state.range(0))];
    state.SetLabel(std::string(family));
    for (auto _ : state) {
        benchmark::DoNotOptimize(GameClips::SynthesizeVariant(family, 0, 1).samples.data());
    }
}
// DenseRange includes both ends, so this makes 15 runs and needs at least 15 families.
BENCHMARK(BM_SynthesizeOneFamily)->DenseRange(0, 14)->Unit(benchmark::kMicrosecond);

// Start-up's other half: every clip converted to the device format (the dummy device, no sound card).
void BM_ConvertAllClipsForTheMixer(benchmark::State& state) {
    // Must be set before the output is opened, when SDL picks its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const GameClips clips = GameClips::Synthesize(1);
    const auto all = clips.AllClips();
    for (auto _ : state) {
        // A new output in each iteration starts without clips loaded by the one before; opening
        // and closing it is part of the measured time.
        auto output = SdlMixerAudioOutput::Open();
        auto* mixer = dynamic_cast<SdlMixerAudioOutput*>(output.get());
        // The cast gives null both when nothing was opened and when the output is of another type.
        if (mixer == nullptr) {
            state.SkipWithError("the dummy audio driver did not open");
            break;
        }
        mixer->Preload(all);
        benchmark::DoNotOptimize(mixer->LoadedClipCount());
    }
}
BENCHMARK(BM_ConvertAllClipsForTheMixer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixdice
