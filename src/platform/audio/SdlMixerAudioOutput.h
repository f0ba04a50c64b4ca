#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"

struct Mix_Chunk;

namespace sixdice {

// The sound card through SDL2_mixer: every Play takes a free mixer channel, so clips overlap; when all
// channels are busy the oldest sound gives way. Only one can be open at a time (the mixer is global).
class SdlMixerAudioOutput final : public AudioOutput {
public:
    struct Settings {
        int frequency = 44100;
        int mixChannels = 32;      // sounds that can overlap
        int bufferSamples = 1024;  // latency against underruns
    };

    // The mixer output, or a silent NullAudioOutput with a logged warning when no device opens
    // (no sound card, SDL_AUDIODRIVER naming a missing driver, a second output).
    static std::unique_ptr<AudioOutput> Open(const Settings& settings);
    static std::unique_ptr<AudioOutput> Open() { return Open(Settings{}); }

    ~SdlMixerAudioOutput() override;
    SdlMixerAudioOutput(const SdlMixerAudioOutput&) = delete;
    SdlMixerAudioOutput& operator=(const SdlMixerAudioOutput&) = delete;

    // Converts clips to the device format now, so the first Play of each costs nothing.
    void Preload(std::span<const AudioClipPtr> clips);
    void Play(const AudioClipPtr& clip, float volume) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return masterVolume_; }

    size_t LoadedClipCount() const { return chunks_.size(); }

private:
    struct LoadedChunk {
        AudioClipPtr clip;  // keeps the key's address valid
        std::vector<std::uint8_t> data;
        Mix_Chunk* chunk = nullptr;
    };

    SdlMixerAudioOutput(int frequency, std::uint16_t format, int channels);
    LoadedChunk* Load(const AudioClipPtr& clip);

    int frequency_;
    std::uint16_t format_;
    int channels_;
    float masterVolume_ = 1.0f;
    std::unordered_map<const AudioClip*, LoadedChunk> chunks_;
};

}  // namespace sixdice
