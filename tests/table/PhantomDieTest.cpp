/*
 * Checks that a die at its real place is shown by a phantom under another container, which copies
 * its local pose, layer, children and draw flags. The fixture builds the two containers and the
 * links that a die template is made from. A test adjusts those links first, then spawns a die,
 * runs frames until the look is applied and the phantom exists, and reads the phantom's state.
 * Effects controllers and the shader level query are reached through statics, so the fixture
 * clears the query after each test. The last two tests repeat the path between a host and a remote
 * client, where each peer builds its own phantom.
 */
#include "table/PhantomDie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TableSession.h"
#include "TableTestScene.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "progression/DiceCollection.h"
#include "table/Constants.h"
#include "table/DieAppearance.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/EffectsController.h"
#include "table/MakePhantom.h"

namespace sixdice {
namespace {

// A plain die and a red one; shared by every test, as the authored catalogue is.
const DiceCollection& Catalogue() {
    // Built on the first call and kept until the process ends, so the address each fixture puts
    // into its links stays valid from test to test.
    static const std::unique_ptr<DiceCollection> catalogue = [] {
        auto built = std::make_unique<DiceCollection>();
        const auto& unwinnable = built->AddRarity("default", CollectibleRarityType::Unwinnable, 0);
        const auto& common = built->AddRarity("common", CollectibleRarityType::Common, 100);
        // The plain die is added first and is also the default. The test with an unknown id
        // expects to get this one back.
        built->defaultDie = &built->AddDie("default", "Plain", unwinnable);
        built->AddDie("red", "Red", common).material.bodyColor = Color32{200, 20, 20, 255};
        return built;
    }();
    return *catalogue;
}

const EntityTemplate& PhantomTemplate() {
    // Load() gives an optional that is dereferenced here, so the authored table data must load
    // before any phantom test can run.
    static const EntityTemplate phantom = PhantomDieTemplate(*TableData::Load());
    return phantom;
}

// Stands for the renderer's mesh component, so copiers have something to copy.
class MeshMarker : public Component {
public:
    std::string look;
};

// A copier answers false and leaves the target alone when the component is not of its type. On a
// match it adds its own component to the target, carries the data over and answers true.
bool CopyMeshMarker(const Component& source, Entity& target) {
    const auto* marker = dynamic_cast<const MeshMarker*>(&source);
    if (marker == nullptr) {
        return false;
    }
    target.AddComponent<MeshMarker>().look = marker->look;
    return true;
}

// Once copied, puts another component back when removed, so the copy cannot be emptied.
class StubbornMarker : public Component {
public:
    // False on a marker that a template adds and set to true by the copier, so removing the
    // source's marker adds nothing while removing the copy's does.
    bool putsBack = false;

protected:
    // Runs while the component is being removed and adds a MeshMarker to the same entity. Clearing
    // the copy's components therefore still leaves one behind.
    void OnDestroy() override {
        if (putsBack) {
            GetEntity().AddComponent<MeshMarker>();
        }
    }
};

bool CopyStubbornMarker(const Component& source, Entity& target) {
    if (dynamic_cast<const StubbornMarker*>(&source) == nullptr) {
        return false;
    }
    target.AddComponent<StubbornMarker>().putsBack = true;
    return true;
}

// A real-dice container at the origin and a phantom container turned by 180 degrees about up, as on
// a device whose person plays the Opponent.
class PhantomTest : public TableTestScene {
protected:
    PhantomTest() {
        realDice = &scene.CreateEntity("Real Dice");
        phantomDice = &scene.CreateEntity("Phantom Dice");
        // Half a turn about up negates x and z and keeps y: a phantom at local (1, 0, 2) is seen
        // at world (-1, 0, -2).
        phantomDice->SetLocalRotation(EulerDegrees(Vec3(0.0f, 180.0f, 0.0f)));
        links.allDiceCollection = &Catalogue();
        links.phantomDiceContainer = phantomDice;
        links.phantomTemplate = &PhantomTemplate();
    }
    // The query is static and outlives the scene. Left in place, a low level set by one test would
    // force the tint in the tests that follow.
    ~PhantomTest() override { EffectsController::SetShaderLevelQuery({}); }

