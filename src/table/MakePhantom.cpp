#include "table/MakePhantom.h"

#include "platform/core/Entity.h"
#include "platform/core/EntityTemplate.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "table/Constants.h"
#include "table/DieAppearance.h"
#include "table/IPhantomFollower.h"

namespace sixdice {

void MakePhantom::Start() {
    StartTask(_BuildPhantom(), "_BuildPhantom");
}

FrameTask MakePhantom::_BuildPhantom() {
    if (GetEntity().GetComponent<DieAppearance>() != nullptr) {
        // Looked up each time: the look component may go away while we wait.
        co_await WaitUntil([this] {
            const auto* appearance = GetEntity().GetComponent<DieAppearance>();
            return appearance == nullptr || appearance->ready;
        });
    } else {
        co_await NextFrame();
    }
    Entity& self = GetEntity();
    if (phantomDiceContainer == nullptr) {
        Log::Warning("MakePhantom: no phantom dice container for \"" + self.name +
                     "\"; the phantom goes to the top");
    }
    Entity& phantom = phantomTemplate != nullptr
                          ? phantomTemplate->Instantiate(GetScene(), phantomDiceContainer)
                          : CopyEntity(self, phantomDiceContainer, componentCopiers);
    phantom.name = (phantomTemplate != nullptr ? phantomTemplate->name : self.name) + PHANTOM_SUFFIX;
    phantom.tag = std::string(Constants::TAGS::UNTAGGED);
    phantom.SetLocalPosition(self.LocalPosition());
    phantom.SetLocalRotation(self.LocalRotation());
    phantomObject = &phantom;
    phantomId = phantom.Id();

    if (phantomTemplate != nullptr) {
        // A template without a follower only follows the pose: no look, layer, visibility or selection.
        if (auto* follower = phantom.GetComponent<IPhantomFollower>()) {
            follower->AssignFollowObject(&self);
            const std::vector<Entity*> children = self.Children();
            for (const Entity* child : children) {
                CopyEntity(*child, &phantom, componentCopiers);
            }
        }
        co_return;
    }
    // A copy of the die itself keeps its children (the mesh) and none of its behaviour.
    const std::vector<Component*> copied = [&] {
        std::vector<Component*> list;
        for (const auto& component : phantom.Components()) {
            list.push_back(component.get());
        }
        return list;
    }();
    for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
        GetScene().Destroy(**it);
    }
    // Removal takes effect at the end of the frame; a component that put others back shows up after.
    co_await NextFrame();
    Entity* live = LivePhantom();
    if (live != nullptr && !live->Components().empty()) {
        Log::Error(
            "Couldn't remove all cloned components. Try ordering components with least dependant at bottom. "
            "(" +
            live->name + ")");
    }
}

Entity* MakePhantom::LivePhantom() const {
    // The phantom may have gone with its container; an id cannot point at a newer entity.
    Entity* found = phantomId != 0 ? GetScene().FindEntity(phantomId) : nullptr;
    return found == phantomObject ? found : nullptr;
}

void MakePhantom::Update() {
    Entity* phantom = LivePhantom();
    if (phantom == nullptr) {
        phantomObject = nullptr;
        return;
    }
    phantom->SetLocalPosition(GetEntity().LocalPosition());
    phantom->SetLocalRotation(GetEntity().LocalRotation());
}

void MakePhantom::OnDestroy() {
    if (Entity* phantom = LivePhantom()) {
        GetScene().Destroy(*phantom);
    }
    phantomObject = nullptr;
}

}  // namespace sixdice
