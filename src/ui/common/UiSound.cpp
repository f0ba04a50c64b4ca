/*
 * Sends one-shot clips to a replaceable player, or to the current audio output when none is set.
 */
#include "ui/common/UiSound.h"

#include <utility>

namespace sixdice {

namespace {
UiSound::Player& CurrentPlayer() {
    // Created on first use, so it exists whenever SetPlayer is called.
    static UiSound::Player player;
    return player;
}
}  // namespace

void UiSound::PlayOneShot(const AudioClipPtr& clip, float volume) {
    if (!clip) {
        return;
    }
    if (const UiSound::Player& player = CurrentPlayer()) {
        player(clip, volume);
        return;
    }
    AudioOutput::Current().Play(clip, volume);
}

void UiSound::SetPlayer(Player player) {
    CurrentPlayer() = std::move(player);
}

}  // namespace sixdice