    // A locked die with its look set, as the dice player spawns it.
    Entity& LookedDie(const Vec3& localPosition, const std::string& id = "red") {
        // The template is made from the links at this moment, so copiers or another phantom
        // template must be put into them before this call. The kinematic body keeps physics from
        // moving the die off the pose a test gives it. No frame has run on return, so there is no
        // phantom yet.
        Entity& die = DieTemplate(data, links).Instantiate(scene, realDice);
        die.SetLocalPosition(localPosition);
        die.GetComponent<RigidBody>()->SetKinematic(true);
        die.GetComponent<DieAppearance>()->collectibleDieId.Set(id);
        return die;
    }

    // Null until the die's look is ready and a frame has built the phantom. The die must carry a
    // MakePhantom.
    static Entity* PhantomOf(const Entity& die) { return die.GetComponent<MakePhantom>()->phantomObject; }

    void AddEffectsController(DieSelectEffectsType authored) {
        EntityTemplate effects;
        effects.name = "Effects";
        // The authored effect is set inside the template's step, so it is in place before
        // Instantiate returns. The controller may replace it during that call when the shader
        // level is low.
        effects.components.push_back(
            [authored](Entity& e) { e.AddComponent<EffectsController>().dieSelectEffectsType = authored; });
        effects.Instantiate(scene);
    }

    Entity* realDice = nullptr;
    Entity* phantomDice = nullptr;
    // Read each time LookedDie makes a template; a change made later does not take part in that
    // call.
    DieSceneLinks links;
};

TEST_F(PhantomTest, PhantomShowsTheLocalPoseUnderTheTurnedContainer) {
    Entity& die = LookedDie(Vec3(3.0f, 0.8f, -1.0f));
    Frames(3);
    Entity* phantom = PhantomOf(die);
    ASSERT_NE(phantom, nullptr);
    EXPECT_EQ(phantom->Parent(), phantomDice);
    EXPECT_EQ(phantom->name, "Phantom Die (phantom)");
    EXPECT_EQ(phantom->tag, "Untagged");
    EXPECT_EQ(phantom->GetComponent<PhantomDie>()->GetFollowObject(), &die);

    // Moved after the phantom exists, which shows that the pose is followed from frame to frame
    // and not just copied at creation.
    die.SetLocalPosition(Vec3(1.0f, 0.0f, 2.0f));
    die.SetLocalRotation(EulerDegrees(Vec3(0.0f, 0.0f, 90.0f)));
    Frames(1);
    EXPECT_EQ(phantom->LocalPosition(), Vec3(1.0f, 0.0f, 2.0f));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. The
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(phantom->LocalRotation(), die.LocalRotation())), 1.0f, 1e-6f);
    // The local pose is equal on both sides, yet the container's half turn takes (1, 0, 2) to (-1,
    // 0, -2) in the world. The real die must not move with it.
    const Vec3 shown = phantom->Position();
    EXPECT_NEAR(shown.x, -1.0f, 1e-5f);
    EXPECT_NEAR(shown.y, 0.0f, 1e-5f);
    EXPECT_NEAR(shown.z, -2.0f, 1e-5f);
    EXPECT_NEAR(die.Position().x, 1.0f, 1e-5f) << "the real die stays where the physics has it";
}

TEST_F(PhantomTest, TapOnThePhantomFindsTheRealDie) {
    Entity& die = LookedDie(Vec3(1.0f, 0.0f, 2.0f));
    Frames(3);
    die.layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);  // as the host's call sets it
    // The phantom takes over the die's layer during a frame. Without this one the ray's mask would
    // not yet match the phantom.
    Frames(1);
    const LayerMask inBounds = LayerBit(Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT));
    // Aimed straight down at the phantom's world place. The real die stands at (1, 0, 2), 2 units
    // away in x and 4 in z, so the ray passes it by and a hit has to come from the phantom.
    const auto hit = world.Raycast(Vec3(-1.0f, 10.0f, -2.0f), -VEC_UP, 100.0f, inBounds);
    ASSERT_TRUE(hit.has_value());
    ASSERT_NE(hit->entity->GetComponent<PhantomDie>(), nullptr) << "the hit collider's entity carries it";
    EXPECT_EQ(hit->entity->GetComponent<PhantomDie>()->GetFollowObject(), &die);
}

