#pragma once

#include "ui/coach/ReviewPage.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class CoachHud;
class Entity;
class GameRecorder;
class PrefsStore;

// Everything the coach adds to the interface: its HUD over the table, the review page above the
// overlays, a Review button on the results card and a Game Reviews button on the statistics page.
struct CoachInterface {
    CoachHud* hud = nullptr;
    ReviewScreen review;
    widgets::ButtonParts resultsReview;
    widgets::ButtonParts statisticsReviews;
};

struct CoachHosts {
    Entity* hudLayer = nullptr;
    Entity* overlaysLayer = nullptr;
    Entity* resultsCard = nullptr;
    Entity* statisticsCard = nullptr;
};

CoachInterface BuildCoachInterface(const CoachHosts& hosts, PrefsStore& prefs, GameRecorder& recorder);

}  // namespace sixdice
