#pragma once

#include "platform/core/Component.h"
#include "ui/common/LifetimeToken.h"

namespace sixdice {

class CanvasPage;
class Entity;
class MyMatchMaker;

// Offers a found internet match: Ready flags this player ready (again, if the service lost it), Cancel
// leaves the search at any point.
class MultiplayerGameFoundPage : public Component {
public:
    MyMatchMaker* myMatchMaker = nullptr;
    Entity* pageButtons = nullptr;
    Entity* readyButton = nullptr;
    Entity* waitingText = nullptr;
    Entity* joiningText = nullptr;
    CanvasPage* page = nullptr;

    void HandleJoinButtonClick();
    void HandleCancelButtonClick();

protected:
    void Start() override;

private:
    void HandleMatchUpdated();
    void OfferReadyAgain();
    void HideAndReset();
    void Reset();

    LifetimeToken lifetime_;
};

}  // namespace sixdice
