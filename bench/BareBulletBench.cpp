// The yardstick for the game's own cost: Bullet alone on the authored table, with the same step, sleep
// rule and throws as the game, and nothing of the game around it.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr float SETTLED_SECONDS = 0.25f;      // a die asleep this long counts as settled
constexpr float MINIMUM_ROLL_SECONDS = 0.5f;  // no report before this
// Compared with the y of a die's centre. A die in free fall does not settle, so without this limit
// ThrowToReport would go on stepping after one left the table.
constexpr float FELL_OFF_HEIGHT = -10.0f;

btVector3 Vector(const json& value) {
    return btVector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

// A missing or malformed file makes json::parse throw, so the construction of BareTable ends
// there.
json Table() {
    std::ifstream file(std::string(SIXDICE_SOURCE_ASSETS) + "/table/table.json");
    return json::parse(file);
}

// Bullet's default multiplies the two coefficients; installed as the friction callback, this takes
// their mean instead. For 0.6 and 0.4 a contact gets 0.5 rather than 0.24.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getFriction() + b->getFriction());
}

// The same mean for restitution. Bounces of 0.0 and 0.5 give 0.25, where the default product would
// give none.
btScalar AverageBounce(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

// Bullet's damping from a game tool's drag, as the game converts it.
float Damping(float drag, float step) {
    // Bullet scales velocity by (1 - damping)^step in a step, so this result makes that factor
    // exactly 1 / (1 + drag * step). With drag 0.6 and a step of 1/60 the damping is about 0.45,
    // and each step keeps 1 / 1.01 of the speed.
    return drag <= 0.0f ? 0.0f : 1.0f - static_cast<float>(std::pow(1.0 + drag * step, -1.0 / step));
}

// Owns a Bullet world with fixed boxes for the table, six dice a side and one plank a side, all
// sized and tuned from the JSON. Bodies are built once and reused: a throw teleports them to their
// start and sets them moving, and Step advances the world.
class BareTable {
public:
    BareTable() : table_(Table()) {
        const json& physics = table_["physics"];
        // The step and the two sleep thresholds must be read before the first AddBody, which uses
        // them for damping and sleeping.
        step_ = physics["fixedStep"].get<float>();
        // This and the two callbacks below are Bullet globals, not settings of this world, so they
        // apply to every world in the process.
        gDeactivationTime = physics["sleepDelay"].get<float>();
        gCalculateCombinedFrictionCallback = &Average;
        gCalculateCombinedRestitutionCallback = &AverageBounce;
        // Set before bodies are added, because addRigidBody copies the world's gravity into the
        // body.
        world_.setGravity(Vector(physics["gravity"]));
        world_.getSolverInfo().m_numIterations = physics["solverIterations"].get<int>();
        linearSleep_ = physics["sleepLinearVelocity"].get<float>();
        angularSleep_ = physics["sleepAngularVelocity"].get<float>();

        AddStatic(table_["floor"]);
        for (const json& wall : table_["walls"]) {
            AddStatic(wall);
        }
        const json& die = table_["die"];
        const float size = die["size"].get<float>();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 6; ++i) {
                // Dice ask for continuous collision, the planks further down do not.
                dice_[side].push_back(AddBody(btVector3(size, size, size), die["mass"].get<float>(),
                                              die["drag"].get<float>(), die["angularDrag"].get<float>(),
                                              Material(die["material"]), true));
                Park(*dice_[side].back(), side, i);
            }
        }
        const json& plank = table_["bustPlank"];
        for (int side = 0; side < 2; ++side) {
            planks_[side] =
                AddBody(Vector(plank["size"]), plank["mass"].get<float>(), plank["drag"].get<float>(),
                        plank["angularDrag"].get<float>(), Material(plank["material"]), false);
        }
    }

    // The dice of one side from their start positions, each with the game's kind of random impulse.
    void ThrowDice(int side) {
        const json& group = table_["diceGroups"][side];
        const btTransform groupPose(Turn(group["rotation"]), Vector(group["position"]));
        // Only the rotation applies to a direction; the start positions below go through the whole
        // pose, rotation and offset.
        const btVector3 throwVector = groupPose.getBasis() * Vector(group["throwVector"]);
        for (int i = 0; i < 6; ++i) {
            btRigidBody& body = *dice_[side][static_cast<size_t>(i)];
            const btVector3 start = groupPose * Vector(group["startPositions"][i]);
            static constexpr std::array<float, 4> QUARTERS{0.0f, 90.0f, 180.0f, 270.0f};
            btQuaternion turn;
            // Quarter turns change which face is up but keep the cube's edges parallel to the
            // world axes.
            turn.setEulerZYX(Radians(QUARTERS[Pick(4)]), Radians(QUARTERS[Pick(4)]),
                             Radians(QUARTERS[Pick(4)]));
            // Must come before the impulses: Teleport zeroes both velocities, and an impulse adds
            // to what is there.
            Teleport(body, btTransform(turn, start));
            body.applyCentralImpulse(throwVector + btVector3(Unit(), Unit(), Unit()));
            body.applyTorqueImpulse(InsideUnitSphere() * 2.0f);
            // Rest from the previous throw must not count towards this one.
            asleepFor_[side][static_cast<size_t>(i)] = 0.0f;
        }
    }

    void ThrowPlank(int side) {
        const json& plank = table_["bustPlank"];
        const json& spawn = plank["spawns"][side];
        btRigidBody& body = *planks_[side];
        Teleport(body, btTransform(Turn(spawn["rotation"]), Vector(spawn["position"])));
        // Read after the teleport, so this is the x axis of the new pose.
        const btVector3 across = body.getWorldTransform().getBasis() * btVector3(1.0f, 0.0f, 0.0f);
        // As the game throws it: a change of velocity along its right, and of spin in world axes.
        body.setLinearVelocity(across * plank["throwForce"].get<float>());
        // The random part is at most 1 rad/s long, added to the authored spin.
        body.setAngularVelocity(InsideUnitSphere() + Vector(plank["throwSpin"]));
    }

    // With zero substeps Bullet advances exactly once by the given time, with no accumulator and
    // no interpolation, so one call is one physics step.
    void Step() { world_.stepSimulation(step_, 0, step_); }

    // Steps until every thrown die has slept the settling time and the minimum roll time is over,
    // re-throwing dice that fall off the table, as the game's roller does.
    double ThrowToReport(int side) {
        ThrowDice(side);
        float elapsed = 0.0f;
        for (;;) {
            Step();
            elapsed += step_;
            // Starts from the minimum time and is then narrowed die by die, so a single restless
            // die keeps the roll open.
            bool settled = elapsed >= MINIMUM_ROLL_SECONDS;
            for (size_t i = 0; i < 6; ++i) {
                btRigidBody& body = *dice_[side][i];
                float& asleep = asleepFor_[side][i];
                // A die knocked awake starts again from zero; only unbroken sleep adds up.
                asleep = body.getActivationState() == ISLAND_SLEEPING ? asleep + step_ : 0.0f;
                settled = settled && asleep >= SETTLED_SECONDS;
                if (body.getWorldTransform().getOrigin().y() <= FELL_OFF_HEIGHT) {
                    // One fallen die sends all six back to their start positions. The elapsed time
                    // runs on, so the returned seconds include the failed attempt.
                    ThrowDice(side);
                    settled = false;
                    // The remaining dice have just been moved and reset, so checking them now
                    // would tell nothing about the new throw.
                    break;
                }
            }
            if (settled) {
                return elapsed;
            }
        }
    }