TEST_F(PhantomTest, PhantomWaitsForTheLookAndGoesWithItsDie) {
    Entity& die = DieTemplate(data, links).Instantiate(scene, realDice);
    die.GetComponent<RigidBody>()->SetKinematic(true);
    // Ten frames are far more than the two that suffice once a look is set, so a phantom that did
    // not wait would have appeared by now.
    Frames(10);
    auto& appearance = *die.GetComponent<DieAppearance>();
    EXPECT_FALSE(appearance.ready);
    EXPECT_EQ(PhantomOf(die), nullptr) << "no look, no phantom";
    EXPECT_TRUE(phantomDice->Children().empty());

    appearance.collectibleDieId.Set("red");
    Frames(2);
    EXPECT_TRUE(appearance.ready);
    ASSERT_NE(appearance.AppliedLook(), nullptr);
    EXPECT_EQ(appearance.AppliedLook()->id, "red");
    Entity* phantom = PhantomOf(die);
    ASSERT_NE(phantom, nullptr);
    // Compares addresses: the phantom must point at the same catalogue entry as the die, not at an
    // equal one.
    EXPECT_EQ(phantom->GetComponent<PhantomDie>()->Look(), appearance.AppliedLook());

    // The id is taken before the die is destroyed, because the phantom goes with it and its
    // pointer must not be followed afterwards. Looking the id up gives null once the entity is
    // gone.
    const std::uint64_t phantomId = phantom->Id();
    scene.Destroy(die);
    Frames(1);
    EXPECT_EQ(scene.FindEntity(phantomId), nullptr);
}

TEST_F(PhantomTest, UnknownLookFallsBackToTheCataloguesFirstDie) {
    // Starts capturing before the die is made, so the warning is caught whichever step looks the
    // id up.
    LogCapture log;
    Entity& die = LookedDie(Vec3(0.0f), "no-such-die");
    Frames(2);
    const auto& appearance = *die.GetComponent<DieAppearance>();
    EXPECT_TRUE(appearance.ready);
    ASSERT_NE(appearance.AppliedLook(), nullptr);
    EXPECT_EQ(appearance.AppliedLook()->id, "default");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no-such-die"));
}

TEST_F(PhantomTest, TemplatePhantomCopiesTheDiesChildrenWithTheirLocalPose) {
    links.componentCopiers = {CopyMeshMarker};
    Entity& die = LookedDie(Vec3(0.0f));
    // Children are added before the first frame, since the phantom is built during the frames and
    // copies the children it finds then. Nesting Pips under Mesh checks that the copy goes deeper
    // than one level.
    Entity& mesh = scene.CreateEntity("Mesh", &die);
    mesh.SetLocalPosition(Vec3(0.0f, 0.1f, 0.0f));
    mesh.AddComponent<MeshMarker>().look = "red";
    Entity& pips = scene.CreateEntity("Pips", &mesh);
    pips.layer = 5;
    Frames(3);
    Entity* phantom = PhantomOf(die);
    ASSERT_NE(phantom, nullptr);
    ASSERT_EQ(phantom->Children().size(), 1u);
    const Entity& copy = *phantom->Children()[0];
    EXPECT_EQ(copy.name, "Mesh");
    EXPECT_EQ(copy.LocalPosition(), Vec3(0.0f, 0.1f, 0.0f));
    ASSERT_NE(copy.GetComponent<MeshMarker>(), nullptr);
    EXPECT_EQ(copy.GetComponent<MeshMarker>()->look, "red");
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(copy.Children()[0]->name, "Pips");
    EXPECT_EQ(copy.Children()[0]->layer, 5);
}

