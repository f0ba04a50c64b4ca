/*
 * Checks how DiceRoller throws dice, waits for them to settle and hands the result over once. The
 * fixture parks six dice away from their start positions, links the roller to a DiceGroup through
 * a counting receiver, and runs SetupDice before the test body starts. A rolling test then calls
 * RollDice, puts bodies to sleep or disturbs them, and ticks frames until the receiver's count
 * changes. The last two tests leave the roller alone and call the group's random functions
 * directly, with real draws and with scripted ones.
 */
#include "table/DiceRoller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "TableTestScene.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "table/Constants.h"
#include "table/DiceGroup.h"
#include "table/DiceRollReceiver.h"
#include "table/DiePhysicsHandler.h"
#include "table/PlayerDiceSet.h"

namespace sixdice {
namespace {

// Plays the dice player: the roller gets its group here and delivers settled dice here, so the
// count exposes a missing or a repeated report. lastDice is overwritten by each report and holds
// the latest one.
class ReportCounter : public Component, public DiceRollReceiver {
public:
    DiceGroup* group = nullptr;
    int reports = 0;
    std::vector<Entity*> lastDice;

    DiceGroup* BoardDiceGroup() override { return group; }
    void ReportDiceRoll(const std::vector<Entity*>& dice) override {
        ++reports;
        lastDice = dice;
    }
};

// Six dice lying on a floor, a group whose start positions are on the floor, and a roller.
class DiceRollerTest : public TableTestScene {
protected:
    // 1/64 is a power of two, so 32 frames add up to exactly 0.5 s and timer values can be
    // compared without a tolerance.
    DiceRollerTest() : TableTestScene(1.0 / 64.0) {
        Floor();
        Entity& groupEntity = scene.CreateEntity("Group");
        group = &groupEntity.AddComponent<DiceGroup>();
        for (int i = 0; i < 6; ++i) {
            Entity& start = scene.CreateEntity("Start", &groupEntity);
            // x runs -5, -3, -1, 1, 3, 5. Die i and start i share an index, which the tests use to
            // look up where a die must appear.
            start.SetLocalPosition(Vec3(-5.0f + 2.0f * i, 0.75f, 0.0f));
            group->startPositions.push_back(&start);
            // z = -30 lies beyond the floor's edge at z = -20, so a die found at its start
            // position can only have been put there by a roll.
            set.dice.push_back(&Die(Vec3(-5.0f + 2.0f * i, 0.75f, -30.0f)));
        }
        Entity& player = scene.CreateEntity("Player");
        receiver = &player.AddComponent<ReportCounter>();
        // Set before the roller is added, so the group is there whenever the roller asks for it.
        receiver->group = group;
        roller = &player.AddComponent<DiceRoller>();
        Frames(1);
        roller->SetupDice(set);
        Frames(20);
    }

    // The next throw of one die: rotation (0, 0, 0), no jitter, no spin.
    void ScriptQuietThrow() { scene.GetRandom().Script({0, 0, 0, 0, 0, 0, 0, 0, 0}); }

    DiePhysicsHandler& Handler(int i) { return *set.GetDiePhysicsHandler(i); }

    DiceGroup* group = nullptr;
    ReportCounter* receiver = nullptr;
    DiceRoller* roller = nullptr;
    PlayerDiceSet set;
};

TEST_F(DiceRollerTest, SetupNumbersLocksAndHidesTheDiceOffTheArea) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Handler(i).indexInGroup, i);
        EXPECT_TRUE(set.dice[static_cast<size_t>(i)]->GetComponent<RigidBody>()->IsKinematic());
        EXPECT_EQ(set.dice[static_cast<size_t>(i)]->layer,
                  Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT));
        EXPECT_TRUE(Handler(i).asleepForMinimum) << "locked dice count as asleep";
    }
    // With no roll pending the dice count as reported; RollDice turns this false.
    EXPECT_TRUE(roller->ReportedDice());
    EXPECT_EQ(roller->diceGroup, group) << "found through the dice player";
}

