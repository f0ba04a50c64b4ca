#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/PlayerDiceSet.h"
#include "table/TableData.h"

namespace sixdice {

class BustPlankPhysics;
class DiceRoller;
class NetworkManager;
class ThrowReportRecorder;

// What one reported roll showed.
struct ThrowReport {
    std::vector<int> values;     // in the order the roller reported the dice
    double settleSeconds = 0.0;  // simulated time from the throw to the report
};

struct ThrowStatistics {
    int throws = 0;
    int dice = 0;
    std::array<int, 6> faces{};
    int unreadable = 0;  // reports holding a value the scoring cannot take
    int rethrows = 0;    // dice that fell below y = -10
    int nudges = 0;
    int unreported = 0;  // throws still unreported at the time limit
    std::vector<double> settleSeconds;
    double simSeconds = 0.0;
};

// The authored table running headless on a manual clock (1/60 s a frame): both sides' dice rollers,
// six dice each, the two bust planks and the audio controller (on the silent output), with the roller
// reporting each roll as in the game. Like every game it runs as a host session (loopback only), so
// the dice and planks act as on a host.
class TableSimulation {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 60.0;
    static constexpr std::string_view DIE_TEMPLATE_ID = "Die";
    static constexpr std::string_view BUST_PLANK_TEMPLATE_ID = "BustPlank";

    TableSimulation(const TableData& data, std::uint64_t seed);
    ~TableSimulation();
    TableSimulation(const TableSimulation&) = delete;
    TableSimulation& operator=(const TableSimulation&) = delete;

    Scene& GetScene() { return *scene_; }
    PhysicsWorld& World() { return *world_; }
    const BuiltTable& Table() const { return table_; }
    DiceRoller& Roller(int side) { return *rollers_[static_cast<size_t>(side)]; }
    PlayerDiceSet& Dice(int side) { return diceSets_[static_cast<size_t>(side)]; }
    BustPlankPhysics& BustPlank(int side) { return *planks_[static_cast<size_t>(side)]; }
    int RethrowCount() const { return rethrows_; }

    void Frame();
    // Throws the first `diceCount` dice of a side and runs frames until the roller reports them.
    std::optional<ThrowReport> Throw(int side, int diceCount, double maxSeconds = 60.0);
    ThrowStatistics RunThrows(int side, int throws, int diceCount);

private:
    Entity& Spawned(std::string_view templateId, const Vec3& position, const Quat& rotation, Entity* parent);

    ManualClock clock_{FRAME_SECONDS};
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<PhysicsWorld> world_;
    BuiltTable table_;
    NetworkManager* network_ = nullptr;
    std::array<DiceRoller*, 2> rollers_{};
    std::array<ThrowReportRecorder*, 2> recorders_{};
    std::array<PlayerDiceSet, 2> diceSets_;
    std::array<BustPlankPhysics*, 2> planks_{};
    int rethrows_ = 0;
};

}  // namespace sixdice
