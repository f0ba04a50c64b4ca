/*
 * Shared names for tags and layers, with the lookup that turns a layer name into the number used
 * for entity layers and ray masks. LAYERS holds the names and LAYER_NAMES fixes their numbers, so
 * the two must be kept in step.
 */
#pragma once

#include <array>
#include <string_view>

namespace sixdice::Constants {

inline constexpr float RAYCAST_RANGE = 1000.0f;

namespace TAGS {
inline constexpr std::string_view SIDE_WALL = "SideWall";
inline constexpr std::string_view DIE = "Die";
inline constexpr std::string_view BUST_PLANK = "BustPlank";
inline constexpr std::string_view NETWORK_PLAYER = "NetworkPlayer";
inline constexpr std::string_view UNTAGGED = "Untagged";
}  // namespace TAGS

namespace LAYERS {
// A name added here needs an entry in LAYER_NAMES too, or NameToLayer returns -1 for it.
inline constexpr std::string_view DEFAULT = "Default";
inline constexpr std::string_view IN_BOUNDS_AREA = "In Bounds Area";
inline constexpr std::string_view IN_BOUNDS_OBJECT = "In Bounds Object";
inline constexpr std::string_view NOT_IN_BOUNDS_OBJECT = "Not In Bounds Object";
inline constexpr std::string_view CLICKABLE_UI = "Clickable UI";
inline constexpr std::string_view MENU_DIE = "Menu Die";
}  // namespace LAYERS

// The layer numbers: a layer's number is its place in this list.
inline constexpr std::array<std::string_view, 6> LAYER_NAMES = {
    LAYERS::DEFAULT,      LAYERS::IN_BOUNDS_AREA, LAYERS::IN_BOUNDS_OBJECT, LAYERS::NOT_IN_BOUNDS_OBJECT,
    LAYERS::CLICKABLE_UI, LAYERS::MENU_DIE,
};

// -1 for a name that is not a layer.
constexpr int NameToLayer(std::string_view name) {
    // The match is exact: "In Bounds Object" stands at index 2, so its layer number is 2.
    for (size_t i = 0; i < LAYER_NAMES.size(); ++i) {
        if (LAYER_NAMES[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace sixdice::Constants
