#include "platform/audio/AlsaMessages.h"

#include <alsa/asoundlib.h>

namespace sixdice {

namespace {
void Ignore(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void SilenceAlsaLibraryMessages() {
    // SDL loads the same libasound.so.2 later, so the handler is the one its probing meets.
    snd_lib_error_set_handler(&Ignore);
}

}  // namespace sixdice
