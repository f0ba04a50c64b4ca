#pragma once

#include <functional>
#include <future>
#include <memory>

#include "platform/audio/AudioOutput.h"

namespace sixdice {

// An output opened on a worker thread, so the first frame does not wait for the sound card: opening
// one, or finding there is none, takes about a tenth of a second. Until it is open it plays nothing and
// makes no sound; the volume set meanwhile is passed on. Used from one thread, the one that made it.
class AsyncAudioOutput final : public AudioOutput {
public:
    using Opener = std::function<std::unique_ptr<AudioOutput>()>;

    // `open` runs on the worker; what it returns is played through from then on (a silent output
    // when it returns none or throws).
    explicit AsyncAudioOutput(Opener open);
    // Waits for the worker, so the opened output is closed here and not left behind.
    ~AsyncAudioOutput() override;
    AsyncAudioOutput(const AsyncAudioOutput&) = delete;
    AsyncAudioOutput& operator=(const AsyncAudioOutput&) = delete;

    // Takes the output if the worker is done; true once it is open. Never waits.
    bool Poll();
    // Waits for the worker and takes its output.
    void WaitUntilOpen();

    void Play(const AudioClipPtr& clip, float volume) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return masterVolume_; }
    bool MakesSound() const override;

private:
    void Take();

    std::future<std::unique_ptr<AudioOutput>> opening_;
    std::unique_ptr<AudioOutput> output_;
    bool masterVolumeSet_ = false;
    float masterVolume_ = 1.0f;
};

}  // namespace sixdice
