/*
 * Ticks a scene of twelve motionless dice and measures the cost of a frame with nothing being
 * thrown. The benchmark argument decides whether the dice are given a collectible id, and
 * comparing the two runs shows what their looks add. Shared data is loaded once, while the scene
 * and world are rebuilt for each run.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "progression/DiceCollection.h"
#include "table/DieAppearance.h"
#include "table/EffectsController.h"
#include "table/TableData.h"

namespace sixdice {
namespace {

// One frame of a table with twelve resting dice, with (1) or without (0) their looks and phantoms:
// what following, layer copying and the draw state cost every frame.
void BM_FrameTwelveDice(benchmark::State& state) {
    const bool phantoms = state.range(0) != 0;
    // Static, so repeated runs and both arguments share one load. The links below point into these
    // objects, which therefore have to outlive the scene.
    static const TableData data = *TableData::Load();
    static const std::unique_ptr<DiceCollection> catalogue = DiceCollection::PlainDieOnly();
    static const EntityTemplate phantomTemplate = PhantomDieTemplate(data);
    ManualClock clock(1.0 / 60.0);
    Scene scene(clock, 1);
    PhysicsWorld world(scene, data.physics);
    scene.CreateEntity("Effects").AddComponent<EffectsController>();
    // Filled in completely before DieTemplate receives it.
    DieSceneLinks links;
    links.allDiceCollection = catalogue.get();
    links.phantomDiceContainer = &scene.CreateEntity("Phantom Dice");
    links.phantomTemplate = &phantomTemplate;
    const EntityTemplate die = DieTemplate(data, links);
    Entity& realDice = scene.CreateEntity("Real Dice");
    for (int i = 0; i < 12; ++i) {
        Entity& entity = die.Instantiate(scene, &realDice);
        // Spaces the dice two units apart in a row, from x = -11 for the first to x = 11 for the
        // twelfth.
        entity.SetLocalPosition(Vec3(-11.0f + 2.0f * static_cast<float>(i), 0.8f, 0.0f));
        // Kinematic bodies are not moved by gravity or contacts, so the dice stay where they are
        // put.
        entity.GetComponent<RigidBody>()->SetKinematic(true);
        if (phantoms) {
            entity.GetComponent<DieAppearance>()->collectibleDieId.Set(catalogue->defaultDie->id);
        }
    }
    // Lets the work of the first frames finish before timing starts.
    for (int i = 0; i < 5; ++i) {
        scene.Tick();
    }
    for (auto _ : state) {
        scene.Tick();
    }
    // Reports how many phantoms really exist, so a run with argument 1 that made none would show.
    state.counters["phantoms"] = static_cast<double>(links.phantomDiceContainer->Children().size());
}
BENCHMARK(BM_FrameTwelveDice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sixdice
