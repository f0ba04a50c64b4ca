/*
 * Builds a list of dice from face values, entities or bare indices, and gives the values back as
 * numbers or text. The order of the input is kept throughout.
 */
#include "rules/DiceSet.h"

#include "platform/core/Entity.h"
#include "rules/DieFace.h"

namespace sixdice {

DiceSet::DiceSet(const std::vector<int>& values) {
    dice.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The position becomes the index: values 1, 5, 3 give the pairs (0, 1), (1, 5) and (2, 3).
        dice.emplace_back(static_cast<int>(i), values[i]);
    }
}

DiceSet::DiceSet(const std::vector<Entity*>& dieEntities) {
    dice.reserve(dieEntities.size());
    for (const Entity* die : dieEntities) {
        const DieFace* face = die != nullptr ? die->GetComponent<DieFace>() : nullptr;
        dice.emplace_back(face != nullptr ? face->indexInGroup : 0);
    }
}

DiceSet DiceSet::All() {
    DiceSet set;
    for (int i = 0; i < 6; ++i) {
        // The values stay 0, so ToList on this set gives six zeros and not the indices.
        set.dice.emplace_back(i);
    }
    return set;
}

DiceSet DiceSet::Single(int index) {
    DiceSet set;
    set.dice.emplace_back(index);
    return set;
}

std::vector<int> DiceSet::ToList() const {
    std::vector<int> values;
    values.reserve(dice.size());
    for (const DieData& d : dice) {
        values.push_back(d.value);
    }
    return values;
}

std::string DiceSet::ToString() const {
    std::string text;
    for (const DieData& d : dice) {
        text += std::to_string(d.value);
        text += ' ';
    }
    return text;
}

}  // namespace sixdice
