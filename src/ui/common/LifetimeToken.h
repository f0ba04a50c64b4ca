#pragma once

#include <memory>
#include <utility>

namespace sixdice {

// Listeners a component adds to other components' Signals outlive neither side safely on their own:
// a guarded listener stays on the Signal but does nothing once its owner has gone.
class LifetimeToken {
public:
    LifetimeToken() : alive_(std::make_shared<bool>(true)) {}
    LifetimeToken(const LifetimeToken&) = delete;
    LifetimeToken& operator=(const LifetimeToken&) = delete;
    ~LifetimeToken() { Expire(); }

    void Expire() { *alive_ = false; }

    template <class Fn>
    auto Guard(Fn fn) const {
        return [alive = alive_, fn = std::move(fn)](auto&&... args) {
            if (*alive) {
                fn(std::forward<decltype(args)>(args)...);
            }
        };
    }

private:
    std::shared_ptr<bool> alive_;
};

}  // namespace sixdice
