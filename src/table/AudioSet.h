#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/core/DataAsset.h"
#include "platform/core/Signal.h"

namespace sixdice {

using PlayAudioClip = Signal<const AudioClipPtr&, float>;

// A shared asset any authored control can raise to play a clip on the game's audio output.
class AudioSet : public DataAsset {
public:
    using DataAsset::DataAsset;

    PlayAudioClip m_PlayAudioClip;

    void PlayClip(const AudioClipPtr& audioClip) { m_PlayAudioClip.Invoke(audioClip, 1.0f); }
};

}  // namespace sixdice
