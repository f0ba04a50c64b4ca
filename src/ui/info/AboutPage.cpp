/*
 * Keeps two lines of build information made once at start, shows one and steps to the other on
 * each tap, and hands the forum address to the system browser.
 */
#include "ui/info/AboutPage.h"

#include "platform/core/Log.h"
#include "platform/services/AppServices.h"
#include "platform/ui2d/TextLabel.h"

namespace sixdice {

void AboutPage::Start() {
    debugInfo = {"version: " + AppServices::Current().VersionText(),
                 "shader level: " + std::to_string(graphicsShaderLevel)};
    Show();
}

void AboutPage::Show() {
    if (debugText != nullptr) {
        debugText->text = debugInfo[static_cast<size_t>(debugInfoIndex)];
    }
}

void AboutPage::NextDebugInfo() {
    // Wraps within the two entries: 0 goes to 1, and 1 goes to (1 + 1) % 2 = 0.
    const int next = (debugInfoIndex + 1) % static_cast<int>(debugInfo.size());
    Log::Info("debugInfoIndex " + std::to_string(debugInfoIndex) + " -> " + std::to_string(next));
    debugInfoIndex = next;
    Show();
}

void AboutPage::ForumUrl() {
    // Stays empty when the browser opens, so the write below also clears the note of an earlier
    // failed tap.
    std::string note;
    if (forumUrl.empty()) {
        Log::Warning("AboutPage: no forum address is set");
        note = "This build has no forum address.";
    } else if (!AppServices::Current().OpenUrl(forumUrl)) {
        Log::Warning("AboutPage: no web browser opened " + forumUrl);
        note = "No web browser could be opened. The forum is at " + forumUrl;
    }
    if (forumNote != nullptr) {
        forumNote->text = note;
    }
}

}  // namespace sixdice
