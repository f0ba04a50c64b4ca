/*
 * Turns the two authored JSON documents into a TableData, then builds the table in a scene from it
 * and makes the templates for dice, phantoms and bust planks. The small readers throw on a wrong
 * shape, and FromJson turns that into one logged error and an empty result, so a half-read table
 * never reaches a caller. Physics numbers are treated more gently: one outside its range is
 * replaced by a default and reading goes on. BuildTable reads the data at once, while the
 * templates copy what they need into callbacks that run when an entity is made, so the TableData
 * need not outlive them.
 */
#include "table/TableData.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/AuthoredNumber.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkTransform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "table/BustPlankPhysics.h"
#include "table/Constants.h"
#include "table/DiceGroup.h"
#include "table/DieAppearance.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/FrictionlessAtEdge.h"
#include "table/GlobalConfig.h"
#include "table/InBoundsLayerHandler.h"
#include "table/MakePhantom.h"
#include "table/PhantomDie.h"

namespace sixdice {

namespace {

using nlohmann::json;

// Bounds for vectors with no physical range of their own: a JSON number is held as a double and
// may be too large for a float, as 1e300 is.
constexpr double FLOAT_LIMIT = std::numeric_limits<float>::max();
// Far past any use: each iteration costs every physics step.
constexpr int MAX_SOLVER_ITERATIONS = 1000;

// What the physics can take and the dice still come to rest: gravity pulling down, a step short
// enough for dice to collide, sleep that comes, surfaces that take energy out rather than add it.
struct Range {
    double min;
    double max;
};
// Applies to the y component only. The upper bound of -1 keeps out zero and upward gravity, under
// which thrown dice would never settle.
constexpr Range GRAVITY_DOWN{-200.0, -1.0};
// Applies to x and z, where a sideways pull of either sign, or none, is allowed.
constexpr Range GRAVITY_ACROSS{-50.0, 50.0};
constexpr Range FIXED_STEP{0.001, 0.05};
// Shared by the linear and the angular threshold. The minimum is above zero because a body that
// still jitters slightly would never count as resting against a threshold of 0.
constexpr Range SLEEP_VELOCITY{0.01, 5.0};
constexpr Range SLEEP_DELAY{0.0, 5.0};
constexpr Range FRICTION{0.0, 2.0};
constexpr Range BOUNCINESS{0.0, 1.0};
constexpr Range DIE_SIZE{0.2, 1.9};  // a die resting flat stays below the height that means "on something"
// Shared by the dice and the bust plank. Zero is outside the range, since a body's response to a
// force divides by its mass.
constexpr Range MASS{0.01, 1000.0};
constexpr Range DRAG{0.0, 10.0};
constexpr Range PLANK_FORCE{0.0, 1000.0};

// Returns a reference into the document, so it is valid only while the caller's JSON lives. A
// parent that is not an object gives the same "missing" message as an absent key.
const json& Required(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) {
        throw std::runtime_error(std::string("missing \"") + key + "\"");
    }
    return object.at(key);
}

// Checks the shape before reading any number. The key serves only to name the value in messages;
// the lookup has already been done by the caller.
Vec3 ToVec3(const json& value, const char* key) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
        throw std::runtime_error(std::string("\"") + key + "\" is not three numbers");
    }
    return Vec3(AuthoredFloat(value[0], key, -FLOAT_LIMIT, FLOAT_LIMIT),
                AuthoredFloat(value[1], key, -FLOAT_LIMIT, FLOAT_LIMIT),
                AuthoredFloat(value[2], key, -FLOAT_LIMIT, FLOAT_LIMIT));
}

Vec3 ReadVec3(const json& object, const char* key) {
    return ToVec3(Required(object, key), key);
}

// A physics number: one that is not a number breaks the file; one outside its range is refused with
// a logged error, and the safe default takes its place.
float ReadPhysicsFloat(const json& object, const char* key, const std::string& what, Range range,
                       float fallback) {
    // The key finds the value, while what is the name shown in messages, such as "die.mass" for
    // the key "mass". An absent value breaks the file just as a wrong type does; only the range
    // has a fallback.
    const json& value = Required(object, key);
    if (!value.is_number()) {
        throw std::runtime_error("\"" + what + "\" is not a number");
    }
    // Only the range check sits inside the try. A die mass of 0, for example, is below MASS.min of
    // 0.01, so it is logged and the die keeps the default of 1.
    try {
        return AuthoredFloat(value, what, range.min, range.max);
    } catch (const AuthoredNumberError& e) {
        Log::Error(std::string("Table data: ") + e.what() + "; using " + json(fallback).dump());
        return fallback;
    }
}

