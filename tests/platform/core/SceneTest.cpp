/*
 * Tests the scene of entities and components: lifecycle order, handles, hierarchy, poses,
 * templates, time and system phases. The fixture drives a Scene from a manual clock, one Tick per
 * frame, and Recorder components append their callbacks to a single list reached through g_calls,
 * which tests compare with the expected order. Destroy only marks its target and the removal comes
 * at the end of the next Tick, so a test has to tick before it checks that something is gone.
 */
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/EntityTemplate.h"

namespace sixdice {
namespace {

// Points at the running fixture's list. While it is null, a Recorder logs nothing.
std::vector<std::string>* g_calls = nullptr;

// Logs each callback as "label:callback", so one list shows how the calls of several components
// interleave.
class Recorder : public Component {
public:
    explicit Recorder(std::string label) : label_(std::move(label)) {}
    int updates = 0;
    // Stays null if no other Recorder was on the entity when this one woke.
    Recorder* neighbourAtAwake = nullptr;

protected:
    void Awake() override {
        Log("awake");
        for (Recorder* r : GetEntity().GetComponents<Recorder>()) {
            if (r != this) {
                neighbourAtAwake = r;
            }
        }
    }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override {
        ++updates;
        Log("update");
    }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }

private:
    void Log(const std::string& what) {
        if (g_calls != nullptr) {
            g_calls->push_back(label_ + ":" + what);
        }
    }
    std::string label_;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() { g_calls = &calls; }
    // The body runs before the members are destroyed, so callbacks from the scene's own teardown
    // find a null pointer and are not logged.
    ~SceneTest() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    // Each Tick sees 1/60 s pass. The scene is built with this clock, so the clock must be
    // declared first.
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 1};
};

TEST_F(SceneTest, LifecycleCallsComeInOrder) {
    Entity& e = scene.CreateEntity("die");
    const EntityHandle handle = e.Handle();
    e.AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, but Start waits for the first Tick and comes
    // just before the first Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:awake", "a:enable"}));
    scene.Tick();
    scene.Tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
    calls.clear();
    scene.Destroy(e);
    EXPECT_TRUE(scene.IsAlive(handle));  // deferred to the end of the frame
    scene.Tick();
    // An entity marked for destruction still gets its Update in that frame, and is disabled and
    // destroyed after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
    EXPECT_FALSE(scene.IsAlive(handle));
}

TEST_F(SceneTest, AStaleHandleIsDeadWhenANewEntityTakesItsSlotAndMemory) {
    Entity& old = scene.CreateEntity("die");
    const EntityHandle stale = old.Handle();
    // Only the address is kept for the comparison below; `old` itself must not be used after the
    // Tick that destroys it.
    const void* oldAddress = &old;
    scene.Destroy(old);
    scene.Tick();

    Entity& fresh = scene.CreateEntity("plank");
    // The slot index is used again, so the generation is the only thing that tells the stale
    // handle from the new one.
    EXPECT_EQ(fresh.Handle().index, stale.index);
    EXPECT_NE(fresh.Handle().generation, stale.generation);
    // Whether the memory is reused is up to the allocator, so it is noted here and not required.
    if (&fresh == oldAddress) {
        SUCCEED() << "the new entity reuses the old one's memory too";
    }
    EXPECT_FALSE(scene.IsAlive(stale));
    EXPECT_EQ(scene.Get(stale), nullptr);
    EXPECT_EQ(scene.Get(fresh.Handle()), &fresh);
    EXPECT_FALSE(scene.IsAlive(EntityHandle{}));
}

TEST_F(SceneTest, InactiveOrDisabledComponentsDoNotUpdate) {
    Entity& parent = scene.CreateEntity("parent");
    Entity& child = scene.CreateEntity("child", &parent);
    Recorder& r = child.AddComponent<Recorder>("c");
    scene.Tick();
    // Switches off the whole branch: the child's component is disabled although the child's own
    // active flag stays true.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    scene.Tick();
    EXPECT_EQ(r.updates, 1);
    parent.SetActive(true);
    // SetActive above has already enabled the component again, so this gives an enable and a
    // disable with no update between them in the list below. Start does not come a second time.
    r.SetEnabled(false);
    scene.Tick();
    EXPECT_EQ(r.updates, 1);
    r.SetEnabled(true);
    scene.Tick();
    EXPECT_EQ(r.updates, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:awake", "c:enable", "c:start", "c:update", "c:disable",
                                               "c:enable", "c:disable", "c:enable", "c:update"}));
}

