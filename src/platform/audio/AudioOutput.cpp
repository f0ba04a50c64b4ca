/*
 * Keeps the current output in one static pointer and fills lazy samples on demand. The pointer
 * does not own its output, so SetCurrent needs another output or null before that one is
 * destroyed.
 */
#include "platform/audio/AudioOutput.h"

namespace sixdice {

namespace {
AudioOutput*& CurrentSlot() {
    static AudioOutput* output = nullptr;
    return output;
}
}  // namespace

AudioOutput& AudioOutput::Current() {
    if (CurrentSlot() == nullptr) {
        static NullAudioOutput silent;
        return silent;
    }
    return *CurrentSlot();
}

void AudioOutput::SetCurrent(AudioOutput* output) {
    CurrentSlot() = output;
}

const std::vector<float>& LazySamples::Get() const {
    // If make_ throws, the flag stays unset and the next caller tries again; after success,
    // clearing make_ frees what it captured.
    std::call_once(once_, [this] {
        samples_ = make_();
        make_ = nullptr;
    });
    return samples_;
}

}  // namespace sixdice
