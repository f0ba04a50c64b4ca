#include "platform/services/ScriptedAdService.h"

#include <utility>

namespace sixdice {

void ScriptedAdService::Initialize(std::string_view gameId) {
    gameId_ = gameId;
    ++initializeCount_;
}

bool ScriptedAdService::IsReady(std::string_view placementId) const {
    return readyPlacements_.find(placementId) != readyPlacements_.end();
}

void ScriptedAdService::Show(std::string_view placementId, ResultCallback onResult) {
    showRequests_.emplace_back(placementId);
    // A real provider refuses a second video over the first, and one that is not loaded.
    if (showing_ || !IsReady(placementId)) {
        if (onResult) {
            onResult(ShowResult::Failed);
        }
        return;
    }
    showing_ = true;
    pendingResult_ = std::move(onResult);
}

void ScriptedAdService::SetReady(std::string_view placementId, bool ready) {
    if (ready) {
        readyPlacements_.emplace(placementId);
    } else if (const auto it = readyPlacements_.find(placementId); it != readyPlacements_.end()) {
        readyPlacements_.erase(it);
    }
}

void ScriptedAdService::Finish(ShowResult result) {
    if (!showing_) {
        return;
    }
    showing_ = false;
    // Taken out first: the callback may ask for the next video.
    ResultCallback callback = std::exchange(pendingResult_, nullptr);
    if (callback) {
        callback(result);
    }
}

}  // namespace sixdice
