/*
 * Runs the collection screen from one loaded copy of the player's record, which every drawing step
 * reads. A full rebuild loads that copy, fills the play slots, works out the pages, then fills the
 * cards and their locks, in that order because each step reads what an earlier one set. Choosing a
 * die takes two clicks: a card sets the selection, then a slot writes that die's id into the
 * stored record. Edits go through the player data interface's update, not the loaded copy, and the
 * screen is then redrawn from a fresh load.
 */
#include "ui/collection/DiceCollectionManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/ModelView.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/DiceCollection.h"
#include "progression/GameRewardsManager.h"
#include "progression/PlayerDataInterface.h"
#include "ui/collection/DieCollectionCard.h"
#include "ui/collection/DieInspector.h"
#include "ui/menu/DieLooks.h"

namespace sixdice {

void DiceCollectionManager::Start() {
    if (gameRewardsManager != nullptr) {
        // Connected before the checks below, so a won die still reaches RebuildUI when Start
        // returns early; RebuildUI checks the pointers it needs itself.
        dieWonListener_ =
            ScopedListener(gameRewardsManager->m_DieWon, [this](const CollectibleDie&) { RebuildUI(); });
    }
    if (collectedDiceContainer == nullptr || collectedDiceContainer->Children().size() != ITEMS_PER_PAGE) {
        Log::Error("DiceCollectionManager: the collected-dice container does not have 3 entities");
        return;
    }
    if (playerDataInterface == nullptr || allDice == nullptr || playDiceContainer == nullptr) {
        Log::Error("DiceCollectionManager: the player data, catalogue or play-dice slots are not set");
        return;
    }
    dieCollectionCards.clear();
    for (Entity* child : collectedDiceContainer->Children()) {
        DieCollectionCard* card = child->GetComponent<DieCollectionCard>();
        // A null card is kept too, so a card's index still matches its place in the container; the
        // loops over this list skip nulls.
        dieCollectionCards.push_back(card);
        if (card != nullptr && card->button != nullptr) {
            card->button->m_OnClick.AddListener([this, card] { ClickCollectedDieHandler(card); });
        }
    }
    RebuildUI();
}

// Goes back to the first page with nothing selected, unlike ShowStoredRecord, which keeps the
// page.
void DiceCollectionManager::RebuildUI() {
    if (playerDataInterface == nullptr || allDice == nullptr) {
        return;
    }
    SetSelectedDie(nullptr);
    playerData = playerDataInterface->Load(false);
    SetupPlayDice();
    ResetPageInfo();
    SetupDiceCollection();
}

void DiceCollectionManager::SetupPlayDice() {
    const std::vector<const CollectibleDie*> playDice = playerData.GetPlayDice(*allDice);
    for (size_t i = 0; i < playDice.size() && i < PlayerData::PLAY_DICE_COUNT; ++i) {
        UpdatePlayDie(static_cast<int>(i), *playDice[i]);
    }
}

void DiceCollectionManager::UpdatePlayDie(int index, const CollectibleDie& playDie) {
    if (playDiceContainer == nullptr || index < 0 ||
        static_cast<size_t>(index) >= playDiceContainer->Children().size()) {
        return;
    }
    Entity& slot = *playDiceContainer->Children()[static_cast<size_t>(index)];
    if (auto* label = slot.GetComponentInChildren<ui2d::TextLabel>(true)) {
        label->text = playDie.name;
    }
    if (auto* button = slot.GetComponentInChildren<ui2d::Button>(true)) {
        // This runs on every redraw, so without clearing first, one tap would call the handler
        // once per earlier redraw.
        button->m_OnClick.RemoveAllListeners();
        button->m_OnClick.AddListener([this, index] { ClickPlayDieHandler(index); });
    }
    UpdateMeshAndMaterial(slot, playDie);
}

// A model view under the entity takes the look if there is one; otherwise the entity itself does.
void DiceCollectionManager::UpdateMeshAndMaterial(Entity& rootObject, const CollectibleDie& collectibleDie) {
    if (dieLooks == nullptr) {
        return;
    }
    if (auto* view = rootObject.GetComponentInChildren<ui2d::ModelView>(true)) {
        dieLooks->Apply(*view, collectibleDie);
    } else {
        dieLooks->Apply(rootObject, collectibleDie);
    }
}

void DiceCollectionManager::ResetPageInfo() {
    currentPage = 0;
    const int count = static_cast<int>(playerData.GetCollectedDice(*allDice).size());
    // Division rounded up, so a partly filled page counts: 7 entries give 9 / 3 = 3 pages, 6 give
    // 8 / 3 = 2, and none give 0. Entries are counted, not copies owned.
    pageCount = (count + ITEMS_PER_PAGE - 1) / ITEMS_PER_PAGE;
}

std::string DiceCollectionManager::SortingString(const PlayerCollectedDie& pcd) const {
    const CollectibleDie& die = allDice->GetDieById(pcd.dieId);
    char threshold[16];
    // Zero padding makes text order agree with number order: 5 and 20 become "005" and "020",
    // while unpadded "20" would sort before "5". A die without a rarity gets "000". Within one
    // rarity the name decides.
    std::snprintf(threshold, sizeof threshold, "%03d", die.rarity != nullptr ? die.rarity->rarity : 0);
    return std::string(threshold) + "." + die.name;
}

std::vector<PlayerCollectedDie> DiceCollectionManager::OrderedDiceCollection(
    const std::vector<PlayerCollectedDie>& dice) const {
    // Each key is built once here, rather than looked up and formatted again in every comparison
    // of the sort.
    std::vector<std::pair<std::string, PlayerCollectedDie>> keyed;
    keyed.reserve(dice.size());
    for (const PlayerCollectedDie& die : dice) {
        keyed.emplace_back(SortingString(die), die);
    }
    // Ordinal order of the texts, as the sort keys are compared; equal keys keep their stored order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PlayerCollectedDie> ordered;
    ordered.reserve(keyed.size());
    for (auto& entry : keyed) {
        ordered.push_back(std::move(entry.second));
    }
    return ordered;
}

std::vector<PlayerCollectedDie> DiceCollectionManager::GetCollectedDice() const {
    return playerData.GetCollectedDice(*allDice);
}

// Every page before the last is full. On the last, 7 dice leave 7 % 3 = 1 card, while 6 leave 0,
// which means a full page of 3. Zero dice also give 3, so the caller must limit the result by what
// is really there.
int DiceCollectionManager::GetPageRange(int diceCount) const {
    if (currentPage + 1 < pageCount) {
        return ITEMS_PER_PAGE;
    }
    const int rest = diceCount % ITEMS_PER_PAGE;
    return rest == 0 ? ITEMS_PER_PAGE : rest;
}

void DiceCollectionManager::SetupDiceCollection() {
    if (allDice == nullptr) {
        return;
    }
    const std::vector<PlayerCollectedDie> collected = GetCollectedDice();
    const std::vector<PlayerCollectedDie> ordered = OrderedDiceCollection(collected);
    const int start = currentPage * ITEMS_PER_PAGE;
    // The second bound is what remains from start on, so an empty collection gives min(3, 0) = 0
    // cards, and a start past the end is raised from a negative number to 0.
    const int count = std::clamp(
        std::min(GetPageRange(static_cast<int>(collected.size())), static_cast<int>(ordered.size()) - start),
        0, ITEMS_PER_PAGE);
    for (size_t i = 0; i < dieCollectionCards.size(); ++i) {
        DieCollectionCard* card = dieCollectionCards[i];
        if (card == nullptr) {
            continue;
        }
        Entity& slot = card->GetEntity();
        Entity* content = slot.Children().empty() ? nullptr : slot.Children().front();
        if (static_cast<int>(i) >= count) {
            if (content != nullptr) {
                // Only the card's first child is switched off; the card entity itself stays as it
                // is.
                content->SetActive(false);
            }
            continue;
        }
        if (content != nullptr) {
            content->SetActive(true);
        }
        const PlayerCollectedDie entry = ordered[static_cast<size_t>(start) + i];
        const CollectibleDie& die = allDice->GetDieById(entry.dieId);
        // If several entries share an id, each of their cards shows the quantity of the first one
        // stored. The entry's own quantity is used when the catalogue's die has an id that no
        // entry carries.
        const auto first = std::find_if(collected.begin(), collected.end(),
                                        [&die](const PlayerCollectedDie& c) { return c.dieId == die.id; });
        card->SetupDie(die, first != collected.end() ? first->quantity : entry.quantity);
        if (card->devDeleteButton != nullptr) {
            card->devDeleteButton->m_OnClick.RemoveAllListeners();
            // The entry is captured by value because the sorted list it came from ends with this
            // call.
            card->devDeleteButton->m_OnClick.AddListener([this, entry] { DevRemoveCollectibleDie(entry); });
        }
        UpdateMeshAndMaterial(slot, die);
    }
    UpdatePageUI();
    // Must follow the loop above, since locks are worked out from the die and quantity each card
    // now holds.
    UpdateCardLocks();
}

void DiceCollectionManager::UpdatePageUI() {
    if (pageInfoText != nullptr) {
        pageInfoText->text = "Page " + std::to_string(currentPage + 1);
    }
    if (prevPageButton != nullptr) {
        prevPageButton->SetInteractable(currentPage != 0);
    }
    if (nextPageButton != nullptr) {
        // With no dice pageCount is 0, so 1 < 0 fails and both buttons are off while the text
        // reads "Page 1".
        nextPageButton->SetInteractable(currentPage + 1 < pageCount);
    }
}

// Needs currentPage above 0, since a negative page would index before the start of the list;
// UpdatePageUI disables the previous button on page 0.
void DiceCollectionManager::PrevPage() {
    --currentPage;
    SetupDiceCollection();
}

void DiceCollectionManager::NextPage() {
    ++currentPage;
    SetupDiceCollection();
}

// Counts slots, so a die placed in three of them gives 3.
int DiceCollectionManager::GetPlayDiceCountById(const std::string& dieId) const {
    const std::vector<const CollectibleDie*> playDice = playerData.GetPlayDice(*allDice);
    return static_cast<int>(std::count_if(playDice.begin(), playDice.end(),
                                          [&dieId](const CollectibleDie* d) { return d->id == dieId; }));
}

void DiceCollectionManager::UpdateCardLocks() {
    for (DieCollectionCard* card : dieCollectionCards) {
        if (card == nullptr) {
            continue;
        }
        const int count = GetPlayDiceCountById(card->dieId);
        card->SetLock(false);
        // With 2 copies owned, the card locks once 2 are in play and stays open at 1. A quantity
        // equal to DEFAULT_DIE_QUANTITY never locks, however many slots the die fills.
        if (count >= card->GetQuantity() && card->GetQuantity() != PlayerCollectedDie::DEFAULT_DIE_QUANTITY) {
            card->SetLock(true);
        }
    }
}

void DiceCollectionManager::ClickCollectedDieHandler(DieCollectionCard* dieCard) {
    if (dieCard == nullptr || dieCard->GetLock()) {
        return;
    }
    // Clicking the selected card again clears the selection.
    SetSelectedDie(dieCard == m_SelectedDie ? nullptr : dieCard);
}

void DiceCollectionManager::SetSelectedDie(DieCollectionCard* dieUI) {
    m_SelectedDie = dieUI;
    for (DieCollectionCard* card : dieCollectionCards) {
        if (card != nullptr) {
            card->SetSelected(false);
        }
    }
    if (dieUI != nullptr) {
        dieUI->SetSelected(true);
    }
    if (inspector != nullptr && allDice != nullptr) {
        inspector->ChangeDie(dieUI != nullptr ? &allDice->GetDieById(dieUI->dieId) : nullptr);
    }
}

void DiceCollectionManager::ClickPlayDieHandler(int index) {
    if (m_SelectedDie == nullptr || index < 0 || index >= PlayerData::PLAY_DICE_COUNT) {
        return;
    }
    // The callback below holds this copy by reference, so it has to run before this method
    // returns.
    const std::string chosen = m_SelectedDie->dieId;
    // The record as it is on disk now: another copy of the game may have won dice since this page
    // loaded its own.
    playerDataInterface->Update([this, index, &chosen](PlayerData& record) {
        if (record.playDiceIds.size() < PlayerData::PLAY_DICE_COUNT) {
            // The six play dice as they are drawn, so the slot tapped is the one that changes.
            std::vector<std::string> ids;
            for (const CollectibleDie* die : record.GetPlayDice(*allDice)) {
                ids.push_back(die->id);
            }
            record.playDiceIds = std::move(ids);
        }
        // The index must be below the list's size; for a short record that depends on GetPlayDice
        // returning a full set above.
        record.playDiceIds[static_cast<size_t>(index)] = chosen;
    });
    ShowStoredRecord();
}

void DiceCollectionManager::ShowStoredRecord() {
    playerData = playerDataInterface->Load(false);
    // ResetPageInfo sets currentPage to 0, so the page is saved first and then limited to the new
    // count. Removing the only die on page index 2 of 7 entries leaves 2 pages, so index 1 is
    // shown; the inner max keeps the upper limit at 0 when there are no pages.
    const int page = currentPage;
    ResetPageInfo();
    currentPage = std::clamp(page, 0, std::max(pageCount - 1, 0));
    SetupPlayDice();
    SetupDiceCollection();
    SetSelectedDie(nullptr);
}

void DiceCollectionManager::DevRemoveCollectibleDie(const PlayerCollectedDie& playerCollectedDie) {
    const PlayerCollectedDie defaultDie = allDice->DefaultPlayerCollectedDie();
    // The default entry is kept only when both id and quantity match; the return comes before any
    // save or redraw.
    if (playerCollectedDie.quantity == PlayerCollectedDie::DEFAULT_DIE_QUANTITY &&
        playerCollectedDie.dieId == defaultDie.dieId) {
        return;
    }
    // The whole entry goes, whatever its quantity on disk now.
    playerDataInterface->Update([&playerCollectedDie](PlayerData& record) {
        std::vector<PlayerCollectedDie>& dice = record.diceCollection;
        // Searched by id in the record being updated, because positions there may differ from
        // those on screen. Only the first match is erased, and a missing id changes nothing.
        const auto found = std::find_if(dice.begin(), dice.end(), [&](const PlayerCollectedDie& entry) {
            return entry.dieId == playerCollectedDie.dieId;
        });
        if (found != dice.end()) {
            dice.erase(found);
        }
    });
    ShowStoredRecord();
}

}  // namespace sixdice
