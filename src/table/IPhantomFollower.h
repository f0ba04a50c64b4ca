#pragma once

namespace sixdice {

class Entity;

// A phantom that knows the real die it shows; a tap on the phantom is turned into that die.
class IPhantomFollower {
public:
    virtual ~IPhantomFollower() = default;
    virtual void AssignFollowObject(Entity* followObject) = 0;
    virtual Entity* GetFollowObject() const = 0;
};

}  // namespace sixdice
