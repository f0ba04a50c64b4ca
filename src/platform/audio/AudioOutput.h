#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sixdice {

// A sound to play: mono samples in [-1, 1]. Clips are made in code at start-up, never loaded from files.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    float Duration() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// One output playing overlapping one-shot clips, each at its own volume (0..1) times the master volume.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(const AudioClipPtr& clip, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;

    // The output the game plays through; a silent one until the app installs a real one.
    static AudioOutput& Current();
    static void SetCurrent(AudioOutput* output);
};

// Plays nothing and remembers what it was asked to play, for headless runs and tests.
class NullAudioOutput final : public AudioOutput {
public:
    struct PlayRecord {
        std::string clipName;
        float volume;
    };

    void Play(const AudioClipPtr& clip, float volume) override {
        plays_.push_back(PlayRecord{clip ? clip->name : std::string(), volume});
    }
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    float MasterVolume() const override { return masterVolume_; }

    const std::vector<PlayRecord>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }

private:
    std::vector<PlayRecord> plays_;
    float masterVolume_ = 1.0f;
};

}  // namespace sixdice
