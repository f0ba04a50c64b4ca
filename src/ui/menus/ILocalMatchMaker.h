#pragma once

#include <string>

namespace sixdice {

// What the LAN menus need from local-network play; the networking side provides it, so the menus
// build and test without a session manager.
class ILocalMatchMaker {
public:
    virtual ~ILocalMatchMaker() = default;
    virtual void HostLocalGame() = 0;
    virtual void JoinLocalGame() = 0;
    virtual void StopNetworking() = 0;
    // Joins the game hosted at "address" or "address:port", typed by the person.
    virtual void JoinGameAt(const std::string& address) = 0;
};

}  // namespace sixdice
