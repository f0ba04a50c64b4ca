/*
 * Finds the person's player in the scene and, while that person is to pick dice, projects the free
 * ones to window pixels. A new throw gives a full line; after that only a changed selection gives
 * one. The throw number and selection last reported are kept between frames to tell the two apart.
 */
#include "app/game/DiceReport.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/game/GameWorld.h"
#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "platform/core/Entity.h"
#include "table/CameraRigController.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/MakePhantom.h"
#include "ui/pages/PageManager.h"

namespace sixdice::game {

std::string DiceReport::Step() {
    const GameHandler* handler = GameHandler::singleton;
    const DicePlayer* person = nullptr;
    for (Entity* entity : world_.GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* player = entity->GetComponent<DicePlayer>();
        if (player != nullptr && player->playerType.Get() == PlayerType::Player) {
            person = player;
        }
    }
    // All of this has to hold in the same frame. Until it does, reportedThrow_ stays as it was, so
    // a throw that settles while the camera moves is reported once the camera is still.
    const bool toPick = handler != nullptr && person != nullptr && handler->gameInProgress &&
                        handler->gameStateStruct.currentPlayerTurn == PlayerType::Player &&
                        !person->diceRolling && !person->passing && person->lastScoreSetResult &&
                        person->lastScoreSetResult->potentialScore > 0 && !world_.Rig().IsMoving() &&
                        (PageManager::main == nullptr || !PageManager::main->IsPageOpenOrMoving());
    if (!toPick) {
        return {};
    }
    // Half a die, from its centre up to its top face.
    const float top = world_.Content().tableData.dieSize * 0.5f;
    nlohmann::json dice = nlohmann::json::array();
    std::vector<int> selected;
    for (size_t i = 0; i < person->playerDiceSet.dice.size(); ++i) {
        const Entity* die = person->playerDiceSet.dice[i];
        const auto* physics = die->GetComponent<DiePhysicsHandler>();
        const auto* state = die->GetComponent<DieStateController>();
        const auto* phantom = die->GetComponent<MakePhantom>();
        // Skipped dice leave gaps, as "die" is the index in the whole set: with dice 0 and 3 no
        // longer active, the line lists 1, 2, 4 and 5.
        if (physics == nullptr || state == nullptr || phantom == nullptr ||
            phantom->phantomObject == nullptr || physics->State() != DieState::Active) {
            continue;
        }
        const Vec2 at = world_.ScreenPointOf(phantom->phantomObject->Position() + Vec3(0.0f, top, 0.0f));
        const auto& sets = person->lastScoreSetResult->scoreSets;
        const bool scoring = std::any_of(sets.begin(), sets.end(), [die](const ScoreSet& set) {
            return std::find(set.dice.begin(), set.dice.end(), die) != set.dice.end();
        });
        dice.push_back({{"die", i},
                        {"scoring", scoring},
                        {"x", static_cast<int>(at.x)},
                        {"y", static_cast<int>(at.y)},
                        {"selected", state->isSelected.Get()}});
        if (state->isSelected.Get()) {
            selected.push_back(static_cast<int>(i));
        }
    }
    // The full line already carries the selection, so it is stored here too and not repeated on
    // the next frame.
    if (reportedThrow_ != handler->counters.throws) {
        reportedThrow_ = handler->counters.throws;
        selected_ = selected;
        return nlohmann::json{{"dice", dice}}.dump();
    }
    // Both lists are in rising index order, so they compare directly: going from 0 to 0 and 3
    // gives [0,3], and clearing all gives [].
    if (selected != selected_) {
        selected_ = selected;
        return nlohmann::json{{"selected", selected}}.dump();
    }
    return {};
}

}  // namespace sixdice::game
