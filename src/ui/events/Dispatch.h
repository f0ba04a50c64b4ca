#pragma once

#include <any>
#include <string>

namespace sixdice {

struct Action {
    std::string Type;
    std::any Value;
};

// A minimal action dispatcher; nothing in the game sends through it yet.
class Dispatch {
public:
    static void Send(const Action& _action);
};

}  // namespace sixdice
