/*
 * Plays sounds by two routes into one audio output. PlaySound maps a type to its clip list, drops
 * quick repeats and picks a random variant, while PlayClip passes on a given clip, which is also
 * how clips signalled by the audio set arrive. Awake must run before PlaySound, since it sets the
 * output and fills the dictionary.
 */
#include "table/GameAudioController.h"

#include <string>

#include "platform/audio/GameClips.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "table/AudioSet.h"

namespace sixdice {

GameAudioController* GameAudioController::singleton = nullptr;

void GameAudioController::Awake() {
    ClaimSingleton(singleton, this);
    audioSource = &AudioOutput::Current();
    soundDictionary = {
        {SoundEffectType::DieHit, &dieHitClips},
        {SoundEffectType::DiceThrow, &diceThrowClips},
        {SoundEffectType::DicePickup, &dicePickupClips},
        {SoundEffectType::Bust, &bustThrowClips},
        {SoundEffectType::Select, &select},
        {SoundEffectType::Deselect, &deselect},
    };
    for (const auto& entry : soundDictionary) {
        lastClipPlayed[entry.first] = 0.0;
    }
}

void GameAudioController::Start() {
    // Subscribed once here, so an audio set assigned after Start is not listened to.
    if (audioSet != nullptr) {
        audioSetListener =
            ScopedListener(audioSet->m_PlayAudioClip,
                           [this](const AudioClipPtr& clip, float volumn) { PlayClip(clip, volumn); });
    }
}

void GameAudioController::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

void GameAudioController::PlaySound(SoundEffectType soundEffectType, float volumn) {
    const double now = GetScene().Time().realTime;
    // Repeats are judged per type: a second DieHit at the same real time gives 0 <= 0.0001 and is
    // dropped, while a Bust at that moment still plays.
    if (now - lastClipPlayed[soundEffectType] <= repeatDelay) {
        return;
    }
    const auto found = soundDictionary.find(soundEffectType);
    // Returns before the start time is stored, so a type without clips warns again on later calls.
    // Past this check the list holds at least one clip for the random index.
    if (found == soundDictionary.end() || found->second->empty()) {
        Log::Warning("GameAudioController: no clips for sound " +
                     std::to_string(static_cast<int>(soundEffectType)));
        return;
    }
    const std::vector<AudioClipPtr>& clips = *found->second;
    const int index = GetScene().GetRandom().Range(0, static_cast<int>(clips.size()));
    audioSource->Play(clips[static_cast<size_t>(index)], volumn);
    lastClipPlayed[soundEffectType] = GetScene().Time().realTime;
}

// Applies no repeat delay and does not touch lastClipPlayed.
void GameAudioController::PlayClip(const AudioClipPtr& audioClip, float volumn) {
    if (audioSource != nullptr) {
        audioSource->Play(audioClip, volumn);
    }
}

// The three die-hit families are appended to one list, so a hit picks among all their variants;
// the other lists are replaced outright.
void AssignGameClips(GameAudioController& audio, const GameClips& clips) {
    for (std::string_view family :
         {clip_names::DIE_HIT_SOFT, clip_names::DIE_HIT_MEDIUM, clip_names::DIE_HIT_HARD}) {
        const std::vector<AudioClipPtr>& variants = clips.Variants(family);
        audio.dieHitClips.insert(audio.dieHitClips.end(), variants.begin(), variants.end());
    }
    audio.diceThrowClips = clips.Variants(clip_names::DICE_THROW);
    audio.dicePickupClips = clips.Variants(clip_names::DICE_PICKUP);
    audio.bustThrowClips = clips.Variants(clip_names::BUST);
    audio.select = clips.Variants(clip_names::SELECT);
    audio.deselect = clips.Variants(clip_names::DESELECT);
}

}  // namespace sixdice