TEST_F(SceneTest, DestroyingAParentTakesItsChildren) {
    Entity& parent = scene.CreateEntity("parent");
    Entity& child = scene.CreateEntity("child", &parent);
    child.AddComponent<Recorder>("child");
    parent.AddComponent<Recorder>("parent");
    calls.clear();
    scene.Destroy(parent);
    scene.Tick();
    EXPECT_EQ(scene.Entities().size(), 0u);
    // Counted from the end, since the same Tick may log other calls before the teardown. The last
    // four run from the child's disable to the parent's destroy, so children go first.
    EXPECT_EQ(calls[calls.size() - 4], "child:disable");
    EXPECT_EQ(calls.back(), "parent:destroy");
}

TEST_F(SceneTest, WorldAndLocalPosesFollowTheParent) {
    Entity& parent = scene.CreateEntity("rail");
    parent.SetPosition({10.0f, 0.0f, 0.0f});
    parent.SetRotation(EulerDegrees({0.0f, 90.0f, 0.0f}));
    Entity& child = scene.CreateEntity("die", &parent);
    child.SetLocalPosition({0.0f, 0.0f, 1.0f});
    const Vec3 world = child.Position();
    EXPECT_NEAR(world.x, 11.0f, 1e-5f);  // forward of a 90° turn about Y is +X
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);

    child.SetParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(child.Position().x, 11.0f, 1e-5f);
    EXPECT_NEAR(AngleDegrees(child.Forward(), VEC_RIGHT), 0.0f, 1e-3f);

    // The local position (11, 0, 0) now counts from the rail again. The rail's turn takes +X to
    // -Z, so the die lands at about (10, 0, -11) in the world.
    child.SetParent(&parent, false);  // keeps its local pose instead
    EXPECT_NEAR(child.LocalPosition().x, 11.0f, 1e-5f);
    EXPECT_NEAR(child.InverseTransformPoint(child.Position()).x, 0.0f, 1e-4f);
}

TEST_F(SceneTest, EulerAnglesTurnZThenXThenY) {
    // The 1-face row of the die table: (270, 0, 270) is the quaternion (-0.5, -0.5, -0.5, 0.5).
    const Quat q = EulerDegrees({270.0f, 0.0f, 270.0f});
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    // This constructor takes w first, while the comment above lists w last.
    EXPECT_NEAR(std::abs(glm::dot(q, Quat(0.5f, -0.5f, -0.5f, -0.5f))), 1.0f, 1e-5f);
    // The angles survive the round trip because X is well away from 90 degrees, where the Y and Z
    // turns share an axis and the split between them is no longer unique.
    const Vec3 back = ToEulerDegrees(EulerDegrees({30.0f, 40.0f, 50.0f}));
    EXPECT_NEAR(back.x, 30.0f, 1e-3f);
    EXPECT_NEAR(back.y, 40.0f, 1e-3f);
    EXPECT_NEAR(back.z, 50.0f, 1e-3f);
}

