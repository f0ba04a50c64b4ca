#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sixdice {

using ListenerId = std::uint64_t;

// An observer list. Listeners run in the order they were added. A listener added while the signal is
// being invoked runs from the next invocation on; one removed while invoking is not called afterwards.
template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    // A copy holds the same listeners but lives on its own: subscriptions stay tied to their original.
    Signal(const Signal& other) : entries_(other.entries_), lastId_(other.lastId_) {}
    Signal& operator=(const Signal& other) {
        entries_ = other.entries_;
        lastId_ = other.lastId_;
        return *this;
    }

    ListenerId AddListener(Listener listener) {
        const ListenerId id = ++lastId_;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), false}));
        return id;
    }

    void RemoveListener(ListenerId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries_.erase(it);
                return;
            }
        }
    }

    void RemoveAllListeners() {
        for (auto& entry : entries_) {
            entry->removed = true;
        }
        entries_.clear();
    }

    void Invoke(Args... args) const {
        // The snapshot keeps entries alive even if a listener removes itself or clears the list.
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (!entry->removed) {
                entry->listener(args...);
            }
        }
    }

    size_t ListenerCount() const { return entries_.size(); }

    // Expires when the signal goes away, so a subscription that outlives it can tell.
    std::weak_ptr<const void> Lifetime() const { return lifetime_; }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId lastId_ = 0;
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
};

// A Signal whose one argument may be a value of any type.
using ObjectSignal = Signal<const std::any&>;

// Removes its listener when it goes away; lets a component tie a subscription to its own lifetime.
// The signal may go first (an entity destroyed by the session): then there is nothing to remove.
class ScopedListener {
public:
    ScopedListener() = default;
    template <class... Args>
    ScopedListener(Signal<Args...>& signal, typename Signal<Args...>::Listener listener)
        : remove_([&signal, alive = signal.Lifetime(), id = signal.AddListener(std::move(listener))] {
              if (!alive.expired()) {
                  signal.RemoveListener(id);
              }
          }) {}
    ScopedListener(ScopedListener&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
    ScopedListener& operator=(ScopedListener&& other) noexcept {
        if (this != &other) {
            Reset();
            remove_ = std::exchange(other.remove_, nullptr);
        }
        return *this;
    }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;
    ~ScopedListener() { Reset(); }

    void Reset() {
        if (remove_) {
            remove_();
            remove_ = nullptr;
        }
    }

private:
    std::function<void()> remove_;
};

}  // namespace sixdice
