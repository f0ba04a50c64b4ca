/*
 * Applies the player's settings to lights, audio and the controls layout, and stores them. Start
 * records the authored state that later changes are measured against, then UpdateSettings reads
 * the stored values, puts them on the widgets and runs them through the same setters the widgets
 * use. The setters flush the store after writing, so a choice does not wait for a later save.
 */
#include "ui/settings/SettingsMenu.h"

#include <algorithm>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Entity.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Slider.h"
#include "progression/Constants.h"
#include "ui/controls/ControlsLayoutSetting.h"
#include "ui/controls/TabManager.h"
#include "ui/widgets/MultiSelect.h"

namespace sixdice {

namespace {
using Keys = Constants::PLAYER_PREFS;
}  // namespace

PrefsStore& SettingsMenu::Store() const {
    return prefs != nullptr ? *prefs : PrefsStore::Default();
}

AudioOutput& SettingsMenu::Audio() const {
    return audioSource != nullptr ? *audioSource : AudioOutput::Current();
}

void SettingsMenu::Start() {
    // Read before SetVolume first changes the master volume. Taken later, an already reduced level
    // would become the new ceiling.
    maxActualVolume = Audio().MasterVolume();
    for (const auto& entity : GetScene().Entities()) {
        if (entity->IsDestroyed() || !entity->ActiveInHierarchy()) {
            continue;
        }
        for (render::DirectionalLight* light : entity->GetComponents<render::DirectionalLight>()) {
            // Lights authored without shadows are left out, so turning shadows on never gives them
            // any.
            if (light->Enabled() && light->shadows != render::LightShadows::None) {
                togglableLights.emplace_back(*light);
            }
        }
    }
    StartTask(UpdateSettings(), "UpdateSettings");
}

FrameTask SettingsMenu::UpdateSettings() {
    co_await EndOfFrame();
    const int shadows = Store().GetInt(Keys::SHADOWS, 1);
    if (shadowMultiSelect != nullptr) {
        // Option 0 is on and option 1 is off, the reverse of the stored 1 and 0.
        shadowMultiSelect->Select(shadows == 1 ? 0 : 1);
    }
    // Called directly as well, so the stored choice takes effect even when no selector is
    // connected.
    SetShadows(shadows == 1);
    const int volume = Store().GetInt(Keys::VOLUME_SOUNDEFFECTS, maxVolume);
    if (volumeSlider != nullptr) {
        // Setting the value without notifying keeps this from counting as a player's change, so
        // m_VolumeShown is raised for whoever displays the number.
        volumeSlider->SetValueWithoutNotify(static_cast<float>(volume));
        m_VolumeShown.Invoke();
    }
    SetVolume(volume);
    const int controls = Store().GetInt(Keys::CONTROLS, 0);
    if (controlsMultiSelect != nullptr) {
        controlsMultiSelect->Select(controls);
    }
    SetControls(controls);
}

void SettingsMenu::OnVolumeChanged() {
    if (volumeSlider != nullptr) {
        SetVolume(static_cast<int>(volumeSlider->Value()));
    }
}

void SettingsMenu::SetShadows(bool isEnabled) {
    for (const TogglableLight& light : togglableLights) {
        light.light->shadows = isEnabled ? light.defaultShadows : render::LightShadows::None;
    }
    Store().SetInt(Keys::SHADOWS, isEnabled ? 1 : 0);
    Store().Flush();
}

void SettingsMenu::SetVolume(int newVolume) {
    // With maxVolume 10 and a recorded ceiling of 0.8, step 7 gives a ratio of 0.7 and a master
    // volume of 0.56. A maxVolume of zero or less mutes instead of dividing by it.
    const float ratio =
        maxVolume > 0 ? std::clamp(static_cast<float>(newVolume) / static_cast<float>(maxVolume), 0.0f, 1.0f)
                      : 0.0f;
    Audio().SetMasterVolume(maxActualVolume * ratio);
    Store().SetInt(Keys::VOLUME_SOUNDEFFECTS, newVolume);
    Store().Flush();
}

void SettingsMenu::SetControls(int controlsModeIndex) {
    if (tabManager != nullptr) {
        tabManager->controlsMode = ControlsModeFromSettingsIndex(controlsModeIndex);
        tabManager->UpdateControlsMode();
    }
    Store().SetInt(Keys::CONTROLS, controlsModeIndex);
    Store().Flush();
}

}  // namespace sixdice
