#include "platform/audio/AlsaMessages.h"

namespace sixdice {

// SDL's WebAudio has no ALSA under it: nothing prints.
void SilenceAlsaLibraryMessages() {}

}  // namespace sixdice
