#pragma once

#include <span>
#include <vector>

namespace sixdice {

class Entity;

// What a group of dice could bring, without which dice make up which set: the two totals of
// ScoreSetResult, read from a table on the face counts, with no allocation.
struct ThrowScore {
    int potentialScore = 0;
    // potentialScore when every die belongs to a score set, else 0.
    int allSelectedScore = 0;

    // Values outside 1..6 are unread dice, which score nothing.
    static ThrowScore OfFaces(std::span<const int> faceValues);
    static ThrowScore OfDice(const std::vector<Entity*>& dice);
};

}  // namespace sixdice
