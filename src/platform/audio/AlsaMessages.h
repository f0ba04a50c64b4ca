#pragma once

namespace sixdice {

// ALSA's library prints its own lines to stderr while SDL probes for a device (nine of them when
// there is no sound card); the game says what it needs to in one warning of its own.
void SilenceAlsaLibraryMessages();

}  // namespace sixdice