private:
    static float Radians(float degrees) { return degrees * SIMD_PI / 180.0f; }

    // The JSON holds x, y, z in degrees while setEulerZYX takes z first, hence the indices 2, 1,
    // 0. The result turns about x, then y, then z, in fixed axes.
    static btQuaternion Turn(const json& degrees) {
        btQuaternion turn;
        turn.setEulerZYX(Radians(degrees[2].get<float>()), Radians(degrees[1].get<float>()),
                         Radians(degrees[0].get<float>()));
        return turn;
    }

    float Unit() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_); }

    // Draws points in the enclosing cube and rejects those outside the sphere, which keeps the
    // distribution even. About half are accepted, so the number of random draws varies from call
    // to call.
    btVector3 InsideUnitSphere() {
        for (;;) {
            const btVector3 point(Unit(), Unit(), Unit());
            if (point.length2() <= 1.0f) {
                return point;
            }
        }
    }
    // The distribution includes both ends, hence n - 1: Pick(4) gives 0 to 3.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::pair<float, float> Material(const json& name) const {
        const json& material = table_["materials"][name.get<std::string>()];
        return {material["friction"].get<float>(), material["bounciness"].get<float>()};
    }

    void AddStatic(const json& box) {
        // btBoxShape takes half extents, while the JSON gives full sizes.
        auto shape = std::make_unique<btBoxShape>(Vector(box["size"]) * 0.5f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Vector(box["position"])));
        const auto [friction, bounce] = Material(box["material"]);
        object->setFriction(friction);
        object->setRestitution(bounce);
        world_.addCollisionObject(object.get());
        // Bullet holds plain pointers to the shape and the object. Moving the unique_ptr into the
        // vector leaves what it points to in place, so those pointers stay valid.
        shapes_.push_back(std::move(shape));
        statics_.push_back(std::move(object));
    }

    btRigidBody* AddBody(const btVector3& size, float mass, float drag, float angularDrag,
                         std::pair<float, float> material, bool continuous) {
        auto shape = std::make_unique<btBoxShape>(size * 0.5f);
        btVector3 inertia;
        // Without a computed inertia the body would have a zero inverse inertia and could not be
        // spun by impulses or contacts.
        shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
        body->setDamping(Damping(drag, step_), Damping(angularDrag, step_));
        body->setSleepingThresholds(linearSleep_, angularSleep_);
        body->setFriction(material.first);
        body->setRestitution(material.second);
        if (continuous) {
            // Half the shortest side. For a die of size 1 this is 0.5, so the sweep starts once a
            // step moves it more than 0.25, and the swept sphere has radius 0.4, which fits inside
            // the box.
            const float smallest = std::min({size.x(), size.y(), size.z()}) * 0.5f;
            body->setCcdMotionThreshold(smallest * 0.5f);
            body->setCcdSweptSphereRadius(smallest * 0.8f);
        }
        world_.addRigidBody(body.get());
        shapes_.push_back(std::move(shape));
        bodies_.push_back(std::move(body));
        return bodies_.back().get();
    }

    // Off the table and asleep until thrown.
    void Park(btRigidBody& body, int side, int index) {
        Teleport(body,
                 btTransform(btQuaternion::getIdentity(), btVector3(2.0f * static_cast<float>(index) - 5.0f,
                                                                    0.75f, side == 0 ? -10.0f : 10.0f)));
        // Has to follow Teleport, which wakes the body.
        body.forceActivationState(ISLAND_SLEEPING);
    }

    static void Teleport(btRigidBody& body, const btTransform& pose) {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        // Forces the body awake and clears its sleep timer; a sleeping body would not be moved by
        // the next step.
        body.activate(true);
    }

    json table_;
    float step_ = 1.0f / 60.0f;
    float linearSleep_ = 0.8f;
    float angularSleep_ = 1.0f;
    // The fixed seed gives each new BareTable the same sequence of throws.
    std::mt19937 random_{1};
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    // Takes pointers to the four objects above, so they must be declared before it.
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::array<std::vector<btRigidBody*>, 2> dice_;
    std::array<btRigidBody*, 2> planks_{};
    std::array<std::array<float, 6>, 2> asleepFor_{};
};

