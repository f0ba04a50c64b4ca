#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/services/AdService.h"

namespace sixdice {

// Test double of the advertising service: readiness is set per placement, a shown video stays on
// screen until the test ends it with Finish().
class ScriptedAdService final : public AdService {
public:
    void Initialize(std::string_view gameId) override;
    bool IsReady(std::string_view placementId) const override;
    void Show(std::string_view placementId, ResultCallback onResult) override;
    bool IsShowing() const override { return showing_; }

    void SetReady(std::string_view placementId, bool ready);
    // Ends the video on screen with `result` and reports it to whoever asked for it.
    void Finish(ShowResult result);

    const std::string& InitializedGameId() const { return gameId_; }
    int InitializeCount() const { return initializeCount_; }
    // Every placement asked for, in order, shown or not.
    const std::vector<std::string>& ShowRequests() const { return showRequests_; }

private:
    std::set<std::string, std::less<>> readyPlacements_;
    std::vector<std::string> showRequests_;
    std::string gameId_;
    int initializeCount_ = 0;
    bool showing_ = false;
    ResultCallback pendingResult_;
};

}  // namespace sixdice
