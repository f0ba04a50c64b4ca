#pragma once

#include <array>
#include <string>

#include "platform/core/Component.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

// The about page: the build's version or the device's shader level (tap to switch), and the link to
// the players' forum, opened in the system browser.
class AboutPage : public Component {
public:
    ui2d::TextLabel* debugText = nullptr;
    // Where a forum that cannot be opened says so.
    ui2d::TextLabel* forumNote = nullptr;
    // Settings: where the forum is, and what the renderer reports.
    std::string forumUrl;
    int graphicsShaderLevel = 0;

    void NextDebugInfo();
    // Opens the forum in the system browser; where there is none, the page says so.
    void ForumUrl();
    const std::string& ShownInfo() const { return debugInfo[static_cast<size_t>(debugInfoIndex)]; }

protected:
    void Start() override;

private:
    void Show();

    int debugInfoIndex = 0;
    std::array<std::string, 2> debugInfo;
};

}  // namespace sixdice
