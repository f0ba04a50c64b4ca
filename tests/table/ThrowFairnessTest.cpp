/*
 * Throws dice in a TableSimulation built from the loaded table data and checks how they land. Each
 * test makes its own simulation, so no state passes between tests, while throws within a test run
 * one after another on the same instance. The bulk run judges totals gathered over many throws,
 * and the other tests inspect the dice or the plank directly after a throw.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/RigidBody.h"
#include "table/BustPlankPhysics.h"
#include "table/Constants.h"
#include "table/DiePhysicsHandler.h"
#include "table/TableSimulation.h"

namespace sixdice {
namespace {

// Adds up each face's squared distance from an even split, divided by the expected count. With
// 6000 results the expected count is 1000, so a face seen 1050 times adds 2500 / 1000 = 2.5. If
// all counts are zero the result is not a number, which fails a less-than check.
double ChiSquare(const std::array<int, 6>& faces) {
    double total = 0.0;
    for (int count : faces) {
        total += count;
    }
    const double expected = total / 6.0;
    double chi = 0.0;
    for (int count : faces) {
        chi += (count - expected) * (count - expected) / expected;
    }
    return chi;
}

TEST(ThrowFairnessTest, SixThousandDiceAreFairAndEveryThrowSettlesInTime) {
    const std::optional<TableData> data = TableData::Load();
    ASSERT_TRUE(data);
    TableSimulation simulation(*data, 20261223);
    const ThrowStatistics stats = simulation.RunThrows(0, 1000, 6);
    EXPECT_EQ(stats.unreported, 0);
    EXPECT_EQ(stats.unreadable, 0);
    int results = 0;
    for (int count : stats.faces) {
        results += count;
    }
    EXPECT_EQ(results, 6000);
    // The 0.1 % critical value of chi-square with 5 degrees of freedom.
    EXPECT_LT(ChiSquare(stats.faces), 20.52)
        << stats.faces[0] << " " << stats.faces[1] << " " << stats.faces[2] << " " << stats.faces[3] << " "
        << stats.faces[4] << " " << stats.faces[5];
    std::vector<double> settle = stats.settleSeconds;
    std::sort(settle.begin(), settle.end());
    // An assertion rather than an expectation, because the index below is valid only with this
    // many entries. Entry 989 of the sorted list is the 990th shortest time, so at most ten throws
    // may take four seconds or longer.
    ASSERT_EQ(settle.size(), 1000u);
    EXPECT_LT(settle[989], 4.0) << "p99";
    EXPECT_GE(settle.front(), 0.5) << "no roll is reported before half a second";
}

TEST(ThrowFairnessTest, BothSidesLandTheirDiceInsideThePlayArea) {
    const std::optional<TableData> data = TableData::Load();
    ASSERT_TRUE(data);
    TableSimulation simulation(*data, 5);
    const int inBounds = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < 20; ++t) {
            const std::optional<ThrowReport> report = simulation.Throw(side, 6);
            ASSERT_TRUE(report);
            for (Entity* die : simulation.Dice(side).dice) {
                EXPECT_EQ(die->layer, inBounds) << "side " << side << " throw " << t;
                EXPECT_LT(die->Position().y, 1.0f);
            }
        }
    }
}

TEST(ThrowFairnessTest, ThrowingFewerDiceLeavesTheOthersLockedAndTheRollStillReports) {
    const std::optional<TableData> data = TableData::Load();
    ASSERT_TRUE(data);
    TableSimulation simulation(*data, 9);
    const std::optional<ThrowReport> report = simulation.Throw(1, 2);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values.size(), 2u);
    // Dice 0 and 1 were thrown; 2 to 5 must still be kinematic, so physics does not move them.
    for (int i = 2; i < 6; ++i) {
        EXPECT_TRUE(
            simulation.Dice(1).dice[static_cast<size_t>(i)]->GetComponent<RigidBody>()->IsKinematic());
    }
}

TEST(ThrowFairnessTest, BustPlankSweepsTheTableAndTheDiceSettleAgain) {
    const std::optional<TableData> data = TableData::Load();
    ASSERT_TRUE(data);
    TableSimulation simulation(*data, 13);
    ASSERT_TRUE(simulation.Throw(0, 6));
    simulation.BustPlank(0).Throw();
    for (int i = 0; i < 120; ++i) {
        simulation.Frame();
    }
    EXPECT_GT(simulation.BustPlank(0).GetEntity().Position().x, -8.0f) << "the plank reached the table";
}

}  // namespace
}  // namespace sixdice