Vec3 ReadGravity(const json& physics, Vec3 fallback) {
    const json& value = Required(physics, "gravity");
    // Read outside the try on purpose of order: a value that is not a list of three numbers breaks
    // the file, and only a component refused by the ranges below leads to the fallback.
    const Vec3 read = ToVec3(value, "gravity");
    try {
        // One refused component discards the whole vector. With [0, 9.8, 0] the y value is above
        // -1, so the x and z values are dropped too and the complete default is used.
        return Vec3(AuthoredFloat(value[0], "gravity[0]", GRAVITY_ACROSS.min, GRAVITY_ACROSS.max),
                    AuthoredFloat(value[1], "gravity[1]", GRAVITY_DOWN.min, GRAVITY_DOWN.max),
                    AuthoredFloat(value[2], "gravity[2]", GRAVITY_ACROSS.min, GRAVITY_ACROSS.max));
    } catch (const AuthoredNumberError& e) {
        Log::Error(std::string("Table data: ") + e.what() + " (gravity must pull down, not " +
                   json::array({read.x, read.y, read.z}).dump() + "); using " +
                   json::array({fallback.x, fallback.y, fallback.z}).dump());
        return fallback;
    }
}

std::string ReadString(const json& object, const char* key) {
    const json& value = Required(object, key);
    if (!value.is_string()) {
        throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    }
    return value.get<std::string>();
}

// Only the position is required. A missing name stays empty, which PlacePose later replaces with
// its fallback, and a missing rotation means none; either one present with the wrong type still
// breaks the file.
PoseData ReadPose(const json& object) {
    PoseData pose;
    pose.name = object.contains("name") ? ReadString(object, "name") : std::string();
    pose.position = ReadVec3(object, "position");
    pose.rotation = object.contains("rotation") ? ReadVec3(object, "rotation") : Vec3(0.0f);
    return pose;
}

// The pose's fields and the size are siblings in one JSON object, so the same object is passed on
// to ReadPose. A box without a material gets an empty name, which RequireMaterial accepts.
BoxData ReadBox(const json& object) {
    BoxData box;
    box.pose = ReadPose(object);
    box.size = ReadVec3(object, "size");
    box.material = object.contains("material") ? ReadString(object, "material") : std::string();
    return box;
}

// An absent key means Average, but a present one must match exactly: "average" in lower case
// breaks the file instead of quietly falling back.
PhysicMaterialCombine ReadCombine(const json& object, const char* key) {
    if (!object.contains(key)) {
        return PhysicMaterialCombine::Average;
    }
    const std::string mode = ReadString(object, key);
    if (mode == "Average") {
        return PhysicMaterialCombine::Average;
    }
    if (mode == "Minimum") {
        return PhysicMaterialCombine::Minimum;
    }
    if (mode == "Multiply") {
        return PhysicMaterialCombine::Multiply;
    }
    if (mode == "Maximum") {
        return PhysicMaterialCombine::Maximum;
    }
    throw std::runtime_error("unknown combine mode \"" + mode + "\"");
}

// Keeps the list's order, which matters because the index is the side. A list that is shorter or
// longer than N is refused, and an exception from read passes through to FromJson.
template <size_t N, class T, class Read>
std::array<T, N> ReadPair(const json& object, const char* key, Read read) {
    const json& list = Required(object, key);
    if (!list.is_array() || list.size() != N) {
        throw std::runtime_error(std::string("\"") + key + "\" needs one entry per side");
    }
    std::array<T, N> out;
    for (size_t i = 0; i < N; ++i) {
        out[i] = read(list[i]);
    }
    return out;
}

// Material returns null for an unknown name, so without this check a misspelt one would go
// unnoticed until a collider was built without its surface. An empty name passes and stands for no
// chosen material.
void RequireMaterial(const TableData& data, const std::string& name) {
    if (!name.empty() && !data.Material(name)) {
        throw std::runtime_error("unknown material \"" + name + "\"");
    }
}