TEST_F(DiceRollerTest, OneDieRollIsReportedOnceOnTheFirstFrameAfterHalfASecond) {
    ScriptQuietThrow();
    roller->RollDice({set.dice[2]});
    EXPECT_FALSE(roller->ReportedDice());
    EXPECT_EQ(Handler(2).State(), DieState::Active);
    EXPECT_EQ(set.dice[2]->Position(), group->startPositions[2]->Position());
    set.dice[2]->GetComponent<RigidBody>()->Sleep();  // settles at once

    int frame = 0;
    // The bound of 200 frames makes a missing report fail the test instead of hanging it.
    while (receiver->reports == 0 && frame < 200) {
        Frames(1);
        ++frame;
    }
    // The timer is checked before it advances: 32 frames of 1/64 s pass before the 33rd reports.
    EXPECT_EQ(frame, 33);
    ASSERT_EQ(receiver->lastDice.size(), 1u);
    EXPECT_EQ(receiver->lastDice[0], set.dice[2]);
    EXPECT_EQ(Handler(2).dieValue, 3);
    // Sixty more frames are 0.94 s, longer than the half second a report takes, so a second one
    // would show up here.
    Frames(60);
    EXPECT_EQ(receiver->reports, 1) << "two settled frames in a row report once";
}

TEST_F(DiceRollerTest, RollWaitsForEverySettledDie) {
    // One script of nine draws serves one thrown die, so two dice need two.
    ScriptQuietThrow();
    ScriptQuietThrow();
    roller->RollDice({set.dice[0], set.dice[1]});
    set.dice[0]->GetComponent<RigidBody>()->Sleep();
    // Die 1 keeps moving: it slides along the floor for a while.
    set.dice[1]->GetComponent<RigidBody>()->SetVelocity(Vec3(0.0f, 0.0f, 8.0f));
    // 40 frames are 0.625 s, past the half second after which a settled roll reports. Die 0 is
    // asleep, so only the moving die 1 can be holding the report back.
    Frames(40);
    EXPECT_EQ(receiver->reports, 0);
    int frames = 0;
    while (receiver->reports == 0 && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(receiver->reports, 1);
    EXPECT_TRUE(Handler(1).asleepForMinimum);
}

TEST_F(DiceRollerTest, FallenDieIsThrownAgainAndTheReportWaitsForIt) {
    ScriptQuietThrow();
    roller->RollDice({set.dice[4]});
    set.dice[4]->GetComponent<RigidBody>()->Sleep();
    // After 32 frames the timer stands at 0.5 s and the next frame would report. The die is
    // dropped just before that frame, so the fall has to win over a report that is already due.
    Frames(32);
    ASSERT_EQ(receiver->reports, 0);

    set.dice[4]->SetPosition(Vec3(0.0f, -10.5f, 0.0f));
    // Scripted before the tick because the re-throw draws its numbers within that frame.
    ScriptQuietThrow();
    Frames(1);
    EXPECT_LT(glm::distance(set.dice[4]->Position(), group->startPositions[4]->Position()), 1e-3f)
        << "back at its start";
    // The timer went back to zero and then advanced once in the same frame. That frame and the 31
    // below make 32 again, so the report comes on the 33rd, as for a first throw.
    EXPECT_EQ(roller->Timer(), 1.0f / 64.0f) << "the re-throw restarted the timer";
    set.dice[4]->GetComponent<RigidBody>()->Sleep();
    Frames(31);
    EXPECT_EQ(receiver->reports, 0);
    Frames(1);
    EXPECT_EQ(receiver->reports, 1);
}

// Broken physics (gravity pointing up) or a die that falls off on every throw: the roll is ended at its
// time limit, re-throws included, with the error logged and the die laid on the felt below its start.
TEST_F(DiceRollerTest, ARollThatNeverSettlesIsEndedAtItsTimeLimit) {
    struct Case {
        const char* what;
        // Runs before each tick until the report arrives. It is not called afterwards, so the
        // final position checked below is the roller's own work.
        std::function<void(Entity&)> everyFrame;
    };
    const Case cases[] = {
        {"flies away",
         [](Entity& die) {
             auto* body = die.GetComponent<RigidBody>();
             // Ending the roll makes the body kinematic, and from then on the die must be left
             // alone.
             if (!body->IsKinematic()) {
                 body->SetUseGravity(false);
                 body->SetVelocity(Vec3(0.0f, 5.0f, 0.0f));
             }
         }},
        {"falls off on every throw", [](Entity& die) { die.SetPosition(Vec3(0.0f, -10.5f, 0.0f)); }},
    };
    // The 30 s named in the expected message give 30 * 64 = 1920 frames, so the roll has to end
    // between frame 1919 and frame 1922.
    const int limitFrames = static_cast<int>(DiceRoller::THROW_TIME_LIMIT_SECONDS * 64.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one receiver, so reports are counted from here and not from zero.
        const int reportsBefore = receiver->reports;
        Entity& die = *set.dice[3];
        roller->RollDice({&die});
        LogCapture log;
        int frames = 0;
        while (receiver->reports == reportsBefore && frames < limitFrames + 64) {
            c.everyFrame(die);
            Frames(1);
            ++frames;
        }
        EXPECT_GE(frames, limitFrames - 1) << "ended before its time";
        EXPECT_LE(frames, limitFrames + 2);
        ASSERT_EQ(receiver->reports, reportsBefore + 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "the throw did not settle within 30 s"));
        EXPECT_TRUE(die.GetComponent<RigidBody>()->IsKinematic());
        const Vec3 start = group->startPositions[3]->Position();
        EXPECT_NEAR(die.Position().x, start.x, 1e-3f);
        EXPECT_NEAR(die.Position().z, start.z, 1e-3f);
        // The floor's top is at y = 0, so the centre of a die lying flat is half its size above
        // it.
        EXPECT_NEAR(die.Position().y, data.dieSize / 2.0f, 1e-3f) << "lying on the floor";
        // These throws are not scripted, so any face may come up; what matters is that dieValue
        // agrees with the face on top.
        EXPECT_GE(Handler(3).dieValue, 1);
        EXPECT_LE(Handler(3).dieValue, 6);
        EXPECT_EQ(Handler(3).GetNumber(VEC_UP, 1.0f), Handler(3).dieValue) << "flat, its value on top";
        EXPECT_EQ(die.layer, Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT));
        Frames(120);
        EXPECT_EQ(receiver->reports, reportsBefore + 1) << "reported once";
    }
}

