#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "table/DiceRollReceiver.h"
#include "table/PlayerDiceSet.h"

namespace sixdice {

class CameraRigController;
class CanvasShowable;
class DiceGroup;
class DiceRoller;
class Entity;
class PauseMenuController;
class TabManager;

namespace game {

// Stands in for a dice player on the table: hands the roller its side's group and passes reports on.
class TableDiceReceiver : public Component, public DiceRollReceiver {
public:
    DiceGroup* group = nullptr;
    std::function<void()> onReport;

    DiceGroup* BoardDiceGroup() override { return group; }
    void ReportDiceRoll(const std::vector<Entity*>&) override {
        if (onReport) {
            onReport();
        }
    }
};

// What the Quick Game button does until the match engine runs the game: the menu slides away, the
// camera slides to the table and the person throws their dice with the real roller through the Roll
// tab; Pass hands one throw to the other side. Conceding from the pause menu goes back to the menu.
class QuickGameDirector : public Component {
public:
    CameraRigController* rig = nullptr;
    TabManager* tabManager = nullptr;
    CanvasShowable* mainMenu = nullptr;
    Entity* ribbon = nullptr;
    PauseMenuController* pauseMenu = nullptr;
    std::array<DiceRoller*, 2> rollers{};
    std::array<PlayerDiceSet*, 2> diceSets{};
    std::array<Vec3, 2> offTableOffset{Vec3(0.0f, 0.0f, -30.0f), Vec3(0.0f, 0.0f, 30.0f)};

    void StartQuickGame();
    void BackToMenu();
    bool InGame() const { return inGame_; }
    int Throws() const { return throws_; }
    // Set while a side's dice are in the air; -1 when none are.
    int ThrowingSide() const { return throwingSide_; }

protected:
    void Start() override;
    // The signals listened to belong to components that may go first when the scene closes.
    void OnDestroy() override { listeners_.clear(); }

private:
    FrameTask _StartQuickGame();
    FrameTask _ApplyControlsLayout();
    void Throw(int side);
    void OnReport(int side);
    void ClearTable();

    bool inGame_ = false;
    int throws_ = 0;
    int throwingSide_ = -1;
    std::vector<ScopedListener> listeners_;
};

}  // namespace game
}  // namespace sixdice
