/*
 * Decides whether a new connection fits and which idle one has to go for it. One mutex guards the
 * entries and the count per address; connections are asked to close only after it is released. An
 * eviction merely marks its entry, which stays counted until Remove, so the table can hold more
 * than its cap for a while. The scans read each connection through its raw key, so Remove has to
 * come before the object is gone.
 */
#include "http/ConnectionTable.h"

#include <limits>
#include <vector>

namespace sixdice::services {

ConnectionTable::Admission ConnectionTable::Admit(const boost::asio::ip::address& address) {
    std::shared_ptr<TrackedConnection> victim;
    ConnectionClose why = ConnectionClose::IdleForNewClient;
    {
        std::lock_guard lock(mutex_);
        const std::string key = address.to_string();
        const auto held = perAddress_.find(key);
        // The address's cap is looked at first. At that cap one of its own connections makes room,
        // and the total is not checked, since one goes for one that comes.
        if (maxPerAddress_ > 0 && held != perAddress_.end() && held->second >= maxPerAddress_) {
            victim = TakeIdlest(key);
            if (!victim) {
                return Admission::RefusedAddress;
            }
            why = ConnectionClose::AddressCap;
        } else if (maxConnections_ > 0 && entries_.size() >= maxConnections_) {
            victim = TakeIdlest({});
            if (!victim) {
                return Admission::RefusedFull;
            }
        }
    }
    if (victim) {
        // Outside the lock: a close that led to Remove on this thread would wait for a mutex the
        // thread already holds.
        victim->CloseWhenIdle(why);
    }
    return Admission::Admitted;
}

std::shared_ptr<TrackedConnection> ConnectionTable::TakeIdlest(const std::string& address) {
    Entry* idlest = nullptr;
    std::shared_ptr<TrackedConnection> chosen;
    std::uint64_t oldest = std::numeric_limits<std::uint64_t>::max();
    for (auto& [key, entry] : entries_) {
        // An evicted connection has already made room for someone; choosing it again would admit
        // two for one close.
        if (entry.evicted || (!address.empty() && entry.address != address)) {
            continue;
        }
        if (key->busy.load(std::memory_order_relaxed)) {
            continue;
        }
        const std::uint64_t active = key->lastActive.load(std::memory_order_relaxed);
        if (active < oldest) {
            // One that is already being destroyed cannot be closed, and must not raise the bar for
            // the others either.
            if (auto alive = entry.connection.lock()) {
                oldest = active;
                idlest = &entry;
                chosen = std::move(alive);
            }
        }
    }
    if (idlest != nullptr) {
        idlest->evicted = true;
    }
    return chosen;
}

void ConnectionTable::Add(const std::shared_ptr<TrackedConnection>& connection,
                          const boost::asio::ip::address& address) {
    std::lock_guard lock(mutex_);
    Entry entry{connection, address.to_string(), false};
    ++perAddress_[entry.address];
    entries_.emplace(connection.get(), std::move(entry));
}

void ConnectionTable::Remove(const TrackedConnection* connection) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(connection);
    if (found == entries_.end()) {
        return;
    }
    const auto held = perAddress_.find(found->second.address);
    // Addresses without connections are dropped, so the map does not grow with every address ever
    // seen.
    if (held != perAddress_.end() && --held->second == 0) {
        perAddress_.erase(held);
    }
    entries_.erase(found);
}

std::size_t ConnectionTable::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ConnectionTable::Busy() const {
    std::lock_guard lock(mutex_);
    std::size_t busy = 0;
    for (const auto& [key, entry] : entries_) {
        busy += key->busy.load(std::memory_order_relaxed) ? 1 : 0;
    }
    return busy;
}

std::size_t ConnectionTable::CloseAllWhenIdle() {
    std::vector<std::shared_ptr<TrackedConnection>> open;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, entry] : entries_) {
            if (auto alive = entry.connection.lock()) {
                open.push_back(std::move(alive));
            }
        }
    }
    for (const auto& connection : open) {
        connection->CloseWhenIdle(ConnectionClose::Drain);
    }
    return open.size();
}

}  // namespace sixdice::services
