/*
 * Checks that the authored table loads and builds into a playable scene, and that damaged data is
 * caught. TableData::FromJson takes the table and the curves as JSON and answers faults in two
 * ways. Data of the wrong shape or type makes it return nothing, while a physics number outside
 * its range is replaced by a default and the table is still returned. Both ways log exactly one
 * error per fault, and the two table-driven tests break one thing at a time in a fresh copy of the
 * authored JSON to check that.
 */
#include "table/TableData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "table/Constants.h"
#include "table/DiceGroup.h"
#include "table/GlobalConfig.h"

namespace sixdice {
namespace {

TEST(TableDataTest, AuthoredTableLoadsAndBuilds) {
    const std::optional<TableData> data = TableData::Load();
    ASSERT_TRUE(data);
    // A die resting flat stays below 1.0; one leaning on an edge rises above it.
    EXPECT_LT(data->dieSize / 2.0f, 1.0f);
    // Balanced on an edge, the centre is half the size times the square root of 2 above the floor.
    // The two checks together keep the size between about 1.414 and 2; a size of 1.5 gives 0.75
    // flat and 1.06 on edge. Outside that range the height 1.0 could no longer tell a flat die
    // from a leaning one.
    EXPECT_GT(data->dieSize / 2.0f * std::sqrt(2.0f), 1.0f);

    ManualClock clock(1.0 / 60.0);
    Scene scene(clock);
    PhysicsWorld world(scene, data->physics);
    const BuiltTable table = BuildTable(scene, *data);
    ASSERT_EQ(table.walls.size(), 4u);
    for (const Entity* wall : table.walls) {
        EXPECT_EQ(wall->tag, Constants::TAGS::SIDE_WALL);
    }
    EXPECT_EQ(table.inBoundsArea->layer, Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_AREA));
    EXPECT_TRUE(table.inBoundsArea->GetComponent<BoxCollider>()->isTrigger);
    // Building the table also sets the global config, which other code can reach without the
    // BuiltTable.
    EXPECT_EQ(GlobalConfig::singleton, table.config);
    for (const DiceGroup* group : table.diceGroups) {
        // ASSERT and not EXPECT: six starts per group match the six dice of a set.
        ASSERT_EQ(group->startPositions.size(), 6u);
    }
    // The two sides throw towards each other.
    const Vec3 player =
        glm::mat3(table.diceGroups[0]->GetEntity().LocalToWorld()) * table.diceGroups[0]->throwVector;
    // The 3x3 part of the matrix turns and scales the throw but leaves out the group's position,
    // as a direction needs. Group 0 must throw towards +z and group 1 towards -z.
    const Vec3 opponent =
        glm::mat3(table.diceGroups[1]->GetEntity().LocalToWorld()) * table.diceGroups[1]->throwVector;
    EXPECT_GT(player.z, 0.0f);
    EXPECT_LT(opponent.z, 0.0f);

