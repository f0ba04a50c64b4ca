#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/AudioOutput.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/EntityTemplate.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsWorld.h"
#include "table/EntityCopy.h"

namespace sixdice {

class DiceCollection;
class DiceGroup;
class GlobalConfig;

struct PoseData {
    std::string name;
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // Euler degrees
};

struct BoxData {
    PoseData pose;
    Vec3 size{1.0f};
    std::string material;
};

struct DiceGroupData {
    PoseData pose;
    Vec3 throwVector{0.0f};
    std::vector<Vec3> startPositions;  // in the group's frame
};

// The authored table (data/table/table.json and curves.json). Index 0 of every pair is the Player's
// side, 1 the Opponent's.
struct TableData {
    PhysicsSettings physics;
    std::map<std::string, PhysicMaterialPtr> materials;

    float dieSize = 1.6f;
    float dieMass = 1.0f;
    float dieDrag = 0.0f;
    float dieAngularDrag = 0.05f;
    std::string dieMaterial;
    std::string dieFrictionlessMaterial;

    BoxData floor;
    std::vector<BoxData> walls;
    BoxData inBoundsArea;
    std::array<DiceGroupData, 2> diceGroups;

    std::string bustPlankName;
    Vec3 bustPlankSize{1.0f};
    float bustPlankMass = 1.0f;
    float bustPlankDrag = 0.0f;
    float bustPlankAngularDrag = 0.05f;
    std::string bustPlankMaterial;
    float throwForce = 0.0f;
    Vec3 throwSpin{0.0f};
    std::array<PoseData, 2> bustPlankSpawns;

    std::array<PoseData, 2> topRail;
    PoseData realDiceContainer;
    PoseData phantomDiceContainer;

    AnimationCurve parabolaCurve;
    AnimationCurve easingCurve;

    // Reads the authored files; logs what is wrong and returns nothing when they are broken.
    static std::optional<TableData> Load();
    static std::optional<TableData> FromJson(const nlohmann::json& table, const nlohmann::json& curves);

    // Null for a name the data does not define.
    PhysicMaterialPtr Material(const std::string& name) const;
};

// The table as placed in a scene.
struct BuiltTable {
    Entity* root = nullptr;
    Entity* floor = nullptr;
    std::vector<Entity*> walls;
    Entity* inBoundsArea = nullptr;
    std::array<DiceGroup*, 2> diceGroups{};
    std::array<Entity*, 2> bustPlankSpawns{};
    std::array<Entity*, 2> topRail{};
    Entity* realDiceContainer = nullptr;
    Entity* phantomDiceContainer = nullptr;
    GlobalConfig* config = nullptr;
};

// Needs the scene's PhysicsWorld to exist.
BuiltTable BuildTable(Scene& scene, const TableData& data);
// What a real die takes from the scene it is built in; every peer builds its dice with its own.
struct DieSceneLinks {
    const DiceCollection* allDiceCollection = nullptr;
    Entity* phantomDiceContainer = nullptr;
    const EntityTemplate* phantomTemplate = nullptr;  // must outlive the dice
    std::vector<ComponentCopier> componentCopiers;
};

// A real die: collider, body, state, physics, in-bounds tracking, side-wall friction release, its
// look and its phantom. Register it with the session's spawn templates so that it can be spawned.
EntityTemplate DieTemplate(const TableData& data, const DieSceneLinks& links = {});
// The phantom a real die shows itself through: a trigger collider (tappable, pushes nothing) with the
// PhantomDie on the same entity, since a tap finds the die through the hit collider's entity.
EntityTemplate PhantomDieTemplate(const TableData& data);
// A bust plank that plays throwClip on every peer when it is thrown.
EntityTemplate BustPlankTemplate(const TableData& data, AudioClipPtr throwClip);

}  // namespace sixdice
