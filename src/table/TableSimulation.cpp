/*
 * Steps the built table on a manual clock and measures dice throws. The constructor sets up scene,
 * physics and table, starts a host session, and then gives each side a roller, a recorder, six
 * dice and a plank. Throw starts a roll and calls Frame until that side's recorder has a new
 * report or the limit passes, and RunThrows repeats this and adds up the results. Times are read
 * from the scene, so limits are in simulated seconds.
 */
#include "table/TableSimulation.h"

#include <string>

#include "platform/audio/GameClips.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkManager.h"
#include "table/BustPlankPhysics.h"
#include "table/DiceGroup.h"
#include "table/DiceRollReceiver.h"
#include "table/DiceRoller.h"
#include "table/DiePhysicsHandler.h"
#include "table/GameAudioController.h"

namespace sixdice {

// Stands in for the dice player: hands the roller its group and keeps the last report.
class ThrowReportRecorder : public Component, public DiceRollReceiver {
public:
    DiceGroup* group = nullptr;
    // Only ever counts up, so Throw can tell a new report by comparing with the number it saw
    // before.
    int reports = 0;
    std::vector<int> lastValues;

    DiceGroup* BoardDiceGroup() override { return group; }
    void ReportDiceRoll(const std::vector<Entity*>& dice) override {
        ++reports;
        lastValues.clear();
        for (Entity* die : dice) {
            const auto* handler = die->GetComponent<DiePhysicsHandler>();
            // A die without a handler is entered as 0, which lies outside 1 to 6 and makes
            // RunThrows count the report as unreadable.
            lastValues.push_back(handler != nullptr ? handler->dieValue : 0);
        }
    }
};

namespace {}  // namespace

// The order matters: the scene needs the clock, the world needs the scene, and BuildTable needs
// the world to exist.
TableSimulation::TableSimulation(const TableData& data, std::uint64_t seed)
    : scene_(std::make_unique<Scene>(clock_, seed)),
      world_(std::make_unique<PhysicsWorld>(*scene_, data.physics)),
      table_(BuildTable(*scene_, data)) {
    // The dice's hits and the planks' throws sound on the host as in the game, on the silent output.
    static const GameClips clips = GameClips::Lazy(0, 1);
    AssignGameClips(scene_->CreateEntity("Game Audio").AddComponent<GameAudioController>(), clips);
    network_ = &scene_->CreateEntity("Network").AddComponent<NetworkManager>();
    // The loop below makes its own player entities, so the session is told not to create one
    // before it starts.
    network_->autoCreatePlayer = false;
    network_->SpawnTemplates().Register(std::string(DIE_TEMPLATE_ID), DieTemplate(data));
    network_->SpawnTemplates().Register(std::string(BUST_PLANK_TEMPLATE_ID),
                                        BustPlankTemplate(data, clips.FirstVariant(clip_names::PLANK_THROW)));
    if (network_->StartHost() == nullptr) {
        Log::Error("TableSimulation: the host session did not start");
    }
    static constexpr const char* SIDE_NAMES[] = {"Player", "Opponent"};
    for (size_t side = 0; side < 2; ++side) {
        Entity& player = scene_->CreateEntity(std::string("Dice Player (") + SIDE_NAMES[side] + ")");
        auto& recorder = player.AddComponent<ThrowReportRecorder>();
        recorder.group = table_.diceGroups[side];
        recorders_[side] = &recorder;
        rollers_[side] = &player.AddComponent<DiceRoller>();

        // Waiting off the table, where the dice player carries dice before each throw.
        const float offTableZ = side == 0 ? -30.0f : 30.0f;
        for (int i = 0; i < 6; ++i) {
            const Vec3 start = table_.diceGroups[side]->startPositions[static_cast<size_t>(i)]->Position();
            // Half the die's edge puts its lower face at height 0: a size of 1.6 gives y = 0.8. A
            // start at z = -8 on side 0 becomes -38.
            const Vec3 offTable(start.x, data.dieSize / 2.0f, start.z + offTableZ);
            Entity& entity = Spawned(DIE_TEMPLATE_ID, offTable, IdentityQuat(), table_.realDiceContainer);
            entity.name = "Die " + std::to_string(i + 1) + " (" + SIDE_NAMES[side] + ")";
            diceSets_[side].dice.push_back(&entity);
        }
        rollers_[side]->SetupDice(diceSets_[side]);

        const Entity& spawn = *table_.bustPlankSpawns[side];
        Entity& plankEntity =
            Spawned(BUST_PLANK_TEMPLATE_ID, spawn.Position(), spawn.Rotation(), table_.realDiceContainer);
        plankEntity.name = data.bustPlankName + " (" + SIDE_NAMES[side] + ")";
        planks_[side] = plankEntity.GetComponent<BustPlankPhysics>();
    }
    Frame();
}

Entity& TableSimulation::Spawned(std::string_view templateId, const Vec3& position, const Quat& rotation,
                                 Entity* parent) {
    Entity& entity = *network_->Instantiate(templateId, parent);
    // Posed before Spawn, so the entity is already in place when the server takes it on.
    entity.SetPositionAndRotation(position, rotation);
    if (network_->Server() != nullptr) {
        network_->Server()->Spawn(entity);
    }
    return entity;
}

TableSimulation::~TableSimulation() {
    // The world was built on the scene, so it goes while the scene still exists.
    world_.reset();
    scene_.reset();
}

void TableSimulation::Frame() {
    // The roller re-throws a fallen die in this frame; count it as it goes.
    for (const PlayerDiceSet& set : diceSets_) {
        for (const Entity* die : set.dice) {
            // Read before the tick, because a re-throw during it would move the die away from this
            // height.
            if (die->Position().y <= -10.0f) {
                ++rethrows_;
            }
        }
    }
    scene_->Tick();
}

std::optional<ThrowReport> TableSimulation::Throw(int side, int diceCount, double maxSeconds) {
    const auto s = static_cast<size_t>(side);
    PlayerDiceSet& set = diceSets_[s];
    // The count is clamped, so 0 throws one die and 9 throws six.
    const std::vector<Entity*> thrown(set.dice.begin(), set.dice.begin() + std::clamp(diceCount, 1, 6));
    ThrowReportRecorder& recorder = *recorders_[s];
    // Taken before RollDice, so that even a report made during that call would end the wait.
    const int reportsBefore = recorder.reports;
    const double start = scene_->Time().time;
    rollers_[s]->RollDice(thrown);
    while (recorder.reports == reportsBefore) {
        if (scene_->Time().time - start > maxSeconds) {
            return std::nullopt;
        }
        Frame();
    }
    return ThrowReport{recorder.lastValues, scene_->Time().time - start};
}

ThrowStatistics TableSimulation::RunThrows(int side, int throws, int diceCount) {
    ThrowStatistics stats;
    stats.throws = throws;
    stats.dice = std::clamp(diceCount, 1, 6);
    const int rethrowsBefore = rethrows_;
    const double start = scene_->Time().time;
    std::vector<int> nudgesBefore;
    for (const DiePhysicsHandler* handler : diceSets_[static_cast<size_t>(side)].GetDiePhysicsHandlers()) {
        // The handlers' counts carry on from throw to throw, so the starting values are kept and
        // subtracted at the end: from 3 to 5 adds 2.
        nudgesBefore.push_back(handler->NudgeCount());
    }
    for (int t = 0; t < throws; ++t) {
        const std::optional<ThrowReport> report = Throw(side, stats.dice);
        if (!report) {
            Log::Error("Throw " + std::to_string(t + 1) + " was never reported");
            ++stats.unreported;
            // Skips the faces and the settle time, so settleSeconds can hold fewer entries than
            // there were throws.
            continue;
        }
        bool readable = true;
        for (int value : report->values) {
            if (value >= 1 && value <= 6) {
                ++stats.faces[static_cast<size_t>(value - 1)];
            } else {
                readable = false;
            }
        }
        if (!readable) {
            // Counted once per report, not per die: values 4, 0, 0 add one to the fours and one
            // here.
            ++stats.unreadable;
        }
        stats.settleSeconds.push_back(report->settleSeconds);
    }
    const std::vector<DiePhysicsHandler*> handlers =
        diceSets_[static_cast<size_t>(side)].GetDiePhysicsHandlers();
    for (size_t i = 0; i < handlers.size(); ++i) {
        stats.nudges += handlers[i]->NudgeCount() - nudgesBefore[i];
    }
    stats.rethrows = rethrows_ - rethrowsBefore;
    stats.simSeconds = scene_->Time().time - start;
    return stats;
}

}  // namespace sixdice
