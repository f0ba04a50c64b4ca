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

}  // namespace sixdice