TEST_F(SceneTest, TemplatesWakeComponentsOnceTheWholeEntityIsBuilt) {
    EntityTemplate die;
    die.name = "Die";
    die.tag = "Die";
    die.layer = 8;
    // Components are stored as functions that run once per Instantiate, so each copy of the die
    // gets its own Recorder.
    die.components.push_back([](Entity& e) { e.AddComponent<Recorder>("first"); });
    die.components.push_back([](Entity& e) { e.AddComponent<Recorder>("second"); });
    EntityTemplate pip;
    pip.name = "Pip";
    pip.active = false;
    pip.components.push_back([](Entity& e) { e.AddComponent<Recorder>("pip"); });
    die.children.push_back(pip);

    Entity& a = die.Instantiate(scene, {1.0f, 2.0f, 3.0f}, IdentityQuat());
    Entity& b = die.Instantiate(scene);
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_EQ(a.tag, "Die");
    EXPECT_EQ(a.layer, 8);
    EXPECT_EQ(a.Position(), Vec3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(a.FindChild("Pip"), nullptr);
    EXPECT_FALSE(a.FindChild("Pip")->ActiveSelf());
    // `first` was added before `second` and still saw it in Awake. With plain AddComponent calls
    // it would have woken alone and kept null.
    EXPECT_EQ(a.GetComponents<Recorder>()[0]->neighbourAtAwake, a.GetComponents<Recorder>()[1]);
    // The inactive child wakes but is never enabled.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pip:awake"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pip:enable"), 0);
}

TEST_F(SceneTest, KeptWorldPosesFollowEveryLaterMoveUpTheChain) {
    Entity& table = scene.CreateEntity("table");
    Entity& rail = scene.CreateEntity("rail", &table);
    Entity& die = scene.CreateEntity("die", &rail);
    die.SetLocalPosition({0.0f, 0.0f, 1.0f});
    // Reading the position here makes the entity keep a world pose, which the moves below then
    // have to make stale.
    EXPECT_NEAR(die.Position().z, 1.0f, 1e-5f);
    const std::function<void()> moves[] = {
        [&] {
            table.SetLocalPosition({5.0f, 0.0f, 0.0f});
        },
        [&] {
            rail.SetRotation(EulerDegrees({0.0f, 90.0f, 0.0f}));
        },
        [&] { table.SetLocalScale(Vec3(2.0f)); },
        [&] { die.SetParent(&table, false); },
        [&] {
            die.SetPosition({-3.0f, 1.0f, 4.0f});
        },
    };
    // The moves build on each other. The die goes from (5, 0, 1) to (6, 0, 0) when the rail turns,
    // to (7, 0, 0) when the table doubles in scale, and to (5, 0, 2) once it hangs directly on the
    // table. The last move sets its world position itself.
    for (const auto& move : moves) {
        const std::uint64_t stampBefore = die.WorldPoseStamp();
        move();
        const std::uint64_t stampAfter = die.WorldPoseStamp();
        EXPECT_NE(stampAfter, stampBefore)
            << "mirrors of the world pose must hear of every move up the chain";
        // What the matrices give from scratch, against what the entity kept.
        Mat4 expected(1.0f);
        for (const Entity* e = &die; e != nullptr; e = e->Parent()) {
            // Going up the chain, each parent's matrix is multiplied on the left. Within one
            // entity, scale applies first, then rotation, then translation.
            expected = glm::translate(Mat4(1.0f), e->LocalPosition()) * glm::mat4_cast(e->LocalRotation()) *
                       glm::scale(Mat4(1.0f), e->LocalScale()) * expected;
        }
        const Vec3 position(expected * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(glm::length(die.Position() - position), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(die.TransformPoint(VEC_FORWARD) - Vec3(expected * Vec4(VEC_FORWARD, 1.0f))),
                    0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(die.InverseTransformPoint(position)), 0.0f, 1e-4f);
        // A w of 0 leaves out the translation, as fits a direction. The table's scale stretches
        // the vector, so it is normalized before the angle is taken.
        EXPECT_NEAR(AngleDegrees(die.Forward(), glm::normalize(Vec3(expected * Vec4(VEC_FORWARD, 0.0f)))),
                    0.0f, 1e-2f);
        EXPECT_EQ(die.WorldPoseStamp(), stampAfter) << "reading poses changes nothing";
    }
    // Also for an entity whose world pose nobody has read, so nothing of it is kept.
    Entity& unread = scene.CreateEntity("unread", &rail);
    unread.SetLocalPosition({0.0f, 1.0f, 0.0f});
    rail.SetLocalPosition({0.0f, 0.0f, 2.0f});
    const std::uint64_t unreadStamp = unread.WorldPoseStamp();
    table.SetLocalPosition({6.0f, 0.0f, 0.0f});
    EXPECT_NE(unread.WorldPoseStamp(), unreadStamp);

    // Moves off the chain leave it alone.
    const std::uint64_t stamp = die.WorldPoseStamp();
    rail.SetLocalPosition({1.0f, 2.0f, 3.0f});  // no longer the die's parent
    // A sibling under the same table: its turn changes its own pose and not the die's.
    scene.CreateEntity("other", &table).SetLocalRotation(EulerDegrees({0.0f, 30.0f, 0.0f}));
    EXPECT_EQ(die.WorldPoseStamp(), stamp);
}

TEST_F(SceneTest, FoundComponentsFollowAddsAndDestroys) {
    Entity& die = scene.CreateEntity("die");
    EXPECT_EQ(die.GetComponent<Recorder>(), nullptr);
    auto& first = die.AddComponent<Recorder>("first");
    EXPECT_EQ(die.GetComponent<Recorder>(), &first);
    // A lookup by base class finds derived components too, and gives the one added first.
    EXPECT_EQ(die.GetComponent<Component>(), &first);
    auto& second = die.AddComponent<Recorder>("second");
    EXPECT_EQ(die.GetComponent<Recorder>(), &first);
    scene.Destroy(first);
    scene.Tick();
    // The lookup must move on to the next match and not return a remembered pointer to the
    // destroyed component.
    EXPECT_EQ(die.GetComponent<Recorder>(), &second);
    scene.Destroy(second);
    EXPECT_EQ(die.GetComponent<Recorder>(), &second) << "destroyed only at the end of the frame";
    scene.Tick();
    EXPECT_EQ(die.GetComponent<Recorder>(), nullptr);
}

TEST_F(SceneTest, LookupsSkipDestroyedAndInactiveEntities) {
    Entity& wall = scene.CreateEntity("Wall");
    wall.tag = "SideWall";
    Entity& other = scene.CreateEntity("Wall2");
    other.tag = "SideWall";
    other.SetActive(false);
    // `other` carries the same tag but is inactive, so only the wall is counted.
    EXPECT_EQ(scene.FindAllWithTag("SideWall").size(), 1u);
    EXPECT_EQ(scene.FindEntity(wall.Id()), &wall);
    scene.Destroy(wall);
    scene.Tick();
    EXPECT_EQ(scene.Find("Wall"), nullptr);
    // The inactive entity still exists with this tag, and the lookup passes over it.
    EXPECT_EQ(scene.FindWithTag("SideWall"), nullptr);
}

TEST_F(SceneTest, TimeScaleStopsScaledTimeButNotRealTime) {
    scene.Tick();
    scene.SetTimeScale(0.0f);
    scene.Tick();
    EXPECT_FLOAT_EQ(scene.Time().deltaTime, 0.0f);
    EXPECT_NEAR(scene.Time().realDeltaTime, 1.0f / 60.0f, 1e-6f);
    scene.SetTimeScale(1.0f);
    clock.Advance(5.0);  // a long hitch
    scene.Tick();
    // The frame took a little over 5 s, but scaled time is capped so that one hitch cannot push
    // the game forward by seconds. Real time, checked next, passes in full.
    EXPECT_FLOAT_EQ(scene.Time().deltaTime, Scene::MAX_DELTA_TIME);
    EXPECT_GT(scene.Time().realTime, 5.0);
}

TEST_F(SceneTest, SystemsRunInFrameOrder) {
    std::vector<std::string> order;
    // The systems are added in a different order from the expected one, so the phase decides when
    // each runs and not the order of adding.
    scene.AddSystem(FramePhase::Render, [&] { order.push_back("render"); });
    scene.AddSystem(FramePhase::Physics, [&] { order.push_back("physics"); });
    // The returned value is kept because RemoveSystem needs it to find this system again.
    const auto receive = scene.AddSystem(FramePhase::NetworkReceive, [&] { order.push_back("receive"); });
    scene.AddSystem(FramePhase::NetworkSend, [&] { order.push_back("send"); });
    scene.AddSystem(FramePhase::PlatformEvents, [&] { order.push_back("events"); });
    scene.Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"events", "receive", "physics", "send", "render"}));
    scene.RemoveSystem(receive);
    order.clear();
    scene.Tick();
    EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace sixdice