// Uses the box's name as it is, with no fallback for an empty one. The collider's material is null
// when the box names none.
Entity& PlaceBox(Scene& scene, Entity& parent, const BoxData& box, const TableData& data) {
    Entity& entity = scene.CreateEntity(box.pose.name, &parent);
    entity.SetPositionAndRotation(box.pose.position, EulerDegrees(box.pose.rotation));
    auto& collider = entity.AddComponent<BoxCollider>();
    collider.size = box.size;
    collider.SetMaterial(data.Material(box.material));
    return entity;
}

// The fallback keeps an unnamed pose recognisable in the scene; it has no effect on placement.
Entity& PlacePose(Scene& scene, Entity& parent, const PoseData& pose, const std::string& fallbackName) {
    Entity& entity = scene.CreateEntity(pose.name.empty() ? fallbackName : pose.name, &parent);
    entity.SetPositionAndRotation(pose.position, EulerDegrees(pose.rotation));
    return entity;
}

}  // namespace

// Hands out the stored pointer, not a copy of the material, so callers asking for the same name
// get the same object.
PhysicMaterialPtr TableData::Material(const std::string& name) const {
    const auto found = materials.find(name);
    return found != materials.end() ? found->second : nullptr;
}

// Both files are tried before the check, so a failure in the first does not keep the second from
// being read.
std::optional<TableData> TableData::Load() {
    const std::optional<json> table = AssetFolder::LoadJson("table/table.json");
    const std::optional<json> curves = AssetFolder::LoadJson("table/curves.json");
    if (!table || !curves) {
        return std::nullopt;
    }
    return FromJson(*table, *curves);
}

