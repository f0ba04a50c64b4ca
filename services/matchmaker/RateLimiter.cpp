/*
 * Limits how often a key may act, refilling its bucket by elapsed time whenever the key is used,
 * so no timer is needed. The key's hash picks a shard, and that shard's lock covers the lookup and
 * the change together. Callers supply the time in milliseconds.
 */
#include "matchmaker/RateLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sixdice::services {

// A burst below 1 is raised to 1, since no bucket could otherwise hold the whole token Take needs.
// The key cap is split over the 16 shards: 65536 keys give 4096 each.
RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxKeys)
    : perMs_(perSecond / 1000.0),
      burst_(std::max(1.0, burst)),
      maxKeysPerShard_(std::max<std::size_t>(1, maxKeys / 16)) {}

// The caller holds the shard's lock for as long as it uses the returned reference.
RateLimiter::Bucket& RateLimiter::Refilled(Shard& shard, std::string_view key, std::int64_t nowMs) {
    auto found = shard.buckets.find(key);
    if (found == shard.buckets.end()) {
        if (shard.buckets.size() >= maxKeysPerShard_) {
            // A full bucket holds nothing worth keeping: dropping it is the same as meeting the key anew.
            std::erase_if(shard.buckets, [&](const auto& entry) {
                return entry.second.tokens + static_cast<double>(nowMs - entry.second.refilledMs) * perMs_ >=
                       burst_;
            });
            if (shard.buckets.size() >= maxKeysPerShard_) {
                shard.buckets.clear();
            }
        }
        found = shard.buckets.emplace(std::string(key), Bucket{burst_, nowMs}).first;
    }
    Bucket& bucket = found->second;
    // At 2 tokens a second and a burst of 5, a bucket with 1 token has 4 after 1500 ms, and 5 from
    // 2000 ms on.
    bucket.tokens = std::min(burst_, bucket.tokens + static_cast<double>(nowMs - bucket.refilledMs) * perMs_);
    bucket.refilledMs = nowMs;
    return bucket;
}

bool RateLimiter::Take(std::string_view key, std::int64_t nowMs) {
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    Bucket& bucket = Refilled(shard, key, nowMs);
    if (bucket.tokens < 1) {
        return false;
    }
    bucket.tokens -= 1;
    return true;
}

bool RateLimiter::Has(std::string_view key, std::int64_t nowMs) {
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    // Asking keeps nothing: a key not seen has a full bucket, and a bucket full again is forgotten.
    const auto found = shard.buckets.find(key);
    if (found == shard.buckets.end()) {
        return true;
    }
    const double tokens = std::min(
        burst_, found->second.tokens + static_cast<double>(nowMs - found->second.refilledMs) * perMs_);
    if (tokens >= burst_) {
        shard.buckets.erase(found);
    }
    return tokens >= 1;
}

int RateLimiter::SecondsToWait() const {
    // A rate of 0.4 a second gives 2.5, rounded up to 3; fast rates still give 1.
    return std::max(1, static_cast<int>(std::ceil(1.0 / (perMs_ * 1000.0))));
}

}  // namespace sixdice::services
