/*
 * Checks that the authored table data loads, builds a usable table and meets the limits other
 * rules rely on, and that damaged data is refused. The first test goes through the whole path from
 * files to scene and measures the result with a ray. The second starts from the same two JSON
 * documents, breaks one value at a time and expects no table and a single logged error.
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
    // Half the size is the centre's height when flat, and times the square root of 2 it is the
    // height on an edge. Together the two checks keep the size between about 1.414 and 2: a size
    // of 1.5 gives 0.75 and 1.06.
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
    // Building the table also sets up the shared configuration, which other table code reaches
    // through this static.
    EXPECT_EQ(GlobalConfig::singleton, table.config);
    for (const DiceGroup* group : table.diceGroups) {
        ASSERT_EQ(group->startPositions.size(), 6u);
    }
    // The two sides throw towards each other.
    const Vec3 player =
        glm::mat3(table.diceGroups[0]->GetEntity().LocalToWorld()) * table.diceGroups[0]->throwVector;
    // The 3x3 part of the matrix drops the translation, so the throw is turned as a direction and
    // the group's position does not shift it.
    const Vec3 opponent =
        glm::mat3(table.diceGroups[1]->GetEntity().LocalToWorld()) * table.diceGroups[1]->throwVector;
    EXPECT_GT(player.z, 0.0f);
    EXPECT_LT(opponent.z, 0.0f);

    // The floor sits inside the heights the dice rules allow.
    auto hit = world.Raycast(Vec3(0.0f, 20.0f, 0.0f), -VEC_UP, 100.0f, LayerBit(0), false);
    ASSERT_TRUE(hit);
    EXPECT_GT(hit->point.y, -10.0f);
    // The centre of a resting die must be below 1.0. With a size of 1.5 the floor's top would have
    // to be lower than 0.25.
    EXPECT_LT(hit->point.y + data->dieSize / 2.0f, 1.0f);
}

TEST(TableDataTest, BrokenDataIsLoggedAndRefused) {
    // The authored files serve as a good starting point, so a refusal below comes from the one
    // value a case has changed.
    const std::optional<nlohmann::json> table = AssetFolder::LoadJson("table/table.json");
    const std::optional<nlohmann::json> curves = AssetFolder::LoadJson("table/curves.json");
    ASSERT_TRUE(table && curves);
    struct Case {
        const char* what;
        // Gets both documents to change in place; a case leaves the one it does not name
        // untouched.
        std::function<void(nlohmann::json&, nlohmann::json&)> breakIt;
    };
    const Case cases[] = {
        {"missing section", [](auto& t, auto&) { t.erase("die"); }},
        {"wrong type", [](auto& t, auto&) { t["die"]["mass"] = "heavy"; }},
        {"short vector",
         [](auto& t, auto&) {
             // Two numbers where the size needs three.
             t["floor"]["size"] = nlohmann::json::array({1, 2});
         }},
        {"five start positions", [](auto& t, auto&) { t["diceGroups"][0]["startPositions"].erase(0); }},
        {"one side only", [](auto& t, auto&) { t["topRail"].erase(1); }},
        {"unknown material", [](auto& t, auto&) { t["walls"][0]["material"] = "glass"; }},
        {"unknown combine", [](auto& t, auto&) { t["materials"]["die"]["frictionCombine"] = "Sum"; }},
        {"zero step", [](auto& t, auto&) { t["physics"]["fixedStep"] = 0; }},
        {"broken curve", [](auto&, auto& c) { c["easingCurve"] = 3; }},
        {"not an object", [](auto& t, auto&) { t = nlohmann::json::array(); }},
        {"iterations past int", [](auto& t, auto&) { t["physics"]["solverIterations"] = 1e10; }},
        {"iterations with a fraction", [](auto& t, auto&) { t["physics"]["solverIterations"] = 2.5; }},
        {"mass past float", [](auto& t, auto&) { t["die"]["mass"] = 1e300; }},
        {"vector past float", [](auto& t, auto&) { t["floor"]["size"][1] = -1e300; }},
        {"curve key past float", [](auto&, auto& c) { c["easingCurve"][0]["time"] = 1e300; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damage does not add up from one to the next.
        nlohmann::json brokenTable = *table;
        nlohmann::json brokenCurves = *curves;
        c.breakIt(brokenTable, brokenCurves);
        // Declared inside the loop so the count starts at zero for each case. Exactly one error
        // means that a fault is reported and not followed by a string of further ones.
        LogCapture log;
        EXPECT_FALSE(TableData::FromJson(brokenTable, brokenCurves)) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.what;
    }
    // 1e10 is beyond a 32-bit int and is stored in the JSON as a floating-point number, which is
    // why the message shows it as 10000000000.0.
    nlohmann::json tooMany = *table;
    tooMany["physics"]["solverIterations"] = 1e10;
    LogCapture log;
    EXPECT_FALSE(TableData::FromJson(tooMany, *curves));
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, R"("solverIterations" must be a whole number from 1 to 1000, not 10000000000.0)"));
}

}  // namespace
}  // namespace sixdice
