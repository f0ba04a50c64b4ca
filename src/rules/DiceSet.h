#pragma once

#include <string>
#include <vector>

namespace sixdice {

class Entity;

// One die named by its place in its player's set of six.
struct DieData {
    explicit DieData(int dieIndex) : index(dieIndex), value(0) {}
    DieData(int dieIndex, int dieValue) : index(dieIndex), value(dieValue) {}

    int index;
    int value;  // a face value, or 0 when not known
};

struct DiceSet {
    DiceSet() = default;
    explicit DiceSet(const std::vector<int>& values);
    explicit DiceSet(std::vector<DieData> data) : dice(std::move(data)) {}
    // Named by each die's indexInGroup; values unknown.
    explicit DiceSet(const std::vector<Entity*>& dieEntities);

    static DiceSet All();
    static DiceSet Single(int index);

    std::vector<int> ToList() const;
    // Every value followed by one space: 1, 5, 3 gives "1 5 3 ".
    std::string ToString() const;

    std::vector<DieData> dice;
};

}  // namespace sixdice
