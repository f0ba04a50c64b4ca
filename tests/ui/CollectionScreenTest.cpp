/*
 * Runs the dice collection page against a player file in a temporary folder, with a null renderer
 * recording the models it is given. Open writes the file, builds the page and waits for it to
 * slide in; the tests then tap cards, slots and page buttons and read the widgets. Choosing a die
 * takes two taps, first a card and then a slot, and the second one saves the player data. The
 * cards show three entries at a time, in sorted order, and a die whose copies are all in play is
 * locked.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/render/DieMesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerData.h"
#include "progression/PlayerDataInterface.h"
#include "progression/ProgressionFixture.h"
#include "support/FileFixtures.h"
#include "ui/collection/CollectionPageBuilder.h"
#include "ui/collection/DiceCollectionManager.h"
#include "ui/collection/DieCollectionCard.h"
#include "ui/menu/DieLooks.h"
#include "ui/pages/CanvasPage.h"

namespace sixdice {
namespace {

// The collection page over a real player file, drawn by the null renderer.
class CollectionScreenTest : public UiTest {
protected:
    CollectionScreenTest()
        : catalogue(testing::MakeCatalogue(4, 3, 2)),
          playerData(*catalogue, analytics, FileSystem::Disk(), folder.Path()),
          rewards(playerData, *catalogue, scene.GetRandom()),
          looks(renderer, render::StandardDieFaceLayout(), 1.8f) {}

    // The player owns the default die and these, with these play dice; then the page is built.
    void Open(std::vector<PlayerCollectedDie> owned, std::vector<std::string> playDice = {}) {
        // The record is saved before the page is built, so the page has the wanted dice to read.
        // The default die comes from the record itself and is not listed by callers. An empty
        // playDice keeps the record's own slots.
        PlayerData record("", *catalogue->defaultDie);
        record.diceCollection.insert(record.diceCollection.end(), owned.begin(), owned.end());
        if (!playDice.empty()) {
            record.playDiceIds = playDice;
        }
        testing::WriteText(playerData.DataFilepath(), record.ToJson());
        screen = BuildCollectionPage(root, playerData, rewards, *catalogue, looks);
        Frames(1);
        screen.page->Show();
        // Slightly longer than the half-second slide, so the page stands still before any tap.
        Seconds(0.6);
    }
    DiceCollectionManager& Manager() const { return *screen.manager; }
    // A card is hidden by switching off its first child, not the card entity itself, so each card
    // must have at least one child.
    bool CardShown(int i) const {
        return screen.cards[static_cast<size_t>(i)]->GetEntity().Children().front()->ActiveSelf();
    }
    std::vector<std::string> CardIds() const {
        std::vector<std::string> ids;
        // Hidden cards are skipped, so an id left on an unused card is not mistaken for a visible
        // entry.
        for (int i = 0; i < 3; ++i) {
            if (CardShown(i)) {
                ids.push_back(screen.cards[static_cast<size_t>(i)]->dieId);
            }
        }
        return ids;
    }
    // A failed assertion inside a helper ends only the helper. The calling test carries on, and
    // its later checks may fail too.
    void TapCard(int i) { ASSERT_TRUE(TapOn(screen.cards[static_cast<size_t>(i)]->button->GetEntity())); }
    void TapSlot(int i) { ASSERT_TRUE(TapOn(screen.playDice[static_cast<size_t>(i)].button->GetEntity())); }

    // The order of these members matters, because they are built from top to bottom. The analytics
    // service takes the sink, the player data takes the catalogue, the analytics and the folder
    // path, the rewards take the player data, and the looks take the renderer.
    testing::TempFolder folder{"collection"};
    RecordingAnalyticsSink sink;
    AnalyticsService analytics{sink};
    std::unique_ptr<DiceCollection> catalogue;
    PlayerDataInterface playerData;
    GameRewardsManager rewards;
    render::NullRenderer renderer;
    DieLooks looks;
    CollectionScreen screen;
};

TEST_F(CollectionScreenTest, SevenEntriesMakeThreePagesAndTheLastShowsOneCard) {
    Open({{"common0", 1}, {"common1", 1}, {"common2", 1}, {"rare0", 1}, {"rare1", 1}, {"epic0", 1}});
    // Six dice plus the default make seven entries, so pages of three hold 3, 3 and 1.
    EXPECT_EQ(Manager().pageCount, 3);
    EXPECT_FALSE(screen.previous.button->Interactable());
    EXPECT_TRUE(screen.next.button->Interactable());
    ASSERT_TRUE(TapOn(*screen.next.entity));
    ASSERT_TRUE(TapOn(*screen.next.entity));
    // Pages count from zero, so two taps on next reach the third and last page.
    EXPECT_EQ(Manager().currentPage, 2);
    EXPECT_TRUE(CardShown(0));
    EXPECT_FALSE(CardShown(1));
    EXPECT_FALSE(CardShown(2));
    EXPECT_TRUE(screen.previous.button->Interactable());
    EXPECT_FALSE(screen.next.button->Interactable());
}

TEST_F(CollectionScreenTest, ThreeEntriesAreOnePageWithBothPageButtonsOff) {
    // Two dice and the default fill exactly one page; a full page must not bring an empty second
    // one.
    Open({{"common0", 1}, {"rare0", 1}});
    EXPECT_EQ(Manager().pageCount, 1);
    EXPECT_EQ(CardIds().size(), 3u);
    EXPECT_FALSE(screen.previous.button->Interactable());
    EXPECT_FALSE(screen.next.button->Interactable());
}

TEST_F(CollectionScreenTest, CardsRunFromEpicToCommonAndByNameWithinARarity) {
    // Thresholds: default 0, epic 5, rare 25, common 100.
    Open({{"common0", 1}, {"rare1", 1}, {"epic0", 1}, {"rare0", 1}, {"common1", 1}});
    // Lower thresholds come first, which puts the default die ahead of the epic one. The dice were
    // given out of order, with rare1 before rare0, so keeping the file's order would fail. The
    // page shows the first three of the sorted list.
    std::vector<std::string> order;
    for (const PlayerCollectedDie& die : Manager().OrderedDiceCollection(Manager().GetCollectedDice())) {
        order.push_back(die.dieId);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"default", "epic0", "rare0", "rare1", "common0", "common1"}));
    EXPECT_EQ(CardIds(), (std::vector<std::string>{"default", "epic0", "rare0"}));
    EXPECT_EQ(screen.cards[1]->rarityText->text, "Epic");
    EXPECT_TRUE(screen.cards[1]->rarityLabel->ActiveSelf());
    EXPECT_FALSE(screen.cards[0]->rarityLabel->ActiveSelf());
}

TEST_F(CollectionScreenTest, ADieInAsManySlotsAsItIsOwnedIsLockedAndTheDefaultDieNever) {
    Open({{"epic0", 2}, {"rare0", 2}}, {"epic0", "epic0", "rare0", "default", "default", "default"});
    // Cards: default, epic0, rare0.
    EXPECT_FALSE(screen.cards[0]->GetLock());
    EXPECT_FALSE(screen.cards[0]->countBubble->ActiveSelf());
    // Both copies of epic0 fill slots, so none is left to place. Of the two copies of rare0 only
    // one is in play, so its card stays free. The default die fills three slots and is still not
    // locked.
    EXPECT_TRUE(screen.cards[1]->GetLock());
    EXPECT_EQ(screen.cards[1]->countText->text, "2");
    EXPECT_FALSE(screen.cards[2]->GetLock());
    TapCard(1);
    EXPECT_EQ(Manager().SelectedDie(), nullptr) << "a locked card cannot be chosen";
    TapCard(2);
    EXPECT_EQ(Manager().SelectedDie(), screen.cards[2]);
    TapCard(2);
    EXPECT_EQ(Manager().SelectedDie(), nullptr) << "tapping the chosen card again lets it go";
}

TEST_F(CollectionScreenTest, ASlotTappedWithACardChosenTakesThatDieAndItIsSavedAtOnce) {
    Open({{"rare0", 1}});
    int saves = 0;
    playerData.m_PlayerDataDidSave.AddListener([&] { ++saves; });
    TapSlot(0);
    EXPECT_EQ(saves, 0) << "no card chosen: nothing happens";
    // The default die sorts first, so rare0 is on the second card. The assertion below makes sure
    // the right die was chosen before the slot is tapped.
    TapCard(1);
    ASSERT_EQ(screen.cards[1]->dieId, "rare0");
    TapSlot(4);
    // One tap on the slot gives one save, and the choice is dropped, so the next slot tapped does
    // not take the same die.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Manager().SelectedDie(), nullptr);
    EXPECT_EQ(screen.playDice[4].label->text, catalogue->GetDieById("rare0").name);
    // One copy owned and one slot filled, so the card locks straight after the placement.
    EXPECT_TRUE(screen.cards[1]->GetLock()) << "its only copy is in play now";
    // The file holds the choice: the next run plays with it.
    const PlayerData reloaded = playerData.Load(false);
    EXPECT_EQ(reloaded.GetPlayDice(*catalogue)[4]->id, "rare0");
    // The slot and the inspector show the die in its own mesh and look.
    const auto* model = renderer.FindUiModel("collection.playDie.4");
    // The slot's index is part of the model's name. An assertion is used because the pointer is
    // read below.
    ASSERT_NE(model, nullptr);
    const CollectibleDie& rare = catalogue->GetDieById("rare0");
    EXPECT_EQ(model->mesh.id, looks.MeshFor(rare).id);
    EXPECT_EQ(model->material.color, DieLooks::MaterialFor(rare.material).color);
}

TEST_F(CollectionScreenTest, AWonDieShowsWithoutReopeningThePage) {
    Open({});
    EXPECT_EQ(CardIds(), (std::vector<std::string>{"default"}));
    // No frame runs between the award and the check, so the cards must be refreshed during the
    // AwardDie call itself.
    ASSERT_TRUE(rewards.AwardDie(catalogue->GetDieById("epic1")));
    EXPECT_EQ(CardIds(), (std::vector<std::string>{"default", "epic1"}));
}

}  // namespace
}  // namespace sixdice
