#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "ui/settings/TogglableLight.h"

namespace sixdice {

class AudioOutput;
class MultiSelect;
class PrefsStore;
class TabManager;

namespace ui2d {
class Slider;
}

// The settings page: shadows on or off, the sound-effect volume in steps, and the in-game controls
// layout. Every change applies at once and is stored; the stored choices are applied at the end of
// the first frame.
class SettingsMenu : public Component {
public:
    MultiSelect* shadowMultiSelect = nullptr;
    int maxVolume = 10;
    ui2d::Slider* volumeSlider = nullptr;
    TabManager* tabManager = nullptr;
    MultiSelect* controlsMultiSelect = nullptr;
    // Null: the game's default store / the current audio output.
    PrefsStore* prefs = nullptr;
    AudioOutput* audioSource = nullptr;
    // Raised when the stored volume has been put on the slider.
    Signal<> m_VolumeShown;

    void OnVolumeChanged();
    void SetShadows(bool isEnabled);
    void SetVolume(int newVolume);
    void SetControls(int controlsModeIndex);

    float MaxActualVolume() const { return maxActualVolume; }
    const std::vector<TogglableLight>& Lights() const { return togglableLights; }

protected:
    void Start() override;

private:
    FrameTask UpdateSettings();
    PrefsStore& Store() const;
    AudioOutput& Audio() const;

    float maxActualVolume = 1.0f;
    std::vector<TogglableLight> togglableLights;
};

}  // namespace sixdice
