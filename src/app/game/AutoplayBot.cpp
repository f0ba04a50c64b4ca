#include "app/game/AutoplayBot.h"

#include "app/game/GameWorld.h"
#include "app/game/QuickGameDirector.h"
#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "table/CameraRigController.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {

namespace {
// Long enough for a person to see what happened before the next tap.
constexpr double THINK_SECONDS = 0.8;
}  // namespace

void AutoplayBot::Tap(Vec2 position) {
    world_.QueuePointerEvent(ui2d::PointerEvent{ui2d::PointerEvent::Type::Down, position, 0});
    pendingUp_ = position;
    ++taps_;
}

bool AutoplayBot::TapElement(const Entity& element) {
    const std::optional<Vec2> point = world_.ScreenPointOf(element);
    if (!point || !element.ActiveInHierarchy()) {
        return false;
    }
    Tap(*point);
    return true;
}

void AutoplayBot::Step() {
    // A press lasts one frame, as a quick tap does.
    if (pendingUp_) {
        world_.QueuePointerEvent(ui2d::PointerEvent{ui2d::PointerEvent::Type::Up, *pendingUp_, 0});
        pendingUp_.reset();
        return;
    }
    const double now = world_.GetScene().Time().realTime;
    if (now < nextActionTime_) {
        return;
    }
    nextActionTime_ = now + THINK_SECONDS;

    HouseAdPage& ad = world_.AdPage();
    if (ad.IsShowing()) {
        if (ad.CanSkip()) {
            TapElement(ad.SkipButton()->GetEntity());
        }
        return;
    }
    QuickGameDirector& director = world_.Director();
    if (!director.InGame()) {
        if (!hopped_ && !world_.Rig().IsMoving()) {
            hopped_ = true;
            Tap(world_.ScreenPointOf(world_.MenuDice().Dice().front()->Position()));
            return;
        }
        TapElement(*world_.MainMenu().quickGame.entity);
        return;
    }
    TabManager* tabs = world_.Interface().controls.tabManager;
    if (tabs == nullptr || director.ThrowingSide() >= 0) {
        return;
    }
    TabButton* tab = tabTaps_ % 3 == 2 ? tabs->CurrentPassButton() : tabs->CurrentRollButton();
    if (tab != nullptr && tab->IsShowing() && !tab->canvasShowable->IsMoving() && tab->Interactable() &&
        TapElement(tab->GetEntity())) {
        ++tabTaps_;
    }
}

}  // namespace sixdice::game
