/*
 * Checks that CustomGamePageHandler turns stored preferences into settings its page offers. Each
 * case writes five integers to a PrefsStore in a temporary folder, calls FetchPreferences and
 * compares the handler's fields. Amounts move to the nearest offered one, choices out of range
 * fall back to 0, and a warning is logged only when something had to change.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "progression/Constants.h"
#include "support/FileFixtures.h"
#include "ui/menus/CustomGamePageHandler.h"

namespace sixdice {
namespace {

using Keys = Constants::PLAYER_PREFS;

class CustomGameChoicesTest : public UiTest {
protected:
    CustomGameChoicesTest() : prefs(FileSystem::Disk(), folder.Path() / "prefs.json") {
        handler = &root.AddComponent<CustomGamePageHandler>();
        handler->prefs = &prefs;
    }
    // Declared before prefs, whose constructor needs the folder's path.
    testing::TempFolder folder{"custom-choices"};
    PrefsStore prefs;
    CustomGamePageHandler* handler = nullptr;
};

// Stored settings the page does not offer (an older version's, a hand-edited file) start a game with
// the nearest offered amount, or the default choice; offered ones are used as they are.
TEST_F(CustomGameChoicesTest, StoredSettingsAreSnappedToTheOfferedOnes) {
    // 4000 is 1000 away from 5000 but 2000 away from 2000, so it goes up. 1500 lies midway between
    // 1000 and 2000, and 150 midway between 0 and 300; ties take the lower amount.
    struct Case {
        const char* what;
        int winningScore, firstTurn, pointsToStart, komi, difficulty;
        int expectScore, expectFirst, expectStart, expectKomi, expectDifficulty;
        bool warned;
    } cases[] = {
        {"offered", 5000, 2, 500, 1, 1, 5000, 2, 500, 1, 1, false},
        {"far above", 20000, 1, 300, 0, 0, 10000, 1, 300, 0, 0, true},
        {"between, nearer the top", 4000, 0, 450, 0, 0, 5000, 0, 500, 0, 0, true},
        {"halfway goes down", 1500, 0, 150, 0, 0, 1000, 0, 0, 0, 0, true},
        {"negative", -50, 0, -300, 0, 0, 1000, 0, 0, 0, 0, true},
        {"choices out of range", 2000, 7, 0, 3, 9, 2000, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        // All five keys are written in every case, so nothing is left over from the case before.
        prefs.SetInt(Keys::WINNING_SCORE, c.winningScore);
        prefs.SetInt(Keys::FIRST_TURN, c.firstTurn);
        prefs.SetInt(Keys::POINTS_TO_START, c.pointsToStart);
        prefs.SetInt(Keys::KOMI, c.komi);
        prefs.SetInt(Keys::DIFFICULTY, c.difficulty);
        LogCapture log;
        handler->FetchPreferences();
        EXPECT_EQ(handler->winningScore, c.expectScore) << c.what;
        EXPECT_EQ(static_cast<int>(handler->firstTurn), c.expectFirst) << c.what;
        EXPECT_EQ(handler->pointsToStart, c.expectStart) << c.what;
        EXPECT_EQ(handler->komi, c.expectKomi) << c.what;
        EXPECT_EQ(static_cast<int>(handler->difficulty), c.expectDifficulty) << c.what;
        // Compared in both directions: offered settings must not cause a warning.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "is not offered"), c.warned) << c.what;
    }
}

}  // namespace
}  // namespace sixdice