TEST_F(PhantomTest, TemplateWithoutFollowerFollowsThePoseOnly) {
    EntityTemplate bare;
    bare.name = "Bare";
    // The links hold just the address, so the local template has to live until the frames below
    // have built the phantom.
    links.phantomTemplate = &bare;
    Entity& die = LookedDie(Vec3(0.0f));
    scene.CreateEntity("Mesh", &die);
    die.layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    Frames(3);
    Entity* phantom = PhantomOf(die);
    ASSERT_NE(phantom, nullptr);
    // The die has a child and a layer of its own, but neither reaches the phantom: both depend on
    // the PhantomDie component, which this template lacks. The pose is still followed without it.
    EXPECT_TRUE(phantom->Children().empty());
    EXPECT_EQ(phantom->layer, 0);
    die.SetLocalPosition(Vec3(2.0f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_EQ(phantom->LocalPosition(), Vec3(2.0f, 0.0f, 0.0f));
}

TEST_F(PhantomTest, CopyOfTheDieItselfKeepsItsChildrenAndNoneOfItsComponents) {
    EntityTemplate plain;
    plain.name = "Menu Die";
    plain.tag = "Die";
    plain.components.push_back([](Entity& e) { e.AddComponent<MeshMarker>().look = "own"; });
    // No phantom template is given, so the phantom is made by copying the die itself. The copy
    // must lose the components on its root, including the marker "own", while the child keeps its
    // marker "red".
    plain.components.push_back([this](Entity& e) {
        auto& make = e.AddComponent<MakePhantom>();
        make.phantomDiceContainer = phantomDice;
        make.componentCopiers = {CopyMeshMarker};
    });
    EntityTemplate mesh;
    mesh.name = "Mesh";
    mesh.components.push_back([](Entity& e) { e.AddComponent<MeshMarker>().look = "red"; });
    plain.children.push_back(mesh);
    Entity& source = plain.Instantiate(scene, realDice);
    LogCapture log;
    Frames(4);
    Entity* phantom = source.GetComponent<MakePhantom>()->phantomObject;
    ASSERT_NE(phantom, nullptr);
    EXPECT_EQ(phantom->name, "Menu Die (phantom)");
    EXPECT_EQ(phantom->tag, "Untagged");
    EXPECT_TRUE(phantom->Components().empty());
    ASSERT_EQ(phantom->Children().size(), 1u);
    EXPECT_EQ(phantom->Children()[0]->GetComponent<MeshMarker>()->look, "red");
    // Counterpart of the next test: when every copied component can be removed, nothing is
    // reported.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PhantomTest, ComponentThatWillNotGoIsReported) {
    EntityTemplate stubborn;
    stubborn.name = "Stubborn";
    stubborn.components.push_back([](Entity& e) { e.AddComponent<StubbornMarker>(); });
    stubborn.components.push_back([this](Entity& e) {
        auto& make = e.AddComponent<MakePhantom>();
        make.phantomDiceContainer = phantomDice;
        make.componentCopiers = {CopyStubbornMarker};
    });
    stubborn.Instantiate(scene);
    // Capturing after Instantiate is early enough, because the phantom is copied and stripped
    // during the frames that follow.
    LogCapture log;
    Frames(4);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "Couldn't remove all cloned components. Try ordering components with least dependant at bottom."));
}

// One combination of effect and flags with the draw state it must give. The expected values stand
// in the order drawn, outline, tint, and last the part that the Emission effect switches on.
struct DrawCase {
    DieSelectEffectsType effect;
    bool visible;
    bool selected;
    PhantomDrawState expected;
};