    // The floor sits inside the heights the dice rules allow.
    auto hit = world.Raycast(Vec3(0.0f, 20.0f, 0.0f), -VEC_UP, 100.0f, LayerBit(0), false);
    // The ray falls from y = 20, so the hit is the top of the floor. Half a die above it is the
    // centre of a flat die, which must stay under 1.0: with a size of 1.5 the floor has to be
    // lower than 0.25.
    ASSERT_TRUE(hit);
    EXPECT_GT(hit->point.y, -10.0f);
    EXPECT_LT(hit->point.y + data->dieSize / 2.0f, 1.0f);
}

TEST(TableDataTest, BrokenDataIsLoggedAndRefused) {
    const std::optional<nlohmann::json> table = AssetFolder::LoadJson("table/table.json");
    const std::optional<nlohmann::json> curves = AssetFolder::LoadJson("table/curves.json");
    ASSERT_TRUE(table && curves);
    struct Case {
        const char* what;
        // Gets the table first and the curves second, and changes one of them in place.
        std::function<void(nlohmann::json&, nlohmann::json&)> breakIt;
    };
    // The step "fast" and the gravity of two numbers refuse the whole table, although a step or
    // gravity that is merely out of range gets a default in the next test. 1e300 is a valid JSON
    // number and fits a double, but is far past the largest float, about 3.4e38; the negative one
    // covers the other end.
    const Case cases[] = {
        {"missing section", [](auto& t, auto&) { t.erase("die"); }},
        {"wrong type", [](auto& t, auto&) { t["die"]["mass"] = "heavy"; }},
        {"short vector",
         [](auto& t, auto&) {
             t["floor"]["size"] = nlohmann::json::array({1, 2});
         }},
        {"five start positions", [](auto& t, auto&) { t["diceGroups"][0]["startPositions"].erase(0); }},
        {"one side only", [](auto& t, auto&) { t["topRail"].erase(1); }},
        {"unknown material", [](auto& t, auto&) { t["walls"][0]["material"] = "glass"; }},
        {"unknown combine", [](auto& t, auto&) { t["materials"]["die"]["frictionCombine"] = "Sum"; }},
        {"step not a number", [](auto& t, auto&) { t["physics"]["fixedStep"] = "fast"; }},
        {"broken curve", [](auto&, auto& c) { c["easingCurve"] = 3; }},
        {"not an object", [](auto& t, auto&) { t = nlohmann::json::array(); }},
        {"gravity of two numbers",
         [](auto& t, auto&) {
             t["physics"]["gravity"] = nlohmann::json::array({0, -9});
         }},
        {"vector past float", [](auto& t, auto&) { t["floor"]["size"][1] = -1e300; }},
        {"curve key past float", [](auto&, auto& c) { c["easingCurve"][0]["time"] = 1e300; }},
    };
    for (const Case& c : cases) {
        // Copied for each case, so that one breakage does not carry over into the next.
        nlohmann::json brokenTable = *table;
        nlohmann::json brokenCurves = *curves;
        c.breakIt(brokenTable, brokenCurves);
        LogCapture log;
        EXPECT_FALSE(TableData::FromJson(brokenTable, brokenCurves)) << c.what;
        // Exactly one error: a refusal must not be silent, nor set off a string of follow-up
        // messages.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.what;
    }
}

// A physics number outside what lets the dice come to rest is refused with an error naming it and its
// range; the safe default takes its place and the rest of the table is as authored.
TEST(TableDataTest, PhysicsNumbersOutOfRangeAreRefusedForTheirSafeDefault) {
    const std::optional<nlohmann::json> table = AssetFolder::LoadJson("table/table.json");
    const std::optional<nlohmann::json> curves = AssetFolder::LoadJson("table/curves.json");
    ASSERT_TRUE(table && curves);
    const std::optional<TableData> authored = TableData::FromJson(*table, *curves);
    ASSERT_TRUE(authored);
    // Default-constructed settings hold the values that stand in for refused ones. The cases
    // capture them by reference, so they are declared first.
    const PhysicsSettings safe;
    const PhysicMaterial safeMaterial;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> breakIt;
        // Tells whether the broken field now holds its default. The match is exact, because the
        // default is taken over unchanged.
        std::function<bool(const TableData&)> tookDefault;
        // A part of the expected error, at least enough to name the field or rule at fault.
        const char* logged;
    };
    // One bad component replaces the whole gravity vector: (500, -9, 0) has a good y and is still
    // dropped. A solverIterations of 1e10 would overflow an int, and 2.5 is refused, not cut to 2.
    // A die of size 3 would lie flat with its centre at 1.5, above the 1.0 that marks a leaning
    // die.
    const Case cases[] = {
        {"gravity pointing up",
         [](auto& t) {
             t["physics"]["gravity"] = nlohmann::json::array({0, 36, 0});
         },
         [&](const TableData& d) { return d.physics.gravity == safe.gravity; },
         R"("gravity[1]" must be a number from -200.0 to -1.0, not 36)"},
        {"no gravity",
         [](auto& t) {
             t["physics"]["gravity"] = nlohmann::json::array({0, 0, 0});
         },
         [&](const TableData& d) { return d.physics.gravity == safe.gravity; }, "gravity must pull down"},
        {"gravity sideways",
         [](auto& t) {
             t["physics"]["gravity"] = nlohmann::json::array({500, -9, 0});
         },
         [&](const TableData& d) { return d.physics.gravity == safe.gravity; }, R"("gravity[0]")"},
        {"ten-second step", [](auto& t) { t["physics"]["fixedStep"] = 10; },
         [&](const TableData& d) { return d.physics.fixedStep == safe.fixedStep; },
         R"("fixedStep" must be a number from 0.001 to 0.05, not 10)"},
        {"zero step", [](auto& t) { t["physics"]["fixedStep"] = 0; },
         [&](const TableData& d) { return d.physics.fixedStep == safe.fixedStep; }, R"("fixedStep")"},
        {"sleep that never comes", [](auto& t) { t["physics"]["sleepDelay"] = 3600; },
         [&](const TableData& d) { return d.physics.sleepDelay == safe.sleepDelay; }, R"("sleepDelay")"},
        {"no sleep speed", [](auto& t) { t["physics"]["sleepLinearVelocity"] = 0; },
         [&](const TableData& d) { return d.physics.sleepLinearVelocity == safe.sleepLinearVelocity; },
         R"("sleepLinearVelocity")"},
        {"iterations past int", [](auto& t) { t["physics"]["solverIterations"] = 1e10; },
         [&](const TableData& d) { return d.physics.solverIterations == safe.solverIterations; },
         R"("solverIterations" must be a whole number from 1 to 1000, not 10000000000.0)"},
        {"iterations with a fraction", [](auto& t) { t["physics"]["solverIterations"] = 2.5; },
         [&](const TableData& d) { return d.physics.solverIterations == safe.solverIterations; },
         R"("solverIterations")"},
        {"friction -5", [](auto& t) { t["materials"]["felt"]["friction"] = -5; },
         [&](const TableData& d) { return d.Material("felt")->friction == safeMaterial.friction; },
         R"("materials.felt.friction" must be a number from 0.0 to 2.0, not -5)"},
        {"bounce that adds energy", [](auto& t) { t["materials"]["die"]["bounciness"] = 1.5; },
         [&](const TableData& d) { return d.Material("die")->bounciness == safeMaterial.bounciness; },
         R"("materials.die.bounciness")"},
        {"mass past float", [](auto& t) { t["die"]["mass"] = 1e300; },
         [](const TableData& d) { return d.dieMass == TableData().dieMass; }, R"("die.mass")"},
        {"a die too big to lie flat", [](auto& t) { t["die"]["size"] = 3; },
         [](const TableData& d) { return d.dieSize == TableData().dieSize; }, R"("die.size")"},
        {"negative drag", [](auto& t) { t["bustPlank"]["drag"] = -1; },
         [](const TableData& d) { return d.bustPlankDrag == TableData().bustPlankDrag; },
         R"("bustPlank.drag")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json broken = *table;
        c.breakIt(broken);
        LogCapture log;
        const std::optional<TableData> data = TableData::FromJson(broken, *curves);
        ASSERT_TRUE(data);
        EXPECT_TRUE(c.tookDefault(*data));
        // One fault gives one error, so the replacement does not make other fields fail in turn.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        // Everything else is as authored.
        EXPECT_EQ(data->walls.size(), authored->walls.size());
        // Wall count and throw spin are samples from sections no case touches; they show that the
        // rest of the table was read and not replaced as well.
        EXPECT_EQ(data->throwSpin, authored->throwSpin);
    }
}

}  // namespace
}  // namespace sixdice
