#pragma once

#include <string>

#include "platform/core/DataAsset.h"
#include "progression/Color32.h"

namespace sixdice {

class CollectibleRarity;

// How the body of a die is coloured: one colour, two halves, or veins of the second colour.
enum class DieBodyPattern { Solid, TwoTone, Marbled };

// The surface the renderer gives a die. Gloss, metal and emission run from 0 to 1.
struct DieMaterial {
    Color32 bodyColor{240, 240, 235, 255};
    Color32 secondaryColor{240, 240, 235, 255};  // the second half or the veins
    DieBodyPattern pattern = DieBodyPattern::Solid;
    float patternScale = 1.0f;  // veins per edge length
    Color32 pipColor{20, 20, 20, 255};
    float gloss = 0.5f;
    float metal = 0.0f;
    Color32 emissionColor{0, 0, 0, 255};
    float emission = 0.0f;

    friend bool operator==(const DieMaterial&, const DieMaterial&) = default;
};

// The shape of the die mesh, as fractions of the edge length.
struct DieShape {
    float cornerRadius = 0.14f;
    float pipRadius = 0.085f;

    friend bool operator==(const DieShape&, const DieShape&) = default;
};

// One die look of the catalogue. The asset's name is the die's display name; `id` is what files and
// peers store, compared exactly.
class CollectibleDie : public DataAsset {
public:
    CollectibleDie(std::string dieId, std::string displayName, const CollectibleRarity& dieRarity)
        : DataAsset(std::move(displayName)), id(std::move(dieId)), rarity(&dieRarity) {}

    std::string id;
    const CollectibleRarity* rarity;
    DieShape mesh;  // the renderer builds the die mesh from it
    DieMaterial material;
    // Spawn-template id of the physical die thrown on the table; the scene that registers that
    // template sets it (see DiceCollection::AssignDieTemplate).
    std::string dieTemplate;
};

}  // namespace sixdice
