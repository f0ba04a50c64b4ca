#pragma once

#include <string>

#include "platform/core/Component.h"

namespace sixdice {

class CollectibleDie;
class CollectibleRarity;
class Entity;

namespace ui2d {
class Button;
class Image;
class TextLabel;
}  // namespace ui2d

// One card of the collection: the die's name, how many are owned, its rarity when it is rare or
// epic, and whether it is selected or locked (every owned copy already in the play set).
class DieCollectionCard : public Component {
public:
    ui2d::Button* button = nullptr;
    ui2d::TextLabel* labelText = nullptr;
    Entity* countBubble = nullptr;
    ui2d::TextLabel* countText = nullptr;
    Entity* selectedImage = nullptr;
    Entity* lockImage = nullptr;
    Entity* rarityLabel = nullptr;
    ui2d::TextLabel* rarityText = nullptr;
    ui2d::Button* devDeleteButton = nullptr;
    std::string dieId;

    void SetupDie(const CollectibleDie& collectibleDie, int _quantity);
    int GetQuantity() const { return quantity; }
    void SetQuantity(int _quantity);
    void SetSelected(bool _selected);
    void SetName(const std::string& _name);
    bool GetLock() const { return locked; }
    void SetLock(bool _locked);
    void SetRarity(const CollectibleRarity& rarity);

private:
    bool locked = false;
    int quantity = 0;
};

}  // namespace sixdice