std::optional<TableData> TableData::FromJson(const json& table, const json& curves) {
    // One try covers the whole read, including exceptions thrown by the JSON library itself. The
    // data is local to it, so whatever was filled in before a failure is dropped.
    try {
        TableData data;
        // Default-constructed, to supply the fallback for each refused physics setting.
        const PhysicsSettings safe;
        const json& physics = Required(table, "physics");
        data.physics.gravity = ReadGravity(physics, safe.gravity);
        data.physics.fixedStep =
            ReadPhysicsFloat(physics, "fixedStep", "fixedStep", FIXED_STEP, safe.fixedStep);
        data.physics.sleepLinearVelocity = ReadPhysicsFloat(
            physics, "sleepLinearVelocity", "sleepLinearVelocity", SLEEP_VELOCITY, safe.sleepLinearVelocity);
        data.physics.sleepAngularVelocity =
            ReadPhysicsFloat(physics, "sleepAngularVelocity", "sleepAngularVelocity", SLEEP_VELOCITY,
                             safe.sleepAngularVelocity);
        data.physics.sleepDelay =
            ReadPhysicsFloat(physics, "sleepDelay", "sleepDelay", SLEEP_DELAY, safe.sleepDelay);
        const json& iterations = Required(physics, "solverIterations");
        // Follows the same rule as ReadPhysicsFloat, written out here because the value is an
        // integer: a wrong type breaks the file, while 0 or 1001 is logged and replaced by the
        // default.
        if (!iterations.is_number()) {
            throw std::runtime_error("\"solverIterations\" is not a number");
        }
        try {
            data.physics.solverIterations =
                AuthoredInt(iterations, "solverIterations", 1, MAX_SOLVER_ITERATIONS);
        } catch (const AuthoredNumberError& e) {
            Log::Error(std::string("Table data: ") + e.what() + "; using " +
                       std::to_string(safe.solverIterations));
            data.physics.solverIterations = safe.solverIterations;
        }

        const json& materials = Required(table, "materials");
        if (!materials.is_object()) {
            throw std::runtime_error("\"materials\" is not an object");
        }
        const PhysicMaterial safeMaterial;
        // The key is both the map key and the material's own name. An entry that is not an object
        // fails at its first Required call, as a missing "friction".
        for (const auto& [name, m] : materials.items()) {
            auto material = std::make_shared<PhysicMaterial>();
            material->name = name;
            // Puts the material into the message, so a bad value under the key "wood" is reported
            // as "materials.wood.friction".
            const std::string path = "materials." + name + ".";
            material->friction =
                ReadPhysicsFloat(m, "friction", path + "friction", FRICTION, safeMaterial.friction);
            material->bounciness =
                ReadPhysicsFloat(m, "bounciness", path + "bounciness", BOUNCINESS, safeMaterial.bounciness);
            material->frictionCombine = ReadCombine(m, "frictionCombine");
            material->bounceCombine = ReadCombine(m, "bounceCombine");
            data.materials[name] = material;
        }

        // An untouched table whose member initialisers are the fallbacks: changing a default in
        // the header also changes what a refused value becomes.
        const TableData safeTable;
        const json& die = Required(table, "die");
        data.dieSize = ReadPhysicsFloat(die, "size", "die.size", DIE_SIZE, safeTable.dieSize);
        data.dieMass = ReadPhysicsFloat(die, "mass", "die.mass", MASS, safeTable.dieMass);
        data.dieDrag = ReadPhysicsFloat(die, "drag", "die.drag", DRAG, safeTable.dieDrag);
        data.dieAngularDrag =
            ReadPhysicsFloat(die, "angularDrag", "die.angularDrag", DRAG, safeTable.dieAngularDrag);
        data.dieMaterial = ReadString(die, "material");
        data.dieFrictionlessMaterial = ReadString(die, "frictionlessMaterial");

        data.floor = ReadBox(Required(table, "floor"));
        const json& walls = Required(table, "walls");
        // Needed because iterating a JSON object would walk its values and take them for walls. An
        // empty list is accepted and gives a table without walls.
        if (!walls.is_array()) {
            throw std::runtime_error("\"walls\" is not a list");
        }
        for (const json& wall : walls) {
            data.walls.push_back(ReadBox(wall));
        }
        data.inBoundsArea = ReadBox(Required(table, "inBoundsArea"));

        data.diceGroups = ReadPair<2, DiceGroupData>(table, "diceGroups", [](const json& g) {
            DiceGroupData group;
            group.pose = ReadPose(g);
            group.throwVector = ReadVec3(g, "throwVector");
            const json& starts = Required(g, "startPositions");
            // One start for each die of a player's six. BuildTable makes as many start entities as
            // there are entries, so the count has to be settled here.
            if (!starts.is_array() || starts.size() != 6) {
                throw std::runtime_error("a dice group needs six start positions");
            }
            for (const json& start : starts) {
                group.startPositions.push_back(ToVec3(start, "startPositions"));
            }
            return group;
        });

        const json& plank = Required(table, "bustPlank");
        data.bustPlankName = ReadString(plank, "name");
        data.bustPlankSize = ReadVec3(plank, "size");
        data.bustPlankMass = ReadPhysicsFloat(plank, "mass", "bustPlank.mass", MASS, safeTable.bustPlankMass);
        data.bustPlankDrag = ReadPhysicsFloat(plank, "drag", "bustPlank.drag", DRAG, safeTable.bustPlankDrag);
        data.bustPlankAngularDrag = ReadPhysicsFloat(plank, "angularDrag", "bustPlank.angularDrag", DRAG,
                                                     safeTable.bustPlankAngularDrag);
        data.bustPlankMaterial = ReadString(plank, "material");
        data.throwForce =
            ReadPhysicsFloat(plank, "throwForce", "bustPlank.throwForce", PLANK_FORCE, safeTable.throwForce);
        data.throwSpin = ReadVec3(plank, "throwSpin");
        data.bustPlankSpawns = ReadPair<2, PoseData>(plank, "spawns", ReadPose);

        data.topRail = ReadPair<2, PoseData>(table, "topRail", ReadPose);
        const json& containers = Required(table, "containers");
        data.realDiceContainer = ReadPose(Required(containers, "realDice"));
        data.phantomDiceContainer = ReadPose(Required(containers, "phantomDice"));

        // The curve reader reports failure by its result, so it is turned into an exception here
        // to take the same way out as the other errors. If the first curve fails, the second is
        // not looked at.
        if (!AnimationCurve::FromJson(Required(curves, "parabolaCurve"), data.parabolaCurve) ||
            !AnimationCurve::FromJson(Required(curves, "easingCurve"), data.easingCurve)) {
            throw std::runtime_error("a curve is not a list of keys");
        }

        // Names can be checked only once the materials map is filled, so this must stay after the
        // loop that reads it.
        RequireMaterial(data, data.dieMaterial);
        RequireMaterial(data, data.dieFrictionlessMaterial);
        RequireMaterial(data, data.bustPlankMaterial);
        RequireMaterial(data, data.floor.material);
        for (const BoxData& wall : data.walls) {
            RequireMaterial(data, wall.material);
        }
        return data;
    } catch (const std::exception& e) {
        Log::Error(std::string("Table data is malformed: ") + e.what());
        return std::nullopt;
    }
}

