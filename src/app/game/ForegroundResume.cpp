/*
 * Update mutes the master volume once the detector's background time is long enough, and CameBack
 * restores it when the event that Start subscribed to is raised.
 */
#include "app/game/ForegroundResume.h"

#include "match/GameCreator.h"
#include "net/MyMatchMaker.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Entity.h"
#include "ui/events/AppForegroundDetector.h"
#include "ui/events/GameEventListener.h"

namespace sixdice::game {

void ForegroundResume::Start() {
    // Read only here, so the event has to be assigned before Start.
    if (willEnterForeground != nullptr) {
        auto& listener = GetEntity().AddComponent<GameEventListener>(willEnterForeground);
        listener.Response.AddListener([this](const std::any&) { CameBack(); });
    }
}

void ForegroundResume::Update() {
    // Without the muted_ test the next frame would store 0 as the volume to restore.
    if (!muted_ && detector != nullptr &&
        detector->BackgroundTime() >= AppForegroundDetector::BACKGROUND_SECONDS) {
        volumeBefore_ = AudioOutput::Current().MasterVolume();
        AudioOutput::Current().SetMasterVolume(0.0f);
        muted_ = true;
    }
}

void ForegroundResume::CameBack() {
    if (muted_) {
        AudioOutput::Current().SetMasterVolume(volumeBefore_);
        muted_ = false;
    }
    // Done after short absences too, when nothing was muted.
    if (matchMaker != nullptr) {
        matchMaker->ResumeCheckIns();
    }
    if (creator != nullptr) {
        creator->RefreshHappyHour();
    }
}

}  // namespace sixdice::game
