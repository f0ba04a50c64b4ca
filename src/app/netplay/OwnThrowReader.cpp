/*
 * Works out which dice this device threw, and when dice last moved, from poses and layers alone.
 * Each frame Update compares every tagged die with its pose of the frame before; on this side's
 * turn it also notes dice off the felt and adds those that come back onto it to the thrown list.
 * Turn and side come from the shared GameHandler and the local player. AddFreeDice filters such
 * lists for the caller and writes the face it reads into each die it accepts.
 */
#include "app/netplay/OwnThrowReader.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "table/Constants.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"

namespace sixdice {

namespace {
constexpr float FACE_FORGIVENESS_DEGREES = 25.0f;
constexpr float STILL_DISTANCE = 1e-3f;
// The dot of two unit quaternions is the cosine of half the angle between them, so 0.99999 allows
// about half a degree of turn between two frames.
constexpr float STILL_ROTATION_DOT = 0.99999f;

int InBoundsLayer() {
    static const int layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    return layer;
}
}  // namespace

std::optional<PlayerType> OwnThrowReader::Side() const {
    if (side) {
        return side;
    }
    // Looked up again on each call while the side is unset, since the local player may not be
    // there yet.
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* human = entity->GetComponent<HumanPlayerInterface>();
        const auto* dicePlayer = entity->GetComponent<DicePlayer>();
        if (human != nullptr && dicePlayer != nullptr && human->IsLocalPlayer()) {
            return dicePlayer->playerType.Get();
        }
    }
    return std::nullopt;
}

bool OwnThrowReader::OnTurn() const {
    const GameHandler* handler = GameHandler::singleton;
    const std::optional<PlayerType> own = Side();
    return own && handler != nullptr && handler->gameInProgress.Get() &&
           handler->gameStateStruct.currentPlayerTurn == *own;
}

// Movement is no guide to whose dice these are (this throw pushes the other side's dice about, and
// their last poses may still be arriving), and neither is the layer alone: a die set aside on the top
// rail can keep the in-bounds layer.
void OwnThrowReader::Update() {
    const bool onTurn = OnTurn();
    if (!onTurn) {
        // Clearing on every frame off turn keeps a die carried off during the other side's throw
        // from counting as ours later.
        ForgetThrow();
    }
    const double now = GetScene().Time().realTime;
    for (Entity* die : GetScene().FindAllWithTag(Constants::TAGS::DIE)) {
        const Vec3 position = die->Position();
        const Quat rotation = die->Rotation();
        auto [pose, first] = lastPoses_.try_emplace(die, position, rotation);
        // A die met for the first time counts as motion. The absolute value is needed because q
        // and -q are the same rotation.
        if (first || glm::distance(pose->second.first, position) > STILL_DISTANCE ||
            std::abs(glm::dot(pose->second.second, rotation)) < STILL_ROTATION_DOT) {
            lastMotionAt_ = now;
        }
        pose->second = {position, rotation};
        if (!onTurn) {
            continue;
        }
        if (!OnTheFelt(*die)) {
            seenOffTheFelt_.insert(die);
        } else if (seenOffTheFelt_.contains(die) && die->layer == InBoundsLayer() &&
                   std::find(thrown_.begin(), thrown_.end(), die) == thrown_.end()) {
            thrown_.push_back(die);
        }
    }
}

bool OwnThrowReader::OnTheFelt(const Entity& die) const {
    const auto* box = playArea != nullptr ? playArea->GetComponent<BoxCollider>() : nullptr;
    if (box == nullptr) {
        // Without a box no die is ever seen off the felt, so Update adds none to the thrown list.
        return true;
    }
    // Height is ignored in the box's own axes: with size.x 2, a die at local x 1 is on the felt
    // and one at 1.1 is off.
    const Vec3 local = glm::inverse(playArea->Rotation()) * (die.Position() - playArea->Position());
    return std::abs(local.x) <= box->size.x * 0.5f && std::abs(local.z) <= box->size.z * 0.5f;
}

void OwnThrowReader::AddFreeDice(const std::vector<Entity*>& dice, bool selectedToo,
                                 const std::set<const Entity*>& passedOver,
                                 std::vector<Entity*>& pool) const {
    for (Entity* die : dice) {
        auto* physics = die->GetComponent<DiePhysicsHandler>();
        auto* state = die->GetComponent<DieStateController>();
        // The pool check lets a caller add overlapping lists to one pool without doubles.
        if (physics == nullptr || state == nullptr || die->layer != InBoundsLayer() ||
            (state->isSelected.Get() && !selectedToo) || passedOver.contains(die) || !OnTheFelt(*die) ||
            std::find(pool.begin(), pool.end(), die) != pool.end()) {
            continue;
        }
        physics->dieValue = physics->GetNumber(VEC_UP, FACE_FORGIVENESS_DEGREES);
        pool.push_back(die);
    }
}

std::vector<Entity*> OwnThrowReader::FreeDice() const {
    std::vector<Entity*> pool;
    AddFreeDice(thrown_, true, {}, pool);
    return pool;
}

void OwnThrowReader::ForgetThrow() {
    seenOffTheFelt_.clear();
    thrown_.clear();
}

}  // namespace sixdice