// Puts everything under one root entity. The result holds plain pointers to entities and
// components that belong to the scene, so it must not be used after they are gone.
BuiltTable BuildTable(Scene& scene, const TableData& data) {
    BuiltTable built;
    built.root = &scene.CreateEntity("Table");
    auto& config = built.root->AddComponent<GlobalConfig>();
    config.parabolaCurve = data.parabolaCurve;
    config.easingCurve = data.easingCurve;
    built.config = &config;

    built.floor = &PlaceBox(scene, *built.root, data.floor, data);
    for (const BoxData& wall : data.walls) {
        Entity& entity = PlaceBox(scene, *built.root, wall, data);
        // PlaceBox builds walls and floor alike; the tag is what lets other code tell a side wall
        // from the floor.
        entity.tag = std::string(Constants::TAGS::SIDE_WALL);
        built.walls.push_back(&entity);
    }
    built.inBoundsArea = &PlaceBox(scene, *built.root, data.inBoundsArea, data);
    built.inBoundsArea->layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_AREA);
    // Makes the area a volume that detects overlaps. Left solid, it would be a box that the dice
    // bounce off instead of entering.
    built.inBoundsArea->GetComponent<BoxCollider>()->isTrigger = true;

    // The same index picks the group, plank spawn and top rail of one side, so the three lists in
    // the data must agree on their order.
    for (size_t side = 0; side < 2; ++side) {
        const DiceGroupData& groupData = data.diceGroups[side];
        Entity& groupEntity = PlacePose(scene, *built.root, groupData.pose, "Dice Group");
        auto& group = groupEntity.AddComponent<DiceGroup>();
        group.throwVector = groupData.throwVector;
        for (size_t i = 0; i < groupData.startPositions.size(); ++i) {
            Entity& start = scene.CreateEntity("Start " + std::to_string(i + 1), &groupEntity);
            // Set in the group's frame, so moving or turning the group takes its starts along.
            // With an unrotated group at (0, 2, 5), a start of (1, 0, 0) lies at (1, 2, 5).
            start.SetLocalPosition(groupData.startPositions[i]);
            group.startPositions.push_back(&start);
        }
        built.diceGroups[side] = &group;
        built.bustPlankSpawns[side] =
            &PlacePose(scene, *built.root, data.bustPlankSpawns[side], "Bust Plank Spawn");
        built.topRail[side] = &PlacePose(scene, *built.root, data.topRail[side], "Top Rail");
    }
    built.realDiceContainer = &PlacePose(scene, *built.root, data.realDiceContainer, "Real Dice");
    built.phantomDiceContainer = &PlacePose(scene, *built.root, data.phantomDiceContainer, "Phantom Dice");
    return built;
}

