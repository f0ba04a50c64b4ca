#pragma once

#include "http/HttpMetrics.h"

#include <boost/asio/ip/address.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sixdice::services {

// A connection as the table sees it; the session behind it implements the close.
class TrackedConnection {
public:
    virtual ~TrackedConnection() = default;
    // Closes at once when no request is being answered, otherwise after the reply; from any thread.
    virtual void CloseWhenIdle(ConnectionClose why) = 0;

    std::atomic<std::uint64_t> lastActive{0};  // a ConnectionTable::Activity() mark
    std::atomic<bool> busy{false};             // a request is being answered
};

// Every open connection, so that a full server can make room by closing the idlest, and a drain can
// close them all. Caps of 0 mean no cap.
class ConnectionTable {
public:
    ConnectionTable(std::size_t maxConnections, std::size_t maxPerAddress)
        : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress) {}

    enum class Admission { Admitted, RefusedFull, RefusedAddress };
    // Called before a new connection from `address` is served: at a cap, the idlest idle connection (of
    // that address, at the address's cap) is closed to make room; when every one is busy the new one is
    // refused.
    Admission Admit(const boost::asio::ip::address& address);

    void Add(const std::shared_ptr<TrackedConnection>& connection, const boost::asio::ip::address& address);
    // A mark of when a connection last finished a request: the monotonic clock's nanoseconds, which every
    // thread reads without sharing a counter.
    static std::uint64_t Activity() {
        return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    void Remove(const TrackedConnection* connection);
    std::size_t Size() const;
    std::size_t Busy() const;
    // Asks every connection to close when idle; returns how many were open.
    std::size_t CloseAllWhenIdle();

private:
    struct Entry {
        std::weak_ptr<TrackedConnection> connection;
        std::string address;
        bool evicted = false;
    };
    // The idle connection that has been quiet longest (of `address`, unless empty); null when none.
    std::shared_ptr<TrackedConnection> TakeIdlest(const std::string& address);

    const std::size_t maxConnections_;
    const std::size_t maxPerAddress_;
    mutable std::mutex mutex_;
    std::unordered_map<const TrackedConnection*, Entry> entries_;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

}  // namespace sixdice::services