TEST_F(PhantomTest, DrawStateFollowsTheFlagsByTheDevicesEffect) {
    using E = DieSelectEffectsType;
    // Outline follows the selection even while the die is hidden, as the third row shows: not
    // drawn, yet the outline is on. No row has more than one effect on at a time.
    const DrawCase cases[] = {
        {E::Outline, true, true, {true, true, false, false}},
        {E::Outline, true, false, {true, false, false, false}},
        {E::Outline, false, true, {false, true, false, false}},
        {E::Tint, true, true, {true, false, true, false}},
        {E::Tint, true, false, {true, false, false, false}},
        {E::Emission, true, true, {true, false, false, true}},
        {E::Emission, false, false, {false, false, false, false}},
    };
    AddEffectsController(E::Outline);
    Entity& die = LookedDie(Vec3(0.0f));
    Frames(3);
    ASSERT_NE(PhantomOf(die), nullptr);
    const PhantomDie& phantom = *PhantomOf(die)->GetComponent<PhantomDie>();
    auto& state = *die.GetComponent<DieStateController>();
    for (const DrawCase& c : cases) {
        // Each effect drives only its own part: release the die under the previous one first.
        state.isSelected.Set(false);
        state.isVisible.Set(true);
        Frames(1);
        // Changed on the live controller, so the phantom must read the effect anew in the next
        // frame. Had it kept the one found at creation, the Tint and Emission rows would fail.
        EffectsController::main->dieSelectEffectsType = c.effect;
        state.isVisible.Set(c.visible);
        state.isSelected.Set(c.selected);
        Frames(1);
        EXPECT_EQ(phantom.DrawState(), c.expected) << "effect " << static_cast<int>(c.effect) << " visible "
                                                   << c.visible << " selected " << c.selected;
    }
}

TEST_F(PhantomTest, PhantomTakesTheDiesLayerEveryFrame) {
    Entity& die = LookedDie(Vec3(0.0f));
    Frames(3);
    Entity& phantom = *PhantomOf(die);
    // The layer is changed twice after the phantom exists; a layer copied once at creation would
    // miss both changes.
    die.layer = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    Frames(1);
    EXPECT_EQ(phantom.layer, die.layer);
    die.layer = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    Frames(1);
    EXPECT_EQ(phantom.layer, die.layer);
}

TEST_F(PhantomTest, WithoutAnEffectsControllerSelectionShowsAsOutline) {
    Entity& die = LookedDie(Vec3(0.0f));
    Frames(3);
    die.GetComponent<DieStateController>()->isSelected.Set(true);
    Frames(1);
    EXPECT_TRUE(PhantomOf(die)->GetComponent<PhantomDie>()->DrawState().outlineEnabled);
}

TEST_F(PhantomTest, LowShaderLevelForcesTheTintWhateverWasAuthored) {
    struct Case {
        int shaderLevel;
        DieSelectEffectsType authored;
        DieSelectEffectsType expected;
    };
    using E = DieSelectEffectsType;
    // Level 20 still forces the tint and 21 leaves the authored effect, which fixes the boundary
    // between them. The headless level also leaves it alone, so a run without graphics keeps what
    // was authored.
    for (const Case c :
         {Case{20, E::Emission, E::Tint}, Case{10, E::Outline, E::Tint}, Case{21, E::Emission, E::Emission},
          Case{EffectsController::HEADLESS_SHADER_LEVEL, E::Outline, E::Outline}}) {
        EffectsController::SetShaderLevelQuery([level = c.shaderLevel] { return level; });
        // Each case gets a scene of its own that ends with the loop pass, so a controller from one
        // case is not around in the next.
        Scene own(clock);
        EntityTemplate effects;
        effects.components.push_back(
            [c](Entity& e) { e.AddComponent<EffectsController>().dieSelectEffectsType = c.authored; });
        Entity& entity = effects.Instantiate(own);
        EXPECT_EQ(entity.GetComponent<EffectsController>()->dieSelectEffectsType, c.expected)
            << "shader level " << c.shaderLevel;
    }
    // An empty query means that no graphics level is known, and the headless value is reported
    // instead.
    EffectsController::SetShaderLevelQuery({});
    EXPECT_EQ(EffectsController::GraphicsShaderLevel(), EffectsController::HEADLESS_SHADER_LEVEL);
}

TEST_F(PhantomTest, SelectedDieOnALowShaderLevelShowsTheTintMaterial) {
    // Has to come before the controller is added, since the authored Outline is replaced by Tint
    // while the controller is being instantiated.
    EffectsController::SetShaderLevelQuery([] { return 20; });
    AddEffectsController(DieSelectEffectsType::Outline);
    Entity& die = LookedDie(Vec3(0.0f));
    Frames(3);
    die.GetComponent<DieStateController>()->isSelected.Set(true);
    Frames(1);
    const PhantomDie& phantom = *PhantomOf(die)->GetComponent<PhantomDie>();
    EXPECT_TRUE(phantom.DrawState().tintMaterial);
    EXPECT_FALSE(phantom.DrawState().outlineEnabled);
}

