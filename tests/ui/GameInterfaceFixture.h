#pragma once

#include <any>
#include <string>

#include "UiTestFixture.h"
#include "platform/ui2d/Image.h"
#include "ui/builders/GameInterfaceBuilder.h"
#include "ui/events/GameEventListener.h"
#include "ui/events/UiChannels.h"
#include "ui/widgets/UiClips.h"

namespace sixdice {

// Channels are assets: they must outlive the scene whose listeners leave them on destruction, so they
// sit in a base built before the scene and destroyed after it.
struct ChannelsFirst {
    UiChannels channels;
};

// The whole in-game interface as the app builds it, with a counter on each channel it raises.
class GameInterfaceTest : protected ChannelsFirst, public UiTest {
protected:
    GameInterfaceTest() : ui(BuildGameInterface(scene, channels, TestClips())), screen(*ui.root.canvas) {
        screen.SetWindowSize(Vec2(540.0f, 960.0f));
        Count(channels.exitButtonClick, exits);
        Count(channels.replayButtonClick, replays);
        Count(channels.overlayShown, overlaysShown);
        Count(channels.overlayHidden, overlaysHidden);
        Frames(1);
    }

    static UiClips TestClips() {
        UiClips clips;
        clips.tap = Clip("tap");
        clips.paperShow = Clip("paper.show");
        clips.paperHide = Clip("paper.hide");
        clips.victory = Clip("victory");
        clips.defeat = Clip("defeat");
        return clips;
    }

    void Count(GameEvent& channel, int& counter) {
        auto& listener =
            scene.CreateEntity(channel.name + "Listener").AddComponent<GameEventListener>(&channel);
        listener.Response.AddListener([&counter](const std::any&) { ++counter; });
    }

    bool TapOnScreen(const Entity& element) { return TapOn(element, &screen); }
    bool BlockerUp() const { return ui.root.blockingImage->Enabled(); }

    GameInterface ui;
    ui2d::Canvas& screen;
    int exits = 0;
    int replays = 0;
    int overlaysShown = 0;
    int overlaysHidden = 0;
};

}  // namespace sixdice
