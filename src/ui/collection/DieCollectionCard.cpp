/*
 * Shows one die on a card through widget pointers that may be null, in which case that part is
 * skipped. SetupDie fills the card for a new die, and the single setters adjust it afterwards.
 */
#include "ui/collection/DieCollectionCard.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/CollectibleDie.h"
#include "progression/CollectibleRarity.h"

namespace sixdice {

namespace {
void SetShown(Entity* entity, bool shown) {
    if (entity != nullptr) {
        entity->SetActive(shown);
    }
}
}  // namespace

void DieCollectionCard::SetupDie(const CollectibleDie& collectibleDie, int _quantity) {
    dieId = collectibleDie.id;
    SetName(collectibleDie.name);
    SetQuantity(_quantity);
    if (collectibleDie.rarity != nullptr) {
        SetRarity(*collectibleDie.rarity);
    }
    // Cards are reused from page to page, so the previous die's lock and selection marks must not
    // carry over.
    SetLock(false);
    SetSelected(false);
}

void DieCollectionCard::SetQuantity(int _quantity) {
    quantity = _quantity;
    // A negative quantity hides the bubble but is still stored, so GetQuantity returns it for the
    // lock test. Zero is shown as "0".
    if (quantity < 0) {
        SetShown(countBubble, false);
        return;
    }
    SetShown(countBubble, true);
    if (countText != nullptr) {
        countText->text = std::to_string(quantity);
    }
}

void DieCollectionCard::SetSelected(bool _selected) {
    SetShown(selectedImage, _selected);
}

void DieCollectionCard::SetName(const std::string& _name) {
    if (labelText != nullptr) {
        labelText->text = _name;
    }
}

void DieCollectionCard::SetLock(bool _locked) {
    locked = _locked;
    SetShown(lockImage, _locked);
}

void DieCollectionCard::SetRarity(const CollectibleRarity& rarity) {
    if (rarityText != nullptr) {
        rarityText->text.clear();
    }
    // Hidden first, so a reused card shows no label unless the new die is rare or epic.
    SetShown(rarityLabel, false);
    if (rarity.type != CollectibleRarityType::Rare && rarity.type != CollectibleRarityType::Epic) {
        return;
    }
    if (rarityText != nullptr) {
        rarityText->text = std::string(CollectibleRarityTypeName(rarity.type));
        // Scales channels from 0-255 to 0-1: 51 becomes 0.2.
        rarityText->color = ui2d::Color{rarity.color.r / 255.0f, rarity.color.g / 255.0f,
                                        rarity.color.b / 255.0f, rarity.color.a / 255.0f};
    }
    SetShown(rarityLabel, true);
}

}  // namespace sixdice
