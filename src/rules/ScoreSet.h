#pragma once

#include <utility>
#include <vector>

namespace sixdice {

class Entity;

// A snapshot of one die taken when an evaluation starts.
struct SimplifiedDie {
    explicit SimplifiedDie(Entity* die);

    int faceValue;
    Entity* die;
};

// One scoring group: the dice and the points they are worth together.
struct ScoreSet {
    ScoreSet(int setScore, std::vector<Entity*> setDice) : score(setScore), dice(std::move(setDice)) {}

    int score;
    std::vector<Entity*> dice;
};

}  // namespace sixdice
