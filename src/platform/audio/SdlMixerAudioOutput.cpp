/*
 * Plays clips through SDL2_mixer, whose device and channels are global to the process. Open starts
 * SDL audio and then the mixer, and the destructor takes both down in reverse. Preload and Play
 * both go through Load, which converts a clip's mono floats to the format the device really opened
 * with and keeps the result in chunks_ until the output is destroyed. A later Play of the same
 * clip object therefore only has to pick a channel and a volume.
 */
#include "platform/audio/SdlMixerAudioOutput.h"

#include "platform/audio/MixHeadroom.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/audio/AlsaMessages.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
// Set only once the mixer is open and cleared at the end of the destructor, so a failed Open can
// be tried again.
bool& OutputOpen() {
    static bool open = false;
    return open;
}

int MixerVolume(float volume) {
    if (std::isnan(volume)) {
        return 0;
    }
    // Maps 0..1 onto the mixer's 0..128: 0.7 gives 89.6, rounded to 90. NaN is caught above
    // because clamp would let it through.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::unique_ptr<AudioOutput> Silent(const std::string& why) {
    Log::Warning("Audio: " + why + "; playing no sound");
    return std::make_unique<NullAudioOutput>();
}
}  // namespace

std::unique_ptr<AudioOutput> SdlMixerAudioOutput::Open(const Settings& settings) {
    if (OutputOpen()) {
        return Silent("a sound output is already open");
    }
    SilenceAlsaLibraryMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Silent(std::string("no audio device (") + SDL_GetError() + ")");
    }
    if (Mix_OpenAudio(settings.frequency, AUDIO_S16SYS, 2, std::max(settings.bufferSamples, 64)) != 0) {
        // Copied before the shutdown, since later SDL calls may overwrite the shared error text.
        const std::string error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Silent("the audio device did not open (" + error + ")");
    }
    Mix_AllocateChannels(std::max(settings.mixChannels, 1));
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may open with other values than those requested, and Load must convert to the
    // real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    OutputOpen() = true;
    Log::Info("Audio: " + std::to_string(frequency) + " Hz, " + std::to_string(channels) +
              " channels, driver " + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return std::unique_ptr<AudioOutput>(new SdlMixerAudioOutput(frequency, format, channels));
}

SdlMixerAudioOutput::SdlMixerAudioOutput(int frequency, std::uint16_t format, int channels)
    : frequency_(frequency), format_(format), channels_(channels) {}

SdlMixerAudioOutput::~SdlMixerAudioOutput() {
    if (&AudioOutput::Current() == this) {
        AudioOutput::SetCurrent(nullptr);
    }
    // Playback stops before any chunk is freed, because the channels read straight from the
    // buffers in chunks_.
    Mix_HaltChannel(-1);
    for (auto& [clip, loaded] : chunks_) {
        Mix_FreeChunk(loaded.chunk);
    }
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    OutputOpen() = false;
}

SdlMixerAudioOutput::LoadedChunk* SdlMixerAudioOutput::Load(const AudioClipPtr& clip) {
    if (auto found = chunks_.find(clip.get()); found != chunks_.end()) {
        return &found->second;
    }
    const std::vector<float>& samples = clip->Samples();
    if (clip->sampleRate <= 0 || samples.empty()) {
        Log::Error("Audio: clip \"" + clip->name + "\" has no samples to play");
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip->sampleRate, format_, static_cast<Uint8>(channels_),
                          frequency_) < 0) {
        Log::Error("Audio: cannot convert clip \"" + clip->name + "\" (" + SDL_GetError() + ")");
        return nullptr;
    }
    LoadedChunk loaded;
    loaded.clip = clip;
    const size_t inputBytes = samples.size() * sizeof(float);
    cvt.len = static_cast<int>(inputBytes);
    // SDL converts in place, so the buffer must hold the largest intermediate size, len_mult times
    // the input.
    loaded.data.resize(inputBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    auto* floats = reinterpret_cast<float*>(loaded.data.data());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float s = samples[i];
        floats[i] = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    }
    size_t outputBytes = inputBytes;
    if (cvt.needed) {
        cvt.buf = loaded.data.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("Audio: cannot convert clip \"" + clip->name + "\" (" + SDL_GetError() + ")");
            return nullptr;
        }
        outputBytes = static_cast<size_t>(cvt.len_cvt);
    }
    // Shrinks to the converted size: 1000 samples enter as 4000 bytes and leave as 1000 x 2 x 2 =
    // 4000 for 16-bit stereo at the same rate. This must come before the next line, which hands
    // out the data pointer.
    loaded.data.resize(outputBytes);
    // The chunk points into loaded.data without copying it. Moving the vector into the map keeps
    // its storage, so the pointer stays good.
    loaded.chunk = Mix_QuickLoad_RAW(loaded.data.data(), static_cast<Uint32>(loaded.data.size()));
    if (loaded.chunk == nullptr) {
        Log::Error("Audio: cannot load clip \"" + clip->name + "\" (" + Mix_GetError() + ")");
        return nullptr;
    }
    // Map elements stay put when the table grows, so the returned pointer outlives later loads.
    // Failures are not stored, so a clip that fails is tried and logged again on the next call.
    return &chunks_.emplace(clip.get(), std::move(loaded)).first->second;
}

void SdlMixerAudioOutput::Preload(std::span<const AudioClipPtr> clips) {
    for (const AudioClipPtr& clip : clips) {
        if (clip) {
            Load(clip);
        }
    }
}

void SdlMixerAudioOutput::Play(const AudioClipPtr& clip, float volume) {
    if (!clip) {
        Log::Warning("Audio: asked to play no clip");
        return;
    }
    LoadedChunk* loaded = Load(clip);
    if (loaded == nullptr) {
        return;
    }
    // Counted before the new clip starts: with 3 sounding at volume 1, the gain is 0.7 / sqrt(4) =
    // 0.35, a mixer volume of 45.
    const int sounding = Mix_Playing(-1);
    // Choosing the channel first lets its volume be set before the clip starts, never a moment later.
    int channel = Mix_GroupAvailable(-1);
    if (channel == -1) {
        channel = Mix_GroupOldest(-1);
        if (channel == -1) {
            return;
        }
        Mix_HaltChannel(channel);
    }
    // Set for every clip, since a channel keeps the volume of the sound it played before.
    Mix_Volume(channel, MixerVolume(MixHeadroom::Gain(volume, sounding)));
    if (Mix_PlayChannel(channel, loaded->chunk, 0) == -1) {
        Log::Warning("Audio: clip \"" + clip->name + "\" did not start (" + Mix_GetError() + ")");
    }
}

void SdlMixerAudioOutput::SetMasterVolume(float volume) {
    masterVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // Applied on top of the channel volumes, so sounds already playing follow the change too.
    Mix_MasterVolume(MixerVolume(masterVolume_));
}

}  // namespace sixdice
