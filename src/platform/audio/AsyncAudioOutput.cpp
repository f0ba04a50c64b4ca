/*
 * Stands in for an audio output while the real one opens through a future, then forwards to it.
 * Poll and WaitUntilOpen both lead to Take, which consumes the future once and leaves output_ set,
 * to a silent output if opening failed.
 */
#include "platform/audio/AsyncAudioOutput.h"

#include <chrono>

#include "platform/core/Log.h"

namespace sixdice {

#ifdef __EMSCRIPTEN__
// A page has one thread: the output opens on the first Poll, between frames, once the first is shown.
constexpr std::launch OPEN_POLICY = std::launch::deferred;
#else
constexpr std::launch OPEN_POLICY = std::launch::async;
#endif

AsyncAudioOutput::AsyncAudioOutput(Opener open) : opening_(std::async(OPEN_POLICY, std::move(open))) {}

AsyncAudioOutput::~AsyncAudioOutput() {
    if (opening_.valid()) {
        opening_.wait();
    }
}

bool AsyncAudioOutput::Poll() {
    // A deferred future reports deferred and not timeout, so on a page the first Poll goes on to
    // Take, whose get() runs the opener.
    if (output_ == nullptr && opening_.valid() &&
        opening_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
        Take();
    }
    return output_ != nullptr;
}

void AsyncAudioOutput::WaitUntilOpen() {
    if (output_ == nullptr && opening_.valid()) {
        opening_.wait();
        Take();
    }
}

void AsyncAudioOutput::Take() {
    try {
        output_ = opening_.get();
    } catch (const std::exception& error) {
        Log::Warning(std::string("Audio: the output did not open (") + error.what() + "); playing no sound");
    }
    if (output_ == nullptr) {
        output_ = std::make_unique<NullAudioOutput>();
    }
    // A volume asked for before the output opened wins; otherwise the output's own is taken over,
    // so MasterVolume() reports what is in use.
    if (masterVolumeSet_) {
        output_->SetMasterVolume(masterVolume_);
    } else {
        masterVolume_ = output_->MasterVolume();
    }
}

void AsyncAudioOutput::Play(const AudioClipPtr& clip, float volume) {
    if (Poll()) {
        output_->Play(clip, volume);
    }
}

void AsyncAudioOutput::SetMasterVolume(float volume) {
    masterVolume_ = volume;
    masterVolumeSet_ = true;
    if (Poll()) {
        output_->SetMasterVolume(volume);
    }
}

bool AsyncAudioOutput::MakesSound() const {
    return output_ != nullptr && output_->MakesSound();
}

}  // namespace sixdice
