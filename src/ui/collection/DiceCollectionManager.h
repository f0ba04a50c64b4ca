#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "progression/PlayerData.h"

namespace sixdice {

class CollectibleDie;
class DiceCollection;
class DieCollectionCard;
class DieInspector;
class DieLooks;
class Entity;
class GameRewardsManager;
class PlayerDataInterface;
struct PlayerCollectedDie;

namespace ui2d {
class Button;
class TextLabel;
}  // namespace ui2d

// The collection screen: the six play dice in their slots and the collected dice as cards, three per
// page, rarest first. Tap a card, then a slot, and that die is in the play set, saved at once.
class DiceCollectionManager : public Component {
public:
    PlayerDataInterface* playerDataInterface = nullptr;
    GameRewardsManager* gameRewardsManager = nullptr;
    const DiceCollection* allDice = nullptr;
    Entity* playDiceContainer = nullptr;
    Entity* collectedDiceContainer = nullptr;
    ui2d::Button* prevPageButton = nullptr;
    ui2d::Button* nextPageButton = nullptr;
    ui2d::TextLabel* pageInfoText = nullptr;
    int currentPage = 0;
    int pageCount = 0;
    std::vector<DieCollectionCard*> dieCollectionCards;
    // How a die is drawn in a slot or on a card; null leaves the pictures alone.
    DieLooks* dieLooks = nullptr;
    // Shows the die of the selected card, when there is one.
    DieInspector* inspector = nullptr;

    void RebuildUI();
    void SetupPlayDice();
    void UpdatePlayDie(int index, const CollectibleDie& playDie);
    void ClickPlayDieHandler(int index);
    int GetPlayDiceCountById(const std::string& dieId) const;
    void SetupDiceCollection();
    int GetPageRange(int diceCount) const;
    void ClickCollectedDieHandler(DieCollectionCard* dieCard);
    void SetSelectedDie(DieCollectionCard* dieUI);
    void DevRemoveCollectibleDie(const PlayerCollectedDie& playerCollectedDie);
    void UpdatePageUI();
    void UpdateCardLocks();
    void PrevPage();
    void NextPage();
    void ResetPageInfo();
    void UpdateMeshAndMaterial(Entity& rootObject, const CollectibleDie& collectibleDie);
    std::vector<PlayerCollectedDie> GetCollectedDice() const;
    std::vector<PlayerCollectedDie> OrderedDiceCollection(const std::vector<PlayerCollectedDie>& dice) const;
    std::string SortingString(const PlayerCollectedDie& pcd) const;

    DieCollectionCard* SelectedDie() const { return m_SelectedDie; }
    const PlayerData& LoadedPlayerData() const { return playerData; }

protected:
    void Start() override;

private:
    static constexpr int ITEMS_PER_PAGE = 3;

    // After a save: the record as the file holds it, dice another copy won included, on the same page.
    void ShowStoredRecord();

    DieCollectionCard* m_SelectedDie = nullptr;
    PlayerData playerData;
    ScopedListener dieWonListener_;
};

}  // namespace sixdice
