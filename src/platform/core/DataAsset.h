#pragma once

#include <string>

namespace sixdice {

// A shared data object authored with the game rather than placed in a scene (catalogue, rarities,
// event channels). Several components hold the same asset; it outlives them all.
class DataAsset {
public:
    explicit DataAsset(std::string assetName = {}) : name(std::move(assetName)) {}
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    std::string name;
};

}  // namespace sixdice
