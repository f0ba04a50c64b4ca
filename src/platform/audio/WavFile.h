#pragma once

#include <string>

#include "platform/audio/AudioOutput.h"

namespace sixdice {

// A clip as a 16-bit mono PCM WAV file, for listening to synthesised sounds outside the game.
std::string EncodeWav(const AudioClip& clip);

}  // namespace sixdice
