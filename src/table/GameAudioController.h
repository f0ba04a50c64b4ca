#pragma once

#include <map>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "table/SoundEffectType.h"

namespace sixdice {

class AudioSet;

// Every sound effect of the game: a random variant of the asked type on the one audio output,
// overlapping whatever plays, but a type never restarts within repeatDelay of its last start.
class GameClips;

class GameAudioController : public Component {
public:
    static GameAudioController* singleton;

    AudioOutput* audioSource = nullptr;
    AudioSet* audioSet = nullptr;
    float repeatDelay = 0.0001f;
    std::vector<AudioClipPtr> dieHitClips;
    std::vector<AudioClipPtr> diceThrowClips;
    std::vector<AudioClipPtr> dicePickupClips;
    std::vector<AudioClipPtr> bustThrowClips;
    std::vector<AudioClipPtr> select;
    std::vector<AudioClipPtr> deselect;
    // Points at the arrays above, so clips authored after creation are played too.
    std::map<SoundEffectType, const std::vector<AudioClipPtr>*> soundDictionary;
    std::map<SoundEffectType, double> lastClipPlayed;

    void PlaySound(SoundEffectType soundEffectType, float volumn);
    void PlayClip(const AudioClipPtr& audioClip, float volumn);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    ScopedListener audioSetListener;
};

// Fills the controller's clip arrays from the synthesised clips (every die-hit intensity is a hit).
void AssignGameClips(GameAudioController& audio, const GameClips& clips);

}  // namespace sixdice