// Reference for BM_SixDiceThrowToReport.
void BM_BareSixBoxThrowToReport(benchmark::State& state) {
    // Built outside the timed loop, so loading the JSON and creating the bodies are not measured.
    BareTable table;
    double simulated = 0.0;
    for (auto _ : state) {
        simulated += table.ThrowToReport(0);
    }
    state.counters["simSecondsPerThrow"] =
        benchmark::Counter(simulated / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareSixBoxThrowToReport)->Unit(benchmark::kMillisecond);

// Reference for BM_PhysicsStepTwelveDiceTwoPlanks: twelve boxes and two planks kept moving.
void BM_BareStepTwelveBoxesTwoPlanks(benchmark::State& state) {
    BareTable table;
    auto throwAll = [&] {
        for (int side = 0; side < 2; ++side) {
            table.ThrowDice(side);
            table.ThrowPlank(side);
        }
    };
    // Everything is in motion before the first timed step.
    throwAll();
    int steps = 0;
    for (auto _ : state) {
        table.Step();
        // Throws again after every 90th step, outside the timing, so that the boxes do not lie
        // asleep and make the steps cheap.
        if (++steps % 90 == 0) {
            state.PauseTiming();
            throwAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BareStepTwelveBoxesTwoPlanks)->Unit(benchmark::kMicrosecond);

}  // namespace