// Materials are looked up once, here, and the pointers go into the callbacks, so dice from one
// template refer to the same materials.
EntityTemplate DieTemplate(const TableData& data, const DieSceneLinks& links) {
    EntityTemplate die;
    die.name = "Die";
    die.tag = std::string(Constants::TAGS::DIE);
    die.layer = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    const PhysicMaterialPtr material = data.Material(data.dieMaterial);
    const PhysicMaterialPtr frictionless = data.Material(data.dieFrictionlessMaterial);
    // Captures the size by value, not the table by reference: the callback runs later, when a die
    // is made, and the data may be gone by then.
    die.components.push_back([size = data.dieSize, material](Entity& e) {
        auto& collider = e.AddComponent<BoxCollider>();
        // One number fills the three axes, so the default of 1.6 gives a cube with edges of 1.6.
        collider.size = Vec3(size);
        collider.SetMaterial(material);
    });
    die.components.push_back(
        [mass = data.dieMass, drag = data.dieDrag, angularDrag = data.dieAngularDrag](Entity& e) {
            auto& body = e.AddComponent<RigidBody>();
            body.SetMass(mass);
            body.SetDrag(drag);
            body.SetAngularDrag(angularDrag);
            // A fast die can otherwise jump through a wall between two steps: at the longest
            // allowed step of 0.05, a speed of 40 moves it 2 units, more than its default edge of
            // 1.6.
            body.SetContinuousCollision(true);
        });
    die.components.push_back([](Entity& e) { e.AddComponent<DieStateController>(); });
    die.components.push_back([](Entity& e) { e.AddComponent<DiePhysicsHandler>(); });
    die.components.push_back([](Entity& e) { e.AddComponent<InBoundsLayerHandler>(); });
    die.components.push_back(
        [frictionless](Entity& e) { e.AddComponent<FrictionlessAtEdge>().frictionlessMat = frictionless; });
    die.components.push_back([collection = links.allDiceCollection](Entity& e) {
        e.AddComponent<DieAppearance>().allDiceCollection = collection;
    });
    // Copies the links, including the list of copiers, but not what the pointers refer to. With
    // the default links the container and the template are null, so a caller who wants phantoms
    // has to fill them in.
    die.components.push_back([links](Entity& e) {
        auto& phantom = e.AddComponent<MakePhantom>();
        phantom.phantomDiceContainer = links.phantomDiceContainer;
        phantom.phantomTemplate = links.phantomTemplate;
        phantom.componentCopiers = links.componentCopiers;
    });
    // Clients run no physics for the die: they show the poses the host sends.
    die.components.push_back([](Entity& e) { e.AddComponent<NetworkTransform>(); });
    return die;
}

// Has neither a RigidBody nor a NetworkTransform, so a phantom is not simulated or sent on its
// own; its PhantomDie follows the real die. The size comes from the same field as the die's, which
// keeps the area to tap equal to the die.
EntityTemplate PhantomDieTemplate(const TableData& data) {
    EntityTemplate phantom;
    phantom.name = "Phantom Die";
    phantom.components.push_back([size = data.dieSize](Entity& e) {
        auto& collider = e.AddComponent<BoxCollider>();
        collider.size = Vec3(size);
        collider.isTrigger = true;
    });
    phantom.components.push_back([](Entity& e) { e.AddComponent<PhantomDie>(); });
    return phantom;
}

// Takes the entity name from the data, unlike the die's fixed one, so code looking for a plank
// should rely on the tag.
EntityTemplate BustPlankTemplate(const TableData& data, AudioClipPtr throwClip) {
    EntityTemplate plank;
    plank.name = data.bustPlankName;
    plank.tag = std::string(Constants::TAGS::BUST_PLANK);
    const PhysicMaterialPtr material = data.Material(data.bustPlankMaterial);
    plank.components.push_back([size = data.bustPlankSize, material](Entity& e) {
        auto& collider = e.AddComponent<BoxCollider>();
        collider.size = size;
        collider.SetMaterial(material);
    });
    plank.components.push_back([mass = data.bustPlankMass, drag = data.bustPlankDrag,
                                angularDrag = data.bustPlankAngularDrag](Entity& e) {
        auto& body = e.AddComponent<RigidBody>();
        body.SetMass(mass);
        body.SetDrag(drag);
        body.SetAngularDrag(angularDrag);
    });
    // The force has been held to PLANK_FORCE while reading, whereas the spin is used as authored.
    // The clip pointer is copied into each plank's component.
    plank.components.push_back([force = data.throwForce, spin = data.throwSpin, throwClip](Entity& e) {
        auto& physics = e.AddComponent<BustPlankPhysics>();
        physics.throwForce = force;
        physics.throwSpin = spin;
        physics.throwClip = throwClip;
    });
    // As with the dice, the pose comes from the host, so a thrown plank follows the same path on
    // each peer instead of being simulated separately.
    plank.components.push_back([](Entity& e) { e.AddComponent<NetworkTransform>(); });
    return plank;
}

}  // namespace sixdice
