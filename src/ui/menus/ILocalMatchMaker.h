#pragma once

namespace sixdice {

// What the LAN menus need from local-network play; the networking side provides it, so the menus
// build and test without a session manager.
class ILocalMatchMaker {
public:
    virtual ~ILocalMatchMaker() = default;
    virtual void HostLocalGame() = 0;
    virtual void JoinLocalGame() = 0;
    virtual void StopNetworking() = 0;
};

}  // namespace sixdice
