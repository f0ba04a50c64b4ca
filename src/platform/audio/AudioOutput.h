#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sixdice {

// Samples made once, when first asked for, on whichever thread asks first; others asking meanwhile wait.
class LazySamples {
public:
    explicit LazySamples(std::function<std::vector<float>()> make) : make_(std::move(make)) {}
    const std::vector<float>& Get() const;

private:
    mutable std::once_flag once_;
    mutable std::function<std::vector<float>()> make_;
    mutable std::vector<float> samples_;
};

// A sound to play: mono samples in [-1, 1]. Clips are made in code, either at once (`samples`) or when
// first played (`lazy`), never authored as files.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    std::shared_ptr<const LazySamples> lazy;

    const std::vector<float>& Samples() const { return lazy ? lazy->Get() : samples; }
    float Duration() const {
        return sampleRate > 0 ? static_cast<float>(Samples().size()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// One output playing overlapping one-shot clips, each at its own volume (0..1) times the master volume.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(const AudioClipPtr& clip, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;
    // False for an output that only pretends: nothing needs the clips' samples then.
    virtual bool MakesSound() const { return true; }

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
    bool MakesSound() const override { return false; }

    const std::vector<PlayRecord>& Plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }

private:
    std::vector<PlayRecord> plays_;
    float masterVolume_ = 1.0f;
};

}  // namespace sixdice
