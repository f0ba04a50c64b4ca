// The game and another copy on one data folder, as a person runs them: a page open in the game while
// the simulator, a process of its own, wins dice on the same player files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "GameWorldFixture.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/PlayerDataInterface.h"
#include "ui/collection/CollectionPageBuilder.h"
#include "ui/collection/DiceCollectionManager.h"
#include "ui/collection/DieCollectionCard.h"

namespace sixdice::game {
namespace {

class SharedFolderTest : public GameWorldTest {
protected:
    void TapOn(const Entity& element) {
        const std::optional<Vec2> at = world->ScreenPointOf(element);
        ASSERT_TRUE(at) << element.name;
        Tap(*at);
        Seconds(0.7);
    }
    // Games of the simulator on this folder; each may win a die. Waits for it to end.
    void SimulatorPlays(int games) {
        const std::string command = std::string(SIXDICE_SIM_BINARY) + " --games " + std::to_string(games) +
                                    " --seed 3 --data-dir '" + folder.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const CollectionScreen& Collection() const { return world->Pages().collection; }
    std::vector<PlayerCollectedDie> OnDisk() const {
        return world->PlayerDataGateway().Load(false).diceCollection;
    }
    const ui2d::TextLabel* Notice() const {
        const Entity* notice = world->Interface().root.root->FindChild("Notice");
        return notice != nullptr ? notice->GetComponentInChildren<ui2d::TextLabel>(true) : nullptr;
    }
};

// The page saves the play set into the record as it is on disk now and then shows every die in it,
// those the other copy won included.
TEST_F(SharedFolderTest, ThePlaySetChosenOnTheCollectionPageKeepsDiceAnotherCopyWon) {
    ASSERT_TRUE(world->ShowPage("collection"));
    Seconds(1.0);
    ASSERT_EQ(Collection().manager->LoadedPlayerData().diceCollection.size(), 1u) << "a fresh folder";
    SimulatorPlays(12);
    const std::vector<PlayerCollectedDie> won = OnDisk();
    ASSERT_GT(won.size(), 3u) << "the simulator won dice";

    TapOn(Collection().cards[0]->button->GetEntity());
    ASSERT_NE(Collection().manager->SelectedDie(), nullptr);
    const std::string chosen = Collection().manager->SelectedDie()->dieId;
    TapOn(Collection().playDice[1].button->GetEntity());

    const PlayerData saved = world->PlayerDataGateway().Load(false);
    EXPECT_EQ(saved.diceCollection, won) << "every die the simulator won is still there";
    EXPECT_EQ(saved.playDiceIds.at(1), chosen);
    EXPECT_EQ(Collection().manager->LoadedPlayerData(), saved) << "the page shows what is saved";
    EXPECT_EQ(Collection().manager->pageCount, static_cast<int>((won.size() + 2) / 3));
    EXPECT_EQ(Collection().manager->SelectedDie(), nullptr);
}

// A save the disk refuses is said on screen, in words, and the page shows what the file still holds.
TEST_F(SharedFolderTest, ASaveThatFailsIsShownOnScreen) {
    PlayerData record = world->PlayerDataGateway().Load(false);
    record.diceCollection.emplace_back("crimson", 1);
    ASSERT_TRUE(world->PlayerDataGateway().Save(record));
    ASSERT_TRUE(world->ShowPage("collection"));
    Seconds(1.0);
    EXPECT_EQ(Notice(), nullptr);
    std::filesystem::remove(folder / "PlayerData.json.lock");
    std::filesystem::create_symlink(folder / "elsewhere", folder / "PlayerData.json.lock");

    TapOn(Collection().cards[1]->button->GetEntity());
    ASSERT_EQ(Collection().manager->SelectedDie()->dieId, "crimson");
    TapOn(Collection().playDice[2].button->GetEntity());

    const ui2d::TextLabel* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text, "Progress could not be saved: a lock file in the data folder is a symbolic link");
    EXPECT_TRUE(notice->GetEntity().ActiveInHierarchy());
    EXPECT_EQ(world->FailedSaves(), 1);
    EXPECT_NE(Collection().playDice[2].label->text, "Crimson") << "the slot shows what the file holds";
    EXPECT_EQ(world->PlayerDataGateway().Load(false).playDiceIds.at(2), "classic");
}

}  // namespace
}  // namespace sixdice::game