TEST_F(DiceRollerTest, NothingHappensBeforeSetup) {
    Entity& other = scene.CreateEntity("Other");
    auto& idle = other.AddComponent<DiceRoller>();
    Frames(10);
    EXPECT_EQ(idle.Timer(), 0.0f);
    EXPECT_TRUE(idle.ReportedDice());
}

TEST_F(DiceRollerTest, GroupRandomsStayInTheirRanges) {
    group->GetEntity().SetRotation(EulerDegrees(Vec3(0.0f, 90.0f, 0.0f)));
    group->GetEntity().SetLocalScale(Vec3(2.0f));
    group->throwVector = Vec3(0.0f, 1.0f, 4.0f);
    // A quarter turn about y takes +z to +x, so (0, 1, 4) becomes (4, 1, 0), and the scale of 2
    // makes it (8, 2, 0). The allowed deviation stays 1 per axis: the jitter is not scaled with
    // the group.
    const Vec3 nominal(8.0f, 2.0f, 0.0f);  // turned a quarter about up and doubled
    std::vector<Quat> allowed;
    for (float x : {0.0f, 90.0f, 180.0f, 270.0f}) {
        for (float y : {0.0f, 90.0f, 180.0f, 270.0f}) {
            for (float z : {0.0f, 90.0f, 180.0f, 270.0f}) {
                allowed.push_back(EulerDegrees(Vec3(x, y, z)));
            }
        }
    }
    std::vector<Quat> distinct;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 force = group->ThrowForce();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::abs(force[axis] - nominal[axis]), 1.0f + 1e-4f);
        }
        EXPECT_LT(glm::length(group->ThrowTorque()), 2.0f + 1e-5f);
        const Quat rotation = group->RandomAlignedRotation();
        // q and -q describe the same rotation, so the dot product is compared by its absolute
        // value.
        auto same = [&](const Quat& q) { return std::abs(glm::dot(q, rotation)) > 1.0f - 1e-5f; };
        EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), same));
        if (std::none_of(distinct.begin(), distinct.end(), same)) {
            distinct.push_back(rotation);
        }
    }
    // The 64 angle triples collapse to the 24 orientations of a cube because many are equivalent.
    // Each orientation comes from at least two triples, so 2000 draws leave practically no chance
    // of missing one.
    EXPECT_EQ(distinct.size(), 24u) << "every axis-aligned orientation turns up";
}

TEST_F(DiceRollerTest, AlignedRotationDrawsXThenYThenZFromTheFourAngles) {
    // Each draw picks an index into 0, 90, 180, 270, so 1, 2, 3 give 90, 180 and 270 degrees.
    scene.GetRandom().Script({1, 2, 3});
    const Quat expected = EulerDegrees(Vec3(90.0f, 180.0f, 270.0f));
    EXPECT_NEAR(std::abs(glm::dot(group->RandomAlignedRotation(), expected)), 1.0f, 1e-5f);
    scene.GetRandom().Script({0.5, -0.25, 1.0});
    // The draws are added axis by axis: 1 + 0.5, 2 - 0.25, 3 + 1. These values are exact in float,
    // hence the plain equality.
    EXPECT_EQ(group->SlightRandomForce(Vec3(1.0f, 2.0f, 3.0f)), Vec3(1.5f, 1.75f, 4.0f));
}

}  // namespace
}  // namespace sixdice