TEST_F(PhantomTest, DefaultTintKeepsRedAndAlphaAndScalesGreenAndBlue) {
    Entity& die = LookedDie(Vec3(0.0f));
    Frames(3);
    const PhantomDie& phantom = *PhantomOf(die)->GetComponent<PhantomDie>();
    // Green 0.5 becomes 0.5 * 128 / 255, about 0.251, and blue 1.0 becomes about 0.502. Red and
    // alpha are multiplied by one.
    const Vec4 tinted = phantom.TintedColor(Vec4(1.0f, 0.5f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(tinted.r, 1.0f);
    EXPECT_FLOAT_EQ(tinted.g, 0.5f * 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(tinted.b, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(tinted.a, 1.0f);
}

// Over the network: the client builds its own phantoms, from the look and flags that arrive.
class PhantomSessionTest : public TableSessionTest {
protected:
    PhantomSessionTest() : TableSessionTest(Links()) {}

    // Static because the base constructor takes the links before this object's own part exists. No
    // container is set here; the tests read one from each peer.
    static DieSceneLinks Links() {
        DieSceneLinks links;
        links.allDiceCollection = &Catalogue();
        links.phantomTemplate = &PhantomTemplate();
        return links;
    }
};

TEST_F(PhantomSessionTest, ClientWaitsForTheLookThenBuildsItsPhantom) {
    Entity& die = *host.manager->Instantiate("Die");
    die.GetComponent<RigidBody>()->SetKinematic(true);
    // Spawned with no look set, so the client's copy arrives first and the look follows as a later
    // change.
    ASSERT_TRUE(host.manager->Server()->Spawn(die));
    Tick(10);
    Entity* copy = RemoteCopy(die);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetComponent<DieAppearance>()->ready);
    EXPECT_TRUE(remote.phantomDiceContainer->Children().empty());

    die.GetComponent<DieAppearance>()->collectibleDieId.Set("red");
    Tick(3);
    const auto& appearance = *copy->GetComponent<DieAppearance>();
    EXPECT_TRUE(appearance.ready);
    ASSERT_NE(appearance.AppliedLook(), nullptr);
    EXPECT_EQ(appearance.AppliedLook()->id, "red");
    ASSERT_EQ(remote.phantomDiceContainer->Children().size(), 1u);
    const PhantomDie& phantom = *remote.phantomDiceContainer->Children()[0]->GetComponent<PhantomDie>();
    // The client's phantom follows the client's copy of the die, not the host's entity, which
    // lives in another scene.
    EXPECT_EQ(phantom.GetFollowObject(), copy);
    EXPECT_EQ(host.phantomDiceContainer->Children().size(), 1u) << "the host has its own";
}

TEST_F(PhantomSessionTest, DieHiddenOnTheHostStopsBeingDrawnOnTheClient) {
    Entity& die = *host.manager->Instantiate("Die");
    die.GetComponent<RigidBody>()->SetKinematic(true);
    // Set before spawning, so the look is already there when the die is sent and four ticks are
    // enough for the phantom.
    die.GetComponent<DieAppearance>()->collectibleDieId.Set("default");
    ASSERT_TRUE(host.manager->Server()->Spawn(die));
    die.GetComponent<DiePhysicsHandler>()->State(DieState::Active);
    Tick(4);
    ASSERT_EQ(remote.phantomDiceContainer->Children().size(), 1u);
    const PhantomDie& phantom = *remote.phantomDiceContainer->Children()[0]->GetComponent<PhantomDie>();
    EXPECT_TRUE(phantom.DrawState().drawn);

    // Active showed the die and Ready hides it again. The phantom on the client has to learn this
    // from the flag that arrives.
    die.GetComponent<DiePhysicsHandler>()->State(DieState::Ready);
    host.scene.Tick();  // sent at the end of the host's frame
    remote.scene.Tick();
    EXPECT_FALSE(phantom.DrawState().drawn);
}

}  // namespace
}  // namespace sixdice
