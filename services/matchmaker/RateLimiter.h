#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sixdice::services {

// A token bucket per key (a source address, a player id): `perSecond` tokens a second, at most `burst`
// saved up. Sharded so that threads seldom wait on each other; each shard forgets its full buckets when it
// holds too many keys, so a flood of keys cannot grow it without bound.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t maxKeys = 1 << 16);

    // Takes a token when there is one.
    bool Take(std::string_view key, std::int64_t nowMs);
    // Whether a token is left, taking none and keeping no record of the key.
    bool Has(std::string_view key, std::int64_t nowMs);
    // Seconds until the next token, rounded up (for Retry-After).
    int SecondsToWait() const;

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t refilledMs = 0;
    };
    // Looks keys up without copying them into a string first.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket, KeyHash, std::equal_to<>> buckets;
    };
    Bucket& Refilled(Shard& shard, std::string_view key, std::int64_t nowMs);

    const double perMs_;
    const double burst_;
    const std::size_t maxKeysPerShard_;
    std::array<Shard, 16> shards_;
};

}  // namespace sixdice::services
